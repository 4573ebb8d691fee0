#pragma once
// Replacing a file without ever leaving it half written: a sibling temporary
// file is written, flushed and renamed over the target.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

class AtomicFile {
public:
    // Creates the folder when needed. False on any file-system error; the
    // target then keeps its old content.
    static bool write(const std::filesystem::path& target, std::string_view bytes, std::string_view tempSuffix = ".update");

    // The whole file, or none when it is missing, unreadable or larger than
    // `limit` bytes.
    static std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit);
};

} // namespace keln
