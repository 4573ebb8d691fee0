#pragma once
// The dispatcher of kelnvpn-ctl: command groups register their commands, the
// dispatcher picks one by its first argument, prints help and maps failures
// to exit codes.
#include "ctl_io.hpp"

#include <functional>
#include <string>
#include <vector>

namespace keln::ctl {

enum ExitCode { exitOk = 0, exitRejected = 1, exitUsage = 2 };

struct Command {
    std::string name;
    // Arguments after the name, e.g. "[FILE] [--ipv6]".
    std::string synopsis;
    // One or more lines explaining the command and its options.
    std::string description;
    std::function<int(const std::vector<std::string>& args, CtlIo& io)> run;
};

class CommandLine {
public:
    void add(Command command);

    // `args` excludes the program name.
    int run(const std::vector<std::string>& args, CtlIo& io) const;

private:
    void printHelp(std::ostream& out) const;
    void printCommandHelp(const Command& command, std::ostream& out) const;

    std::vector<Command> _commands;
};

} // namespace keln::ctl
