#pragma once
#include <string>
#include <string_view>

namespace keln::service::win32 {

// UTF-8 <-> the system's UTF-16; ill-formed input is repaired, never refused.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

} // namespace keln::service::win32
