/*
 * VPN profiles shared by the tests, each chosen to reach a different parsing or document-building
 * path. There are two WireGuard files and VLESS links across the transports and security modes the
 * tests cover.
 */
#pragma once
// Profiles the golden documents were written for.
#include <string_view>

namespace keln::testing::samples {

// A full WireGuard file with both address families, MTU, DNS, a preshared key and keepalive.
inline constexpr std::string_view wireguardFull = "[Interface]\n"
                                                  "PrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n"
                                                  "Address = 10.8.0.2/32, fd00::2/128\n"
                                                  "MTU = 1420\n"
                                                  "DNS = 1.1.1.1\n"
                                                  "\n"
                                                  "[Peer]\n"
                                                  "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                                                  "PresharedKey = /UwcSPg38hW/D9Y3tcS1FOV0K1wuURMbS0sesJEP5ak=\n"
                                                  "AllowedIPs = 0.0.0.0/0\n"
                                                  "Endpoint = vpn.example.net:51820\n"
                                                  "PersistentKeepalive = 25\n";

// Section and key names in mixed or lower case, no MTU or DNS, and an endpoint given as a
// bracketed IPv6 address.
inline constexpr std::string_view wireguardMinimal = "[interface]\n"
                                                     "privatekey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n"
                                                     "address = 10.8.0.3/32\n"
                                                     "[PEER]\n"
                                                     "publickey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                                                     "endpoint = [2001:db8::5]:51820\n";

// Reality with a public key, short id and flow on a raw IPv4 host.
inline constexpr std::string_view realityTcp =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@203.0.113.10:443?type=tcp&security=reality&sni=www.example.com"
    "&pbk=Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw&sid=6ba85179e30d4fc2&flow=xtls-rprx-vision#Reality";

// A mixed-case host, a path whose encoding hides a query, an ALPN list with blank entries, and
// insecure TLS allowed. The fragment has encoded bytes before the name.
inline constexpr std::string_view tlsWs =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@Edge.Example.ORG:8443?type=ws&security=tls&sni=sni.example.org"
    "&fp=firefox&host=cdn.example.org&path=%2Fchat%3Fed%3D2048&flow=xtls-rprx-vision&alpn=h2,%20,http/1.1,"
    "&allowInsecure=1#%F0%9F%87%A9%F0%9F%87%AA%20Frankfurt";

// An upper-case IPv6 host in brackets with no security at all; parsing reports the host in lower
// case.
inline constexpr std::string_view grpcPlain =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@[2001:DB8::5]:2053?type=grpc&path=%2Fsvc&flow=xtls-rprx-vision#gRPC";

// No port is given, and the host parameter differs from the server address.
inline constexpr std::string_view httpTls =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@h2.example.com?type=http&security=tls&host=front.example.com#HTTP";

// HTTPUpgrade over TLS with sni equal to the server and no fragment.
inline constexpr std::string_view httpupgradeTls =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@upgrade.example.com:8080?type=httpupgrade&security=tls"
    "&sni=upgrade.example.com";

// QUIC under Reality with a browser fingerprint and no short id.
inline constexpr std::string_view quicReality =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@quic.example.com:4433?type=quic&security=reality"
    "&pbk=Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw&fp=safari&sni=www.example.com";

// XHTTP, which needs the Xray upstream. With no port it is read as 443, and get-header is its
// uplink mode.
inline constexpr std::string_view xhttpCdnGet =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@xh.example.com?type=xhttp&security=tls&sni=cdn.example.com"
    "&path=%2Fxh&uplink=get-header&alpn=h2#XHTTP";

// Plain WebSocket without TLS; its fragment makes the profile name plain.
inline constexpr std::string_view wsPlain = "vless://b831381d-6324-4d53-ad4f-8cda48b30811@198.51.100.7:80?type=ws#plain";

// The splithttp type name with Reality, a host header and stream-one mode.
inline constexpr std::string_view xhttpRealityStreamOne =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@203.0.113.20:8443?type=splithttp&security=reality"
    "&pbk=Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw&host=front.example.com&mode=stream-one"
    "&flow=xtls-rprx-vision#R";

// Mode auto plus a percent-encoded extra parameter, with no TLS.
inline constexpr std::string_view xhttpExtra =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@plain.example.com:80?type=xhttp&mode=auto"
    "&extra=%7B%22xPaddingBytes%22%3A%220-4096%22%2C%22uplinkHTTPMethod%22%3A%22POST%22"
    "%2C%22scMaxEachPostBytes%22%3A512%2C%22uplinkDataKey%22%3Anull%7D";

// No type parameter at all, with TLS, flow, insecure allowed and a single ALPN entry.
inline constexpr std::string_view tcpTlsFlow =
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@tls.example.com:443?security=tls&flow=xtls-rprx-vision"
    "&allowInsecure=1&alpn=http/1.1#TCP";

} // namespace keln::testing::samples
