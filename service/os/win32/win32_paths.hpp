#pragma once
#include "../../src/data_folder.hpp"

#include <filesystem>

namespace keln::service::win32 {

std::filesystem::path programDirectory();

struct DataDirectory {
    std::filesystem::path path;
    bool own = true; // false for the fallback to the program folder, which is never changed
};
// The common application data folder + "KELN VPN", or in console mode
// KELN_SERVICE_DATA_DIR when set.
DataDirectory dataDirectory(bool console);

// Users may create folders under ProgramData: one planted under the folder's
// name, with its own access or as a link elsewhere, must not become the
// service's. The folder is created with the protected descriptor (inherited
// by what is made in it), a link in its place is removed, and an existing
// folder's owner and access are set again.
class Win32DataFolder : public DataFolder {
public:
    explicit Win32DataFolder(DataDirectory dir) : _dir(std::move(dir)) {}
    bool prepare() override;

private:
    DataDirectory _dir;
};

} // namespace keln::service::win32
