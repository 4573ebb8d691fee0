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
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    ::LocalFree(descriptor);
    if (!file)
        return ProtectedWriteError::create;
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size())
        return ProtectedWriteError::write;
    return std::nullopt;
}

} // namespace keln::service::win32
