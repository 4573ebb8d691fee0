/*
 * Builds the payment client's endpoint from the current deployment's API origin and TLS settings;
 * the header limit equals `overall`, so the headers alone may use the whole time budget.
 */
#include "payments/billing_endpoint.hpp"

#include "core/deployment_tls.hpp"
#include "deployment/deployment.hpp"

namespace keln {

BillingEndpoint BillingEndpoint::fromDeployment(std::chrono::milliseconds overall, std::string_view checkoutOrigin)
{
    const Deployment& deployment = Deployment::current();
    HttpsLimits limits;
    limits.connect = std::chrono::seconds(10);
    limits.head = overall;
    limits.overall = overall;
    limits.maxBytes = 65'536;
    return {TrustedOrigin(deployment.apiOrigin), DeploymentTls(deployment), limits,
            TrustedOrigin(checkoutOrigin)};
}

} // namespace keln
