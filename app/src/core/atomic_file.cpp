/*
 * write puts the bytes in a sibling temporary file and renames it over the target, so readers see
 * either the old or the new content. read returns the whole file only when it fits a byte limit.
 */
#include "atomic_file.hpp"

#include <fstream>
#include <system_error>

namespace keln {

bool AtomicFile::write(const std::filesystem::path& target, std::string_view bytes, std::string_view tempSuffix)
{
    std::error_code ec;
    // A bare file name has no parent folder, so nothing is created.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        return false;
    auto temp = target;
    temp += std::string(tempSuffix);
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        // One check covers failures of both the write and the flush.
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // When the rename fails, the temporary file is removed and the target keeps its old content.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file, std::size_t limit)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reading limit + 1 bytes exposes an oversized file. Example: with a 65536 limit, a 65537-byte
    // file yields 65537 bytes and is refused.
    std::string text(limit + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad())
        return std::nullopt;
    text.resize(std::size_t(in.gcount()));
    if (text.size() > limit)
        return std::nullopt;
    return text;
}

} // namespace keln
