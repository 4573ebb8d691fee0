#pragma once
#include <string>

// A minimal VLESS link a subscription could carry; `query` and `name` vary
// what the tests need.
inline std::string vlessLink(const std::string& host, int port = 443, const std::string& query = "type=tcp",
                             const std::string& name = "")
{
    return "vless://b831381d-6324-4d53-ad4f-8cda48b30811@" + host + ":" + std::to_string(port) + "?" + query
        + (name.empty() ? "" : "#" + name);
}
