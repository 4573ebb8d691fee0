#pragma once
// Golden documents written by hand, compiled into the test program. Each file
// is the document followed by one line feed. Paths that depend on where the
// test runs appear as @RULES@ (the rules folder with its trailing separator)
// and @XRAY@ (the full path of the Xray engine).
#include <string>
#include <string_view>

namespace keln::testing {

// The file's bytes; fails the test when no such file is embedded.
std::string golden(std::string_view fileName);

// The file with @RULES@ and @XRAY@ filled in as JSON string content.
std::string golden(std::string_view fileName, std::string_view rulesDir, std::string_view xrayPath);

} // namespace keln::testing
