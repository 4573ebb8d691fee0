/*
 * Builds each OS service as a fake and keeps a typed pointer to it, so tests can script and
 * inspect it. Ownership of all of them moves into one OsServices bundle. The typed pointers stay
 * valid only as long as os owns those objects.
 */
#pragma once
// The service's OS layer made of fakes, for tests and fuzz targets that must
// drive outcomes the real system will not produce on demand.
#include "fake_clock.hpp"
#include "fake_firewall.hpp"
#include "fake_process_launcher.hpp"
#include "fake_protected_files.hpp"
#include "fake_wireguard_tunnel.hpp"
#include "data_folder.hpp"
#include "interface_counters.hpp"
#include "os_services.hpp"
#include "peer_identity.hpp"

#include <map>

namespace keln::service::test {

class FakeInterfaceCounters : public InterfaceCounters {
public:
    // Looks an interface up by exact name; a name absent from interfaces gives no counters.
    std::optional<OctetCounters> find(std::string_view name) override
    {
        const auto it = interfaces.find(std::string(name));
        return it == interfaces.end() ? std::nullopt : std::optional(it->second);
    }
    std::map<std::string, OctetCounters> interfaces;
};

class FakePeerIdentity : public PeerIdentity {
public:
    std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) override
    {
        // Only the file name counts, so the same name in any folder has the same identity; an
        // unlisted name has none.
        const auto it = identities.find(path.filename().string());
        return it == identities.end() ? std::nullopt : std::optional(it->second);
    }
    std::map<std::string, FileIdentity> identities;
};

// The real folder on disk, so that the files written into it can be looked at.
class FakeDataFolder : public DataFolder {
public:
    explicit FakeDataFolder(std::filesystem::path dir) : _dir(std::move(dir)) {}
    // Counts calls and reports success when create_directories set no error, which includes a
    // folder that already exists.
    bool prepare() override
    {
        ++prepared;
        std::error_code ec;
        std::filesystem::create_directories(_dir, ec);
        return !ec;
    }
    int prepared = 0;

private:
    std::filesystem::path _dir;
};

// Owns the fakes and hands them out as one OsServices bundle.
struct FakeOs {
    // The data directory is the first parameter but the second field of paths; both default to the
    // working directory.
    explicit FakeOs(std::filesystem::path dataDirectory = ".", std::filesystem::path programDirectory = ".")
    {
        os.paths = {std::move(programDirectory), std::move(dataDirectory)};
        // Each fake is made, its raw pointer kept, then ownership handed to os; the pointer must
        // be taken before the move empties the unique_ptr.
        auto d = std::make_unique<FakeDataFolder>(os.paths.dataDirectory);
        dataFolder = d.get();
        os.dataFolder = std::move(d);
        auto p = std::make_unique<FakeProcessLauncher>();
        processes = p.get();
        os.processes = std::move(p);
        auto f = std::make_unique<FakeProtectedFiles>();
        files = f.get();
        os.files = std::move(f);
        auto w = std::make_unique<FakeWireguardTunnel>();
        wireguard = w.get();
        os.wireguard = std::move(w);
        auto fw = std::make_unique<FakeFirewall>();
        firewall = fw.get();
        os.firewall = std::move(fw);
        auto c = std::make_unique<FakeInterfaceCounters>();
        counters = c.get();
        os.counters = std::move(c);
        auto id = std::make_unique<FakePeerIdentity>();
        peers = id.get();
        os.peers = std::move(id);
        auto cl = std::make_unique<FakeClock>();
        clock = cl.get();
        os.clock = std::move(cl);
    }

    OsServices os;
    // Non-owning; each points at the object os holds.
    FakeDataFolder* dataFolder;
    FakeProcessLauncher* processes;
    FakeProtectedFiles* files;
    FakeWireguardTunnel* wireguard;
    FakeFirewall* firewall;
    FakeInterfaceCounters* counters;
    FakePeerIdentity* peers;
    FakeClock* clock;
};

} // namespace keln::service::test
