#pragma once
#include <windows.h>
#include <winsvc.h>

namespace keln::service::win32 {

// Closes a kernel handle when it goes out of scope.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : _h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : _h(other.release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            _h = other.release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return _h; }
    explicit operator bool() const { return _h != nullptr; }
    HANDLE release()
    {
        HANDLE h = _h;
        _h = nullptr;
        return h;
    }
    void reset()
    {
        if (_h)
            ::CloseHandle(_h);
        _h = nullptr;
    }

private:
    HANDLE _h = nullptr;
};

// Closes a service control manager or service handle when it goes out of
// scope.
struct ScHandle {
    SC_HANDLE h = nullptr;
    ScHandle() = default;
    explicit ScHandle(SC_HANDLE handle) : h(handle) {}
    ~ScHandle()
    {
        if (h)
            ::CloseServiceHandle(h);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
};

} // namespace keln::service::win32
