#pragma once
// A WireGuard profile that parses and connects against the stand-in engines.
#include <string>

namespace keln::testing {

inline const std::string wireguardProfile = "[Interface]\n"
                                            "PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\n"
                                            "Address = 10.0.0.2/32\n"
                                            "[Peer]\n"
                                            "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                                            "Endpoint = vpn.example.com:51820\n";

} // namespace keln::testing
