#pragma once
#include "ctl_io.hpp"

#include <string>

namespace keln::ctl {

// A configuration is a few kilobytes; anything near this is no configuration.
inline constexpr std::size_t maxInputBytes = 1024 * 1024;

// The whole text of FILE, or of standard input when `file` is empty or "-".
// Throws InputError with a Russian sentence.
std::string readInput(const std::string& file, CtlIo& io);

} // namespace keln::ctl
