#pragma once
#include "engine_process.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace keln::service {

// The process-wide state; nothing of it survives a restart. Every field but
// `lastStatusTick` is touched only under `commandLock`.
struct ServiceState {
    std::string mode = "none"; // "none", "wg", "sb" or "sbx"
    std::unique_ptr<EngineProcess> singboxProcess;
    std::unique_ptr<EngineProcess> xrayProcess;
    bool killSwitchEnabled = false;
    bool blocked = false;
    bool wasUp = false;
    std::atomic<std::uint64_t> lastStatusTick{0}; // milliseconds of the tick count, 0 = never
    std::mutex commandLock;
};

} // namespace keln::service
