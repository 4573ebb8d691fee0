#pragma once
// What kelnvpn-ctl needs from the operating system, as UTF-8 text.
#include <optional>
#include <string>
#include <vector>

namespace keln::ctl {

// Makes the standard streams carry UTF-8 bytes unchanged.
void prepareStandardStreams();
// The arguments after the program name.
std::vector<std::string> programArguments(int argc, char** argv);
// The folder that holds the running program.
std::string executableDir();
std::optional<std::string> environmentVariable(const char* name);

} // namespace keln::ctl
