/*
 * Identifies a file by its volume serial number and 64-bit file index, so two paths naming the
 * same file give equal identities. processImage resolves a process's executable path and
 * identifies that file.
 */
#include "win32_peer_identity.hpp"

#include "handle.hpp"

namespace keln::service::win32 {

std::optional<FileIdentity> Win32PeerIdentity::fileIdentity(const std::filesystem::path& path)
{
    // Access 0 asks for attributes only, and the wide sharing lets files held open by others still
    // be opened.
    Handle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> processImage(HANDLE process)
{
    std::wstring image(32768, L'\0');
    DWORD size = DWORD(image.size());
    if (!::QueryFullProcessImageNameW(process, 0, image.data(), &size))
        return std::nullopt;
    // The call updates size to the number of characters written, not counting the terminator.
    image.resize(size);
    return Win32PeerIdentity().fileIdentity(image);
}

} // namespace keln::service::win32
