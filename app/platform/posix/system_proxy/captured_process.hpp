#pragma once
// Runs a program by absolute path with an argument list (never through a
// shell), captures its standard output and kills it at the time limit.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace keln {

struct CapturedRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string output;
};

class CapturedProcess {
public:
    // None when the program could not be started.
    static std::optional<CapturedRun> run(const std::string& program, const std::vector<std::string>& arguments,
                                          std::chrono::milliseconds limit);
};

} // namespace keln
