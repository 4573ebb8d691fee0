#pragma once
#include "ctl_io.hpp"

#include <string>
#include <string_view>

namespace keln::ctl {

// A configuration is a few kilobytes; anything near this is no configuration.
inline constexpr std::size_t maxInputBytes = 1024 * 1024;

struct InputLimit {
    std::size_t bytes;
    // The InputError sentence for more input than that.
    std::string_view message;
};

inline constexpr InputLimit configurationLimit{maxInputBytes, "Входные данные больше 1 МиБ — это не конфигурация"};

// The whole text of FILE, or of standard input when `file` is empty or "-".
// Throws InputError with a Russian sentence.
std::string readInput(const std::string& file, CtlIo& io, InputLimit limit = configurationLimit);

} // namespace keln::ctl
