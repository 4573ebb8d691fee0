/*
 * Sets up the standard streams and registers every command. It then runs the command line on the
 * program's arguments and I/O, and returns its exit code once output is flushed.
 */
#include "platform/process_environment.hpp"
#include "src/command_line.hpp"
#include "src/register_commands.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace keln::ctl;
    prepareStandardStreams();
    CommandLine commandLine;
    registerCommands(commandLine);
    CtlIo io{std::cin, std::cout, std::cerr, executableDir(), environmentVariable};
    const int code = commandLine.run(programArguments(argc, argv), io);
    std::cout.flush();
    return code;
}
