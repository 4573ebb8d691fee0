/*
 * Checks wireguardStatusText against captured runs of the dump. A run that did not start, a
 * nonzero exit or empty output reports up=0; otherwise the interface line is skipped and the peer
 * lines are summed.
 */
#include "wireguard_status.hpp"

#include <gtest/gtest.h>

using namespace keln::service;

TEST(WireguardStatus, ReadsTheDump)
{
    const std::string iface = "priv\tpub\t51820\toff\n";
    // From the second peer case: rx is 10 + 1 = 11, tx is 20 + 2 = 22, and the endpoint comes from
    // the peer with the newest handshake, 200. A tie keeps the earlier peer, an unknown newest
    // endpoint falls back to an older peer's, and handshake 0 gives none.
    const struct { const char* name; CapturedRun run; const char* text; } cases[] = {
        {"not started", {false, 0, iface}, "mode=wg\nup=0\n"},
        {"no interface", {true, 1, "Unable to access interface"}, "mode=wg\nup=0\n"},
        {"empty output", {true, 0, ""}, "mode=wg\nup=0\n"},
        {"no line feed", {true, 0, "priv\tpub"}, "mode=wg\nup=1\nrx=0\ntx=0\nhandshake=0\nendpoint=\n"},
        {"only the interface", {true, 0, iface}, "mode=wg\nup=1\nrx=0\ntx=0\nhandshake=0\nendpoint=\n"},
        {"second peer newer",
         {true, 0, iface + "k1\t(none)\t1.2.3.4:51820\t0.0.0.0/0\t100\t10\t20\toff\n"
                           "k2\t(none)\t[2001:db8::1]:443\t::/0\t200\t1\t2\t25\n"},
         "mode=wg\nup=1\nrx=11\ntx=22\nhandshake=200\nendpoint=[2001:db8::1]:443\n"},
        {"newest endpoint unknown",
         {true, 0, iface + "k1\t(none)\t1.2.3.4:51820\t0.0.0.0/0\t100\t10\t20\toff\n"
                           "k2\t(none)\t(none)\t::/0\t200\t1\t2\toff\n"},
         "mode=wg\nup=1\nrx=11\ntx=22\nhandshake=200\nendpoint=1.2.3.4:51820\n"},
        {"same handshake, earlier wins",
         {true, 0, iface + "k1\t(none)\ta:1\tx\t100\t0\t0\toff\nk2\t(none)\tb:2\tx\t100\t0\t0\toff\n"},
         "mode=wg\nup=1\nrx=0\ntx=0\nhandshake=100\nendpoint=a:1\n"},
        {"no handshake never gives the endpoint",
         {true, 0, iface + "k1\t(none)\ta:1\tx\t0\t5\t6\toff\n"},
         "mode=wg\nup=1\nrx=5\ntx=6\nhandshake=0\nendpoint=\n"},
        {"short lines and junk numbers",
         {true, 0, iface + "\nk1\ta\tb\n" + "k2\t(none)\tc:3\tx\t12abc\tz\t7\toff\n"},
         "mode=wg\nup=1\nrx=0\ntx=7\nhandshake=12\nendpoint=c:3\n"},
    };
    // Junk numbers keep their leading digits, so 12abc reads as 12 and z as 0, and lines shorter
    // than a peer line add nothing.
    for (const auto& c : cases)
        EXPECT_EQ(wireguardStatusText(c.run), c.text) << c.name;
}
