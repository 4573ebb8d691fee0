#pragma once
// A real TCP listener on 127.0.0.1 (a live local proxy or server), and a port
// that was just freed (a dead one). Connections complete in the kernel's
// backlog; nothing is ever accepted or answered.
#include <cstdint>

namespace keln::testing {

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return _port; }

    // A port on 127.0.0.1 with nobody listening.
    static std::uint16_t closedPort();

private:
    int _fd = -1;
    std::uint16_t _port = 0;
};

} // namespace keln::testing
