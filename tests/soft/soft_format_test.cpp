/*
 * Checks the Russian formatting helpers: a byte size keeps its number and gets the Cyrillic unit,
 * and a rate shows one decimal in Мбит/с only when both flags are true, else a dash.
 */
#include "soft/soft_format.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

TEST(SoftFormat, BytesReadInRussian)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1.50 GB", "1.50 ГБ"}, {"512 B", "512 Б"},   {"3.2 TB", "3.2 ТБ"},
        {"700 MB", "700 МБ"},   {"12 KB", "12 КБ"},   {"0 B", "0 Б"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoftFormat::softBytes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SoftFormat, RateOnlyWhenConnectedAndMeasured)
{
    // 12.345 prints as 12.3, and a measured zero still prints as 0.0 rather than the dash.
    EXPECT_EQ(SoftFormat::rate(true, true, 12.345), QString::fromUtf8("12.3 Мбит/с"));
    EXPECT_EQ(SoftFormat::rate(true, true, 0), QString::fromUtf8("0.0 Мбит/с"));
    EXPECT_EQ(SoftFormat::rate(true, false, 12.3), QString::fromUtf8("—"));
    EXPECT_EQ(SoftFormat::rate(false, true, 12.3), QString::fromUtf8("—"));
}

} // namespace
} // namespace keln
