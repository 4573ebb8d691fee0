#pragma once
// What the commands on the application's own data share: the window's
// single-instance lock and waiting for the application's asynchronous work
// (`keln::awaitFuture`).
#include <core/await_future.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace keln::ctl {

inline constexpr const char* dataFolderUnusable = "Папка данных KELN VPN недоступна.";

// The window's own lock, held until the program ends, so that the window
// and a command never write the same files at once. Throws InputError with
// "Закройте KELN VPN и повторите команду." while the window runs.
void holdInstanceLock();

// For commands whose one option is a flag: whether it was given. Anything
// else is a UsageError.
bool onlyFlag(const std::vector<std::string>& args, std::string_view flag);

} // namespace keln::ctl
