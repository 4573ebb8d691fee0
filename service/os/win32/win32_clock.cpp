/*
 * Implements the clock with Windows calls: the tick count since boot gives monotonic milliseconds,
 * C time gives Unix seconds, and the local date and time come as separate fields.
 */
#include "win32_clock.hpp"

#include <ctime>
#include <windows.h>

namespace keln::service::win32 {

std::uint64_t Win32Clock::tickMilliseconds() { return ::GetTickCount64(); }

std::int64_t Win32Clock::unixSeconds() { return std::int64_t(std::time(nullptr)); }

LocalTime Win32Clock::localTime()
{
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

} // namespace keln::service::win32
