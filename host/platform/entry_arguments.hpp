#pragma once
#include <string>
#include <vector>

namespace keln::host {

// The program's arguments without the program name, in order, as UTF-8. An
// argument that is not valid text becomes empty rather than garbled.
// On Windows the system's own command line is read and `argv` is not used.
std::vector<std::string> entryArguments(int argc, char** argv);

} // namespace keln::host
