#pragma once
// Text written by console programs arrives in the console's code page (866 on
// Russian systems, 437 on English ones), not in UTF-8.
#include <string>
#include <string_view>

namespace keln {

// The code page of console output: the attached console's, else the OEM one
// that a console program started without a window writes in.
unsigned consoleOutputCodePage();

std::string consoleBytesToUtf8(std::string_view bytes, unsigned codePage);

} // namespace keln
