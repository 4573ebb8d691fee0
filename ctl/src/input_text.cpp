#include "input_text.hpp"

#include "usage_error.hpp"

#include <filesystem>
#include <fstream>
#include <istream>

namespace keln::ctl {
namespace {

std::string readLimited(std::istream& in, const std::string& what)
{
    std::string text;
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, std::size_t(in.gcount()));
        if (text.size() > maxInputBytes)
            throw InputError("Входные данные больше 1 МиБ — это не конфигурация");
    }
    if (in.bad())
        throw InputError("Не удалось прочитать " + what);
    return text;
}

} // namespace

std::string readInput(const std::string& file, CtlIo& io)
{
    if (file.empty() || file == "-")
        return readLimited(io.in, "стандартный ввод");
    std::ifstream stream(std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary);
    if (!stream)
        throw InputError("Не удалось открыть файл " + file);
    return readLimited(stream, "файл " + file);
}

} // namespace keln::ctl
