#include "win32_protected_files.hpp"

#include "handle.hpp"

#include <sddl.h>

namespace keln::service::win32 {

std::optional<ProtectedWriteError> Win32ProtectedFiles::write(const std::filesystem::path& path,
                                                             std::string_view bytes)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return ProtectedWriteError::descriptor;
    // An existing file keeps the access it was made with, and may be a link:
    // a new file is written beside it and moved over it, which replaces the
    // name itself and never follows what it points at.
    const std::wstring pending = path.wstring() + L".new";
    ::DeleteFileW(pending.c_str());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    Handle file(::CreateFileW(pending.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    ::LocalFree(descriptor);
    if (!file)
        return ProtectedWriteError::create;
    DWORD written = 0;
    const bool complete = ::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr)
        && written == bytes.size() && ::FlushFileBuffers(file.get());
    file.reset();
    if (!complete) {
        ::DeleteFileW(pending.c_str());
        return ProtectedWriteError::write;
    }
    if (!::MoveFileExW(pending.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(pending.c_str());
        return ProtectedWriteError::create;
    }
    return std::nullopt;
}

} // namespace keln::service::win32
