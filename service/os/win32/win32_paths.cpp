#include "win32_paths.hpp"

#include <windows.h>
#include <shlobj.h>
#include <string>

namespace keln::service::win32 {

std::filesystem::path programDirectory()
{
    // Grown until the whole path fits: install folders may be deep.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return L".";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::filesystem::path(L".") : std::filesystem::path(path.substr(0, slash));
}

std::filesystem::path dataDirectory(bool console)
{
    if (console) {
        wchar_t overridden[32768];
        const DWORD n = ::GetEnvironmentVariableW(L"KELN_SERVICE_DATA_DIR", overridden, 32768);
        if (n > 0 && n < 32768) {
            std::filesystem::path dir(overridden);
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            return dir;
        }
    }
    PWSTR common = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &common) != S_OK) {
        ::CoTaskMemFree(common);
        return programDirectory();
    }
    std::filesystem::path dir = std::wstring(common) + L"\\KELN VPN";
    ::CoTaskMemFree(common);
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

} // namespace keln::service::win32
