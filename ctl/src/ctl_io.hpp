#pragma once
// What a command may touch of the outside world: the standard streams, the
// folder of the program and the environment. Tests hand in their own.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace keln::ctl {

struct CtlIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // UTF-8 folder of the running program, which is also the install folder.
    std::string exeDir;
    std::function<std::optional<std::string>(const char* name)> environment;
};

} // namespace keln::ctl
