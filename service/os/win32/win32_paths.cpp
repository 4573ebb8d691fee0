/*
 * Decides where the program and its data live, and makes the data folder one that only LocalSystem
 * and Administrators control. programDirectory reads the running executable's path. dataDirectory
 * picks the console override, then the ProgramData subfolder, and falls back to the program
 * folder; only the fallback is marked as not owned. Win32DataFolder::prepare then removes any link
 * or file at the data path, and either creates the folder or sets the owner and protected access
 * again on an existing one. It succeeds only if a plain folder stands there at the end.
 */
#include "win32_paths.hpp"

#include "handle.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <string>

namespace keln::service::win32 {

std::filesystem::path programDirectory()
{
    // Grown until the whole path fits: install folders may be deep.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        // If the module path cannot be read at all, the current directory is used.
        if (n == 0)
            return L".";
        // A count equal to the buffer size means the path was cut short. For example, a
        // 300-character path in 260 slots retries with 520.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::filesystem::path(L".") : std::filesystem::path(path.substr(0, slash));
}

DataDirectory dataDirectory(bool console)
{
    if (console) {
        std::wstring overridden(32768, L'\0');
        const DWORD n = ::GetEnvironmentVariableW(L"KELN_SERVICE_DATA_DIR", overridden.data(), DWORD(overridden.size()));
        // An unset variable gives 0, and one longer than the buffer gives its needed size, so both
        // cases fall through to ProgramData.
        if (n > 0 && n < overridden.size()) {
            overridden.resize(n);
            return {overridden, true};
        }
    }
    PWSTR common = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &common) != S_OK) {
        ::CoTaskMemFree(common);
        // Falls back to the program folder, marked as not owned so that prepare leaves it
        // untouched.
        return {programDirectory(), false};
    }
    std::filesystem::path dir = std::wstring(common) + L"\\KELN VPN";
    ::CoTaskMemFree(common);
    return {dir, true};
}

namespace {

constexpr DWORD notThere = INVALID_FILE_ATTRIBUTES;

bool isPlainFolder(DWORD attributes)
{
    return attributes != notThere && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

bool Win32DataFolder::prepare()
{
    if (!_dir.own)
        return true;
    const wchar_t* path = _dir.path.c_str();
    DWORD attributes = ::GetFileAttributesW(path);
    // A reparse point or a plain file at the path is removed. If anything is still there
    // afterwards, the folder is refused.
    if (attributes != notThere && !isPlainFolder(attributes)) {
        // Removing a link removes the link, never what it points at.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            ::RemoveDirectoryW(path);
        else
            ::DeleteFileW(path);
        attributes = ::GetFileAttributesW(path);
        if (attributes != notThere)
            return false;
    }
    // Inherited by the logs and whatever else is made in the folder.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Owner is Administrators; the protected DACL gives full access to LocalSystem and
    // Administrators, inherited by both files and subfolders.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)",
                                                                SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    if (attributes == notThere) {
        std::error_code ec;
        // Parent folders get default access. Errors here are ignored because the final attribute
        // check decides the result.
        std::filesystem::create_directories(_dir.path.parent_path(), ec);
        SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
        ::CreateDirectoryW(path, &security);
    } else {
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        PSID owner = nullptr;
        ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
        ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
        // Opens the reparse point itself with backup semantics, so a link swapped in since the
        // check is not followed when the owner and access are set.
        Handle folder(::CreateFileW(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (folder) {
            // The owner may refuse to change (console mode without rights); the access must not.
            ::SetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                              nullptr);
            ::SetSecurityInfo(folder.get(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                              nullptr);
        }
    }
    ::LocalFree(descriptor);
    // The result rests on this final check alone: a plain folder must stand at the path, not a
    // link.
    return isPlainFolder(::GetFileAttributesW(path));
}

} // namespace keln::service::win32
