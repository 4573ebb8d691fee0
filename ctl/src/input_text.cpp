/*
 * Reads a whole configuration or report, from a file or from standard input, in fixed chunks. It
 * throws InputError as soon as the text passes a byte cap chosen by the caller.
 */
#include "input_text.hpp"

#include "usage_error.hpp"

#include <filesystem>
#include <fstream>
#include <istream>

namespace keln::ctl {
namespace {

std::string readLimited(std::istream& in, const std::string& what, InputLimit limit)
{
    std::string text;
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, std::size_t(in.gcount()));
        // The cap is checked after each chunk, so at most one chunk past it is held; with the 1
        // MiB cap, 1 MiB plus 1 byte already fails.
        if (text.size() > limit.bytes)
            throw InputError(std::string(limit.message));
    }
    if (in.bad())
        throw InputError("Не удалось прочитать " + what);
    return text;
}

} // namespace

std::string readInput(const std::string& file, CtlIo& io, InputLimit limit)
{
    if (file.empty() || file == "-")
        return readLimited(io.in, "стандартный ввод", limit);
    std::ifstream stream(std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary);
    if (!stream)
        throw InputError("Не удалось открыть файл " + file);
    return readLimited(stream, "файл " + file, limit);
}

} // namespace keln::ctl
