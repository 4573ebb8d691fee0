/*
 * Checks the UTF-8 text helpers: trimming of ASCII and Unicode spaces and byte order marks,
 * validation, lower-casing limited to Latin and Cyrillic, splitting into code points and back,
 * UTF-16 conversion, and repair of broken sequences with U+FFFD.
 */
#include <keln/text.hpp>

#include <gtest/gtest.h>

using namespace keln::text;

TEST(Text, TrimsWhiteSpaceAndByteOrderMarks)
{
    // Trimming removes byte order marks and Unicode spaces at both ends. Invalid 0xFF bytes at the
    // edges stop it, so the spaces between them stay.
    const std::pair<std::string, std::string> cases[] = {
        {"  a b \r\n", "a b"},
        {"\xEF\xBB\xBFvless://x\xEF\xBB\xBF", "vless://x"},
        {"\xC2\xA0\xE3\x80\x80Москва\t", "Москва"},
        {"", ""},
        {" \t ", ""},
        {"\xFF a \xFF", "\xFF a \xFF"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(trim(in), out) << in;
}

TEST(Text, ValidatesUtf8)
{
    EXPECT_TRUE(isValidUtf8("Привет, 🌍"));
    // Overlong forms, surrogates, code points above U+10FFFF, truncated sequences and lone
    // continuation bytes are all rejected.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "a\xFF"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
}

TEST(Text, LowerCasesLatinAndCyrillicOnly)
{
    // Latin-1 letters and Cyrillic outside the basic alphabet are lowered. Greek stays unchanged,
    // and so does the multiplication sign, which is not a letter.
    const std::pair<std::string, std::string> cases[] = {
        {"GERMANY", "germany"},
        {"ГЕРМАНИЯ Ёж", "германия ёж"},
        {"ЂЏ ÀÉÞ ×", "ђџ àéþ ×"},
        {"🇩🇪 DE-1", "🇩🇪 de-1"},
        {"ΑΒΓ", "ΑΒΓ"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(lowerLatinCyrillic(in), out) << in;
}

TEST(Text, SplitsIntoCodePointsAndBack)
{
    EXPECT_EQ(toCodePoints("Aж🇩"), std::u32string(U"Aж\U0001F1E9"));
    // An invalid byte becomes U+FFFD instead of stopping the split.
    EXPECT_EQ(toCodePoints("a\xFF" "b"), std::u32string(U"a\uFFFDb"));
    EXPECT_EQ(fromCodePoints(U"Aж\U0001F1E9"), "Aж🇩");
}

TEST(Text, ConvertsBetweenUtf8AndUtf16)
{
    const std::string s = "ключ 🔑";
    const auto wide = utf8ToUtf16(s);
    ASSERT_TRUE(wide);
    // Seven UTF-16 units: five for the four Cyrillic letters and the space, and two for the
    // emoji's surrogate pair.
    EXPECT_EQ(wide->size(), 7u);
    EXPECT_EQ(utf16ToUtf8(*wide), s);
    EXPECT_FALSE(utf8ToUtf16("\xE2\x82").has_value());
    // A lone high surrogate turns into the U+FFFD bytes rather than failing the conversion.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, RepairsIllFormedUtf8)
{
    // Each bad byte gets its own replacement character: a truncated three-byte sequence gives two,
    // and an overlong pair gives two.
    const struct { const char* in; const char* out; } cases[] = {
        {"PING", "PING"},
        {"ключ", "ключ"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF\n", "\xEF\xBF\xBD\xEF\xBF\xBD\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repairUtf8(c.in), c.out) << c.in;
}
