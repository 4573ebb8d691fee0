#pragma once
// The system `ping` command: where it lives, how to ask for one echo, and how
// its output is decoded. Implemented once per platform.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keln {

class PingCommand {
public:
    // Absolute path of the system's own command; none when it is missing.
    static std::optional<std::string> program();

    // One echo request with a 1500 ms reply wait; the host must have passed
    // PingOutput::isAcceptableHost.
    static std::vector<std::string> arguments(std::string_view host);

    // The command's standard output as UTF-8 (Windows writes it in the
    // console's code page, 866 on Russian systems).
    static std::string decodeOutput(std::string_view bytes);
};

} // namespace keln
