#include "platform/debug_console.hpp"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace keln::host {
namespace {

void reopen(FILE* stream, int descriptor)
{
    if (std::freopen("CONOUT$", "w", stream))
        return;
    // Fall back to the console's handle as the descriptor behind the stream.
    const int console = ::_open("CONOUT$", 0x0001 /* _O_WRONLY */);
    if (console >= 0) {
        ::_dup2(console, descriptor);
        ::_close(console);
    }
}

} // namespace

void attachDebugConsole()
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!::IsDebuggerPresent() || !::AllocConsole())
        return;
    reopen(stdout, 1);
    reopen(stderr, 2);
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
}

} // namespace keln::host
