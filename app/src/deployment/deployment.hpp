#pragma once
// Where this build talks to: the maker's servers, public probe endpoints,
// whitelist hosts and support contacts. Defaults are the product's own values;
// a JSON file named by KELN_DEPLOYMENT overrides any of them (tests, staging).
// Never secrets.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keln {

class DeploymentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Deployment {
    std::string apiOrigin = "https://api.kelnvpn.com";
    std::string siteOrigin = "https://kelnvpn.com";
    std::vector<std::string> healthUrls = {
        "https://www.gstatic.com/generate_204",
        "https://cp.cloudflare.com/generate_204",
    };
    std::vector<std::string> publicIpUrls = {
        "https://api.ipify.org",
        "https://ipv4.icanhazip.com",
    };
    std::vector<std::string> whitelistHosts = {
        "wl1.kelnvpn.com",
        "wl2.kelnvpn.com",
    };
    std::string subscriptionUserAgent = "KELN-VPN/3.1.4-soft.11";
    // The support chat's web entry; the messenger takes over from the page.
    std::string supportChatUrl = "https://t.me/kelnvpn_support_bot";
    std::string supportHandle = "@kelnvpn_support_bot";
    std::string supportEmail = "support@kelnvpn.com";
    // Tells support that a message comes from this application: one word of
    // nine lower-case Latin letters.
    std::string supportCodeWord = "evergreen";
    std::string chainPaySiteOrigin = "https://pay.kelnvpn.com";
    std::string plategaDomain = "app.platega.io";
    // PEM files trusted in addition to the system's certificates.
    std::vector<std::string> caCertificates;

    // Overrides the defaults with the members of a JSON object. Unknown keys
    // and wrong types are errors: a misspelt key must not silently send a test
    // run to the production servers.
    static Deployment fromJson(std::string_view json);

    // Reads the file named by KELN_DEPLOYMENT, or the defaults when unset.
    static Deployment fromEnvironment();

    // The process-wide values, read once on first use.
    static const Deployment& current();
};

} // namespace keln
