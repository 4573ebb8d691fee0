#pragma once
// Where a payment client sends its requests and which checkout pages it
// trusts.
#include "core/deployment_tls.hpp"
#include "core/https_exchange.hpp"
#include "core/trusted_origin.hpp"

#include <chrono>
#include <string_view>

namespace keln {

struct BillingEndpoint {
    TrustedOrigin api;
    DeploymentTls tls;
    HttpsLimits limits;
    // Checkout pages must be on this origin (card: or below its host).
    TrustedOrigin checkout;

    // The deployment's API server and TLS, 10 s to connect, `overall` in
    // all, 65,536 bytes.
    static BillingEndpoint fromDeployment(std::chrono::milliseconds overall, std::string_view checkoutOrigin);
};

} // namespace keln
