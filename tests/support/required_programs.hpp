#pragma once
// Outside programs the tests run. scripts/install-deps.sh installs each of
// them, so a missing one is a broken set-up: the test fails at once, naming
// the Debian package to install, instead of skipping or failing later with a
// puzzling result.
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace keln::testing {

struct Program {
    const char* path;
    const char* package;
};

namespace programs {
inline constexpr Program ip{"/usr/sbin/ip", "iproute2"};
inline constexpr Program nft{"/usr/sbin/nft", "nftables"};
inline constexpr Program unshare{"/usr/bin/unshare", "util-linux"};
inline constexpr Program mount{"/usr/bin/mount", "mount"};
inline constexpr Program wg{"/usr/bin/wg", "wireguard-tools"};
inline constexpr Program wgQuick{"/usr/bin/wg-quick", "wireguard-tools"};
inline constexpr Program wireguardGo{"/usr/bin/wireguard-go", "wireguard-go"};
inline constexpr Program openssl{"/usr/bin/openssl", "openssl"};
} // namespace programs

// Empty when every program is there, else what to install.
inline std::string missingPrograms(std::initializer_list<Program> wanted)
{
    std::string missing;
    for (const auto& program : wanted)
        if (::access(program.path, X_OK) != 0)
            missing += std::string(missing.empty() ? "" : "; ") + program.path
                + " is missing: install the Debian package " + program.package;
    return missing;
}

} // namespace keln::testing

// Fails the current test when one of the programs is missing.
#define REQUIRE_PROGRAMS(...)                                                                                          \
    do {                                                                                                               \
        if (const auto missing_ = ::keln::testing::missingPrograms({__VA_ARGS__}); !missing_.empty())                  \
            FAIL() << missing_;                                                                                        \
    } while (false)
