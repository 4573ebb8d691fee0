#pragma once
#include <filesystem>
#include <string>

namespace keln {

// The single-instance lock: an exclusive lock on the first byte of a file,
// kept for the life of the process.
struct InstanceLock {
    enum class Outcome { acquired, heldElsewhere, failed };
    Outcome outcome = Outcome::failed;
    // Why it failed, for the log (only with `failed`).
    std::string error;

    // Opens the file for appending (creating it) and tries the lock without
    // waiting. On success the file stays open and locked until the process
    // ends; the system releases it then.
    static InstanceLock claim(const std::filesystem::path& file);
};

} // namespace keln
