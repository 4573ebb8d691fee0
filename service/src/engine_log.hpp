#pragma once
#include "clock.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace keln::service {

// The last `lines` non-empty lines of the log's final 16 KiB, joined by LF;
// empty when the log is missing or empty.
std::string readLogTail(const std::filesystem::path& log, std::size_t lines);

// One "YYYY-MM-DD hh:mm:ss KELN message" line, CRLF-terminated.
void appendLogLine(const std::filesystem::path& log, const LocalTime& when, std::string_view message);

} // namespace keln::service
