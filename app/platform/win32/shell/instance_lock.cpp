#include "shell/instance_lock.hpp"

#include <windows.h>

namespace keln {

InstanceLock InstanceLock::claim(const std::filesystem::path& file)
{
    // Sharing stays open so that a second start can reach the lock and learn
    // that it is held.
    HANDLE handle = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {Outcome::failed, file.string() + ": error " + std::to_string(::GetLastError())};
    OVERLAPPED at{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return {Outcome::acquired, {}}; // the handle stays open on purpose
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION || error == ERROR_IO_PENDING)
        return {Outcome::heldElsewhere, {}};
    return {Outcome::failed, file.string() + ": error " + std::to_string(error)};
}

} // namespace keln
