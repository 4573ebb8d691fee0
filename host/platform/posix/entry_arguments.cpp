/*
 * Copies each argv entry after the program name, in order, and turns any entry that is not valid
 * UTF-8 into an empty string so positions stay the same.
 */
#include "platform/entry_arguments.hpp"

#include <keln/text.hpp>

#include <cstring>

namespace keln::host {

std::vector<std::string> entryArguments(int argc, char** argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i], std::strlen(argv[i]));
        out.emplace_back(text::isValidUtf8(arg) ? std::string(arg) : std::string());
    }
    return out;
}

} // namespace keln::host
