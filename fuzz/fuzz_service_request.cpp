// Any bytes a client may send, in any chunking, through the request reader
// and the command dispatcher on fake OS parts.
#include "fakes/fake_connection.hpp"
#include "fakes/fake_os.hpp"
#include "service_core.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>

using namespace keln::service;
using namespace keln::service::test;

namespace {

const std::filesystem::path& root()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "keln-fuzz-service";
        std::filesystem::create_directories(d / "bin");
        std::filesystem::create_directories(d / "data");
        std::ofstream(d / "bin" / "sing-box") << "";
        std::ofstream(d / "bin" / "xray") << "";
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Two control bytes: the chunk size and the fate of the engines and the sender.
    const std::size_t chunk = std::size_t(data[0]) + 1;
    const std::uint8_t fate = data[1];
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    FakeOs fake(root() / "data", root() / "bin");
    fake.peers->identities["kelnvpn"] = FileIdentity{1, 1};
    fake.processes->outcomes = {FakeProcessLauncher::Outcome{(fate & 1) ? std::optional<std::uint32_t>(fate) : std::nullopt},
                                FakeProcessLauncher::Outcome{(fate & 2) ? std::optional<std::uint32_t>(1) : std::nullopt}};
    fake.wireguard->installRun = {bool(fate & 4), fate, "out\n"};
    ServiceCore core(fake.os, false);

    std::deque<FakeConnection::Step> steps;
    for (std::size_t i = 0; i < bytes.size(); i += chunk)
        steps.emplace_back(bytes.substr(i, chunk));
    if (fate & 8)
        steps.emplace_back(FakeConnection::Stall{});
    FakeConnection client(std::move(steps), (fate & 16) ? std::nullopt : std::optional(FileIdentity{1, 1}));
    core.serve(client);
    // A second request on the state the first one left.
    FakeConnection status({"STATUS\n"});
    core.serve(status);
    if (status.written.rfind("OK ", 0) != 0)
        __builtin_trap();
    return 0;
}
