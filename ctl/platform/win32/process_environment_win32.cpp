/*
 * Windows versions of the process helpers, which turn the system's UTF-16 text into UTF-8.
 * Arguments are split again from the wide command line rather than taken from argv. The program's
 * path is read into a buffer that grows as needed, and environment values are fetched by a size
 * query followed by a read.
 */
#include "../process_environment.hpp"

#include <keln/text.hpp>

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace keln::ctl {
namespace {

std::string narrow(const wchar_t* text)
{
    // On Windows wchar_t is 16 bits wide, so the buffer can be read as char16_t without copying.
    return text::utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
}

} // namespace

void prepareStandardStreams()
{
    // Documents go out byte for byte: no CR before LF, UTF-8 in the console.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

// argc and argv are ignored, so non-ASCII arguments arrive intact. Index 1 skips the program name,
// and a failed split gives an empty list.
std::vector<std::string> programArguments(int, char**)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(narrow(wide[i]));
    LocalFree(wide);
    return args;
}

std::string executableDir()
{
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return ".";
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // (260 becomes 520) and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Cutting at the last separator drops the file name, so C:\app\ctl.exe gives C:\app.
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        path.resize(slash);
    return narrow(path.c_str());
}

std::optional<std::string> environmentVariable(const char* name)
{
    const auto wideName = text::utf8ToUtf16(name);
    if (!wideName)
        return std::nullopt;
    const auto* key = reinterpret_cast<const wchar_t*>(wideName->c_str());
    // With a zero-size buffer the call returns the size needed, terminator included. A zero result
    // with not-found gives no value, and any other failure gives an empty string.
    const DWORD size = GetEnvironmentVariableW(key, nullptr, 0);
    if (size == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(key, value.data(), size);
    // The second call returns the length without the terminator, so the resize drops it.
    value.resize(length);
    return narrow(value.c_str());
}

} // namespace keln::ctl
