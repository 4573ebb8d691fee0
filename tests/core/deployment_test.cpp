/*
 * Checks how Deployment::fromJson reads an override document. Keys that are present replace the
 * defaults and absent keys keep them. Malformed, mistyped or unknown input throws DeploymentError
 * instead of quietly leaving the defaults in place.
 */
#include <deployment/deployment.hpp>

#include <gtest/gtest.h>

using keln::Deployment;
using keln::DeploymentError;

TEST(Deployment, OverridesOnlyTheGivenKeys)
{
    const auto d = Deployment::fromJson(R"({"apiOrigin":"https://127.0.0.1:8443",
        "healthUrls":["https://localhost:1/a","https://localhost:2/b"],
        "caCertificates":["/tmp/test-ca.pem"]})");
    EXPECT_EQ(d.apiOrigin, "https://127.0.0.1:8443");
    EXPECT_EQ(d.healthUrls, (std::vector<std::string>{"https://localhost:1/a", "https://localhost:2/b"}));
    EXPECT_EQ(d.caCertificates, std::vector<std::string>{"/tmp/test-ca.pem"});
    const Deployment defaults;
    // Keys missing from the document equal those of a default-constructed Deployment.
    EXPECT_EQ(d.siteOrigin, defaults.siteOrigin);
    EXPECT_EQ(d.whitelistHosts, defaults.whitelistHosts);
    // subscriptionUserAgent is compared with a literal, so a changed default fails here.
    EXPECT_EQ(d.subscriptionUserAgent, "KELN-VPN/3.1.4-soft.11");
}

TEST(Deployment, TakesAnHttpsSupportChatWithPathAndQueryAndANineLetterCodeWord)
{
    const auto d = Deployment::fromJson(R"({"supportChatUrl":"https://t.me/other_bot?lang=ru","supportCodeWord":"moonlight"})");
    EXPECT_EQ(d.supportChatUrl, "https://t.me/other_bot?lang=ru");
    EXPECT_EQ(d.supportCodeWord, "moonlight");
    const Deployment defaults;
    // The default support link must start with https and the default code word must have nine
    // characters, the same rules the overrides must meet.
    EXPECT_EQ(defaults.supportChatUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(defaults.supportCodeWord.size(), 9u);
}

TEST(Deployment, RejectsWhatWouldSilentlyFallBackToProduction)
{
    // Refused inputs: empty or non-object text; keys in the wrong case or under an old name; wrong
    // value types; http or host-less origins; origins with a path, userinfo or query; support
    // links with another scheme, no host, userinfo or a space; and code words of eight or ten
    // letters or with a capital.
    for (const char* bad : {
             "", "[]", "{", R"({"apiorigin":"https://x"})", R"({"apiOrigin":5})",
             R"({"healthUrls":"https://x"})", R"({"whitelistHosts":["a",1]})",
             R"({"apiOrigin":"http://127.0.0.1"})", R"({"apiOrigin":"https://"})",
             R"({"siteOrigin":"https://x/path"})", R"({"siteOrigin":"https://u@x"})",
             R"({"siteOrigin":"https://x?q"})",
             R"({"supportChatUrl":"tg://resolve?domain=bot"})", R"({"supportChatUrl":"http://t.me/bot"})",
             R"({"supportChatUrl":"https:///bot"})", R"({"supportChatUrl":"https://u@t.me/bot"})",
             R"({"supportChatUrl":"https://t.me/a bot"})", R"({"supportTelegramLink":"https://t.me/bot"})",
             R"({"supportCodeWord":"evergree"})", R"({"supportCodeWord":"evergreens"})",
             R"({"supportCodeWord":"Evergreen"})", R"({"supportCodeWord":"evergеen"})",
         })
        EXPECT_THROW(Deployment::fromJson(bad), DeploymentError) << bad;
}
