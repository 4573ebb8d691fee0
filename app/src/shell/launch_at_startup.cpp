/*
 * Turns the sign-in start-up entry on or off for the running executable's path; an empty path
 * gives false without touching it.
 */
#include "shell/launch_at_startup.hpp"

#include "shell/startup_entry.hpp"

#include <QCoreApplication>

namespace keln {

bool LaunchAtStartup::apply(bool enabled)
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return false;
    return setStartupEntry(program.toStdU16String(), enabled);
}

} // namespace keln
