// One table for both platforms: Windows data protection under Wine, the key
// file stand-in on Linux.
#include <secure_store/dpapi.hpp>

#include <keln/base64.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

using keln::Dpapi;
using keln::DpapiFormatError;

namespace {

class SecureStoreTest : public ::testing::Test {
protected:
    // Each test process starts from an empty folder named after its pid, with XDG_CONFIG_HOME
    // pointing there, so the Linux key file is created fresh in that folder.
    static void SetUpTestSuite()
    {
#ifndef _WIN32
        // The Linux key lives under the user's configuration folder.
        std::filesystem::remove_all(configHome());
        std::filesystem::create_directories(configHome());
        ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
#endif
    }

    static void TearDownTestSuite()
    {
#ifndef _WIN32
        std::filesystem::remove_all(configHome());
#endif
    }

#ifndef _WIN32
    static std::string configHome()
    {
        return (std::filesystem::temp_directory_path() / ("keln-secure-" + std::to_string(::getpid()))).string();
    }
#endif
};

// Returns the DpapiFormatError text, or "no failure" when unprotect succeeds; other exception
// types pass through to the test.
std::string failureOf(const std::string& value)
{
    try {
        Dpapi().unprotect(value);
    } catch (const DpapiFormatError& e) {
        return e.what();
    }
    return "no failure";
}

} // namespace

TEST_F(SecureStoreTest, ProtectsAndReadsBack)
{
    // Covers the empty text, one byte, non-ASCII UTF-8, JSON, and a value of 70,000 bytes.
    const std::string texts[] = {
        "",
        "a",
        "Привет, мир",
        R"({"token":"t0k3n","account":{"userId":"7"}})",
        std::string(70'000, 'z'),
    };
    for (const auto& text : texts) {
        const std::string sealed = Dpapi().protect(text);
        // The sealed form is the lowercase "dpapi:" prefix (6 characters) followed by base64.
        ASSERT_EQ(sealed.rfind("dpapi:", 0), 0u);
        EXPECT_TRUE(keln::base64::decode(sealed.substr(6)).has_value());
        // Short texts are skipped, because a few characters could appear in the base64 by chance.
        if (text.size() > 3) {
            EXPECT_EQ(sealed.find(text), std::string::npos);
        }
        EXPECT_EQ(Dpapi().unprotect(sealed), text);
    }
}

TEST_F(SecureStoreTest, SealsTheSameTextDifferentlyEachTime)
{
    EXPECT_NE(Dpapi().protect("same"), Dpapi().protect("same"));
}

TEST_F(SecureStoreTest, RefusesWhatItDidNotSeal)
{
    // Decodes the payload of a real sealed value, then flips the lowest bit of its last byte
    // below.
    std::string tampered = *keln::base64::decode(Dpapi().protect("secret value").substr(6));
    // The end holds the integrity check on both platforms (the tag, the
    // signature); Wine's data protection does not check every byte before it.
    tampered.back() ^= 1;
    struct Case {
        std::string value;
        std::string failure;
    };
    // The prefix is case-sensitive, and a bare prefix with no payload reaches the platform and
    // fails there rather than as a format error.
    const Case cases[] = {
        {"plain text", "Not a DPAPI value"},
        {"DPAPI:AAAA", "Not a DPAPI value"},
        {"dpapi:%%%%", "invalid Base64"},
        {"dpapi:" + keln::base64::encode("not sealed by anyone, long enough to look like it"), "DPAPI failed"},
        {"dpapi:" + keln::base64::encode(tampered), "DPAPI failed"},
        {"dpapi:", "DPAPI failed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.value), c.failure) << c.value;
}
