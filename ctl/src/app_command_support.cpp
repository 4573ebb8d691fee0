/*
 * Helpers that the account and billing commands share. The data folder is created if needed, and
 * the window's instance lock is claimed, with each failure turned into a one-line InputError.
 * Flag-only argument lists are also checked here.
 */
#include "app_command_support.hpp"

#include "usage_error.hpp"

#include <core/app_paths.hpp>
#include <core/store_file.hpp>
#include <shell/desktop_links.hpp>
#include <shell/instance_lock.hpp>

namespace keln::ctl {
namespace {

constexpr const char* windowRunning = "Закройте KELN VPN и повторите команду.";

} // namespace

void holdInstanceLock()
{
    try {
        // Creating the folder first means a missing folder cannot fail the lock claim. A folder
        // that cannot be made becomes dataFolderUnusable.
        StoreFile::ensureDir(AppPaths::dataDir());
    } catch (const std::exception&) {
        throw InputError(dataFolderUnusable);
    }
    const InstanceLock lock
        = InstanceLock::claim(AppPaths::data(QLatin1String(DesktopLinks::lockFileName)).toStdU16String());
    // Another holder of the lock means the window is running; any other failure to claim it means
    // the data folder is unusable.
    if (lock.outcome == InstanceLock::Outcome::heldElsewhere)
        throw InputError(windowRunning);
    if (lock.outcome == InstanceLock::Outcome::failed)
        throw InputError(dataFolderUnusable);
}

// Repeats are accepted, so --no-browser --no-browser gives true, and an empty list gives false.
bool onlyFlag(const std::vector<std::string>& args, std::string_view flag)
{
    bool given = false;
    for (const auto& arg : args) {
        if (arg != flag)
            throw UsageError("неизвестный параметр «" + arg + "»");
        given = true;
    }
    return given;
}

} // namespace keln::ctl
