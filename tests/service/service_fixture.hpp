/*
 * Gives each test a fresh temporary folder, a FakeOs over its data and bin folders with empty
 * sing-box and xray files, and a ServiceCore on that fake. dispatch sends one command line through
 * the core's dispatcher and returns the reply, and the destructor removes the folder.
 */
#pragma once
// The service logic on fake OS parts, in a temporary install and data folder.
#include "fakes/fake_connection.hpp"
#include "fakes/fake_os.hpp"
#include "service_core.hpp"

#include <filesystem>
#include <fstream>
#include <random>

namespace keln::service::test {

inline std::filesystem::path makeTempDirectory()
{
    std::random_device random;
    // A random number in the name keeps runs apart; on a clash the folder is reused, since
    // create_directories does not fail on an existing one.
    auto dir = std::filesystem::temp_directory_path() / ("keln-service-test-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct ServiceFixture {
    ServiceFixture() : root(makeTempDirectory()), fake(root / "data", root / "bin")
    {
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "bin");
        addProgram("sing-box");
        addProgram("xray");
        fake.peers->identities[fake.os.paths.program("kelnvpn").filename().string()] = FileIdentity{1, 1};
    }
    ~ServiceFixture()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(root, ec);
    }

    void addProgram(const char* name) { std::ofstream(fake.os.paths.program(name)) << ""; }
    void removeProgram(const char* name) { std::filesystem::remove(fake.os.paths.program(name)); }
    std::string dispatch(std::string_view line) { return core.dispatcher().dispatchCommand(line); }

    std::filesystem::path root;
    FakeOs fake;
    // Members start in declaration order, so root exists before fake uses it, and fake exists
    // before core takes fake.os.
    ServiceCore core{fake.os, false};
};

} // namespace keln::service::test
