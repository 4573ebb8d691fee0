/*
 * Checks the base64 encoder and decoder: known vectors round-trip in the standard alphabet, the
 * strict default decoder refuses faulty text, and relaxed DecodeRules accept both alphabets with
 * optional padding.
 */
#include <keln/base64.hpp>

#include <gtest/gtest.h>

using keln::base64::Alphabet;
using keln::base64::decode;
using keln::base64::DecodeRules;
using keln::base64::encode;

TEST(Base64, EncodesKnownVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {"3.1.4-soft.11", "My4xLjQtc29mdC4xMQ=="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(encode(plain), coded);
        EXPECT_EQ(decode(coded), plain);
    }
    EXPECT_EQ(encode("\xff\xfe\xfd", Alphabet::urlSafe), "__79");
}

TEST(Base64, RejectsMalformedText)
{
    // The strict decoder refuses short padding, lengths not a multiple of four, stray characters
    // and spaces, padding in the middle, non-zero leftover bits as in "Zh==", and the URL-safe
    // alphabet.
    for (const char* bad : {"Zg=", "Zm9", "Z", "Zm9v!", "Zg==Zg==", "Zh==", "__79", "Zm 9v"})
        EXPECT_FALSE(decode(bad).has_value()) << bad;
}

TEST(Base64, LenientRulesAcceptBothAlphabetsWithoutPadding)
{
    const DecodeRules lenient{true, true, false};
    EXPECT_EQ(decode("__79", lenient), "\xff\xfe\xfd");
    EXPECT_EQ(decode("//79", lenient), "\xff\xfe\xfd");
    EXPECT_EQ(decode("Zg", lenient), "f");
    EXPECT_EQ(decode("Zg==", lenient), "f");
    // Even the lenient rules refuse a wrong amount of padding and a single leftover character.
    EXPECT_FALSE(decode("Zg=", lenient).has_value());
    EXPECT_FALSE(decode("Z", lenient).has_value());
}
