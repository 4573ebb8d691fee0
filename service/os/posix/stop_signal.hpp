#pragma once

namespace keln::service::posix {

// The service's stop event: a pipe that becomes readable once stop is asked,
// so that poll() can wait on it next to sockets. Safe to raise from a signal
// handler thread.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void raise();
    bool raised() const;
    // True when stop was asked within `timeoutMs`.
    bool wait(int timeoutMs) const;
    int fd() const { return _read; }

private:
    int _read = -1;
    int _write = -1;
};

} // namespace keln::service::posix
