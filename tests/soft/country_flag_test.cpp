// Every country a location can name shows its own flag: one sample per band
// or element, in 26 × 18 units; codes without a drawing show the neutral
// placeholder, never another country's flag.
#include "soft/qml/country_flag.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

namespace keln {
namespace {

// Each flag unit is 10 pixels, so a flag is painted at 260 × 180 and sample points resolve to
// tenths of a unit.
constexpr int scale = 10;

// A point in flag units, 26 × 18, and the exact opaque colour expected there.
struct Sample {
    double x;
    double y;
    QRgb colour;
};

// A country code and the sample points its flag must match.
struct Case {
    const char* code;
    std::vector<Sample> samples;
};

// Colours that several flags share, plus the one expected wherever no drawing exists.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb placeholder = 0xFFC4CCC7;

// GB and UK use this one list, so both codes must paint the same flag.
const std::vector<Sample> britain = {
    {13, 9, 0xFFC8102E},   {13, 2, 0xFFC8102E},  {2, 9, 0xFFC8102E},  {10.6, 3, white},
    {7, 1.5, 0xFF012169},  {3, 2.077, 0xFFC8102E}, {4, 4.6, white},   {18, 16.5, 0xFF012169},
};

// Each row puts at least one sample in a distinct band or element. The last three rows check that
// the empty code, an unknown code and the lowercase "de" all give the placeholder, so codes are
// matched case-sensitively.
const Case cases[] = {
    {"US", {{20, 0.69, 0xFFB22234}, {20, 2.08, white}, {20, 17.3, 0xFFB22234}, {5.5, 1.9, 0xFF3C3B6E}, {1, 1, white},
            {10, 8.2, white}}},
    {"GB", britain},
    {"UK", britain},
    {"DE", {{13, 3, black}, {13, 9, 0xFFDD0000}, {13, 15, 0xFFFFCE00}}},
    {"FR", {{4, 9, 0xFF002654}, {13, 9, white}, {22, 9, 0xFFCE1126}}},
    {"NL", {{13, 3, 0xFFAE1C28}, {13, 9, white}, {13, 15, 0xFF21468B}}},
    {"IT", {{4, 9, 0xFF009246}, {13, 9, white}, {22, 9, 0xFFCE2B37}}},
    {"ES", {{13, 2, 0xFFAA151B}, {13, 9, 0xFFF1BF00}, {13, 16, 0xFFAA151B}}},
    {"AT", {{13, 3, 0xFFC8102E}, {13, 9, white}, {13, 15, 0xFFC8102E}}},
    {"PL", {{13, 4, white}, {13, 14, 0xFFDC143C}}},
    {"UA", {{13, 4, 0xFF0057B7}, {13, 14, 0xFFFFD700}}},
    {"CH", {{3, 3, 0xFFDA291C}, {13, 9, white}, {13, 4, white}, {8, 9, white}, {9, 5, 0xFFDA291C}}},
    {"SE", {{4, 3, 0xFF006AA7}, {9.75, 3, 0xFFFECC02}, {20, 9, 0xFFFECC02}, {20, 15, 0xFF006AA7}}},
    {"FI", {{4, 3, white}, {9.4, 3, 0xFF002F6C}, {20, 9, 0xFF002F6C}, {20, 15, white}}},
    {"NO", {{4, 3, 0xFFBA0C2F}, {7.6, 3, white}, {9.45, 3, 0xFF00205B}, {20, 9, 0xFF00205B}, {20, 7.2, white},
            {20, 15, 0xFFBA0C2F}}},
    {"DK", {{4, 3, 0xFFC8102E}, {9.8, 3, white}, {20, 9, white}, {20, 15, 0xFFC8102E}}},
    {"IE", {{4, 9, 0xFF169B62}, {13, 9, white}, {22, 9, 0xFFFF883E}}},
    {"JP", {{3, 3, white}, {13, 9, 0xFFBC002D}, {17.5, 9, 0xFFBC002D}}},
    {"SG", {{20, 4.5, 0xFFEF3340}, {13, 13.5, white}, {2.8, 4.5, white}, {8.7, 3.0, white}}},
    {"KR", {{2, 9, white}, {13, 6, 0xFFCD2E3A}, {13, 12, 0xFF0047A0}, {10.75, 9, 0xFFCD2E3A}, {15.25, 9, 0xFF0047A0},
            {6.4, 4.45, black}, {19.6, 4.45, black}, {6.4, 13.55, black}, {19.6, 13.55, black}}},
    {"HK", {{3, 3, 0xFFDE2910}, {13, 6.5, white}, {15.5, 8.2, white}}},
    {"IN", {{13, 3, 0xFFFF9933}, {3, 9, white}, {13, 15, 0xFF138808}, {13, 6.65, 0xFF000080}, {13, 7.6, white},
            {13, 9, 0xFF000080}}},
    {"KZ", {{22, 14, 0xFF00AFCA}, {14, 7.8, 0xFFFEC50C}, {1.85, 9, 0xFFFEC50C}}},
    {"TR", {{22, 3, 0xFFE30A17}, {5.3, 9, white}, {9.5, 9, 0xFFE30A17}, {14.5, 9, white}}},
    {"AE", {{3, 9, 0xFFFF0000}, {16, 3, 0xFF00732F}, {16, 9, white}, {16, 15, black}}},
    {"CA", {{3, 9, 0xFFD52B1E}, {23, 9, 0xFFD52B1E}, {13, 9, 0xFFD52B1E}, {10, 3, white}, {7, 15, white}}},
    {"BR", {{2, 2, 0xFF009C3B}, {7, 9, 0xFFFFDF00}, {13, 9, 0xFF002776}}},
    {"AU", {{6.5, 4.5, 0xFFC8102E}, {3.5, 1, 0xFF012169}, {6.5, 13.5, white}, {19.5, 14.9, white}, {19.5, 3, white},
            {16.3, 7.9, white}, {22.5, 7, white}, {20, 12, 0xFF012169}}},
    {"", {{2, 2, placeholder}, {13, 9, placeholder}, {24, 16, placeholder}}},
    {"ZZ", {{2, 2, placeholder}, {13, 9, placeholder}, {24, 16, placeholder}}},
    {"de", {{13, 3, placeholder}, {13, 15, placeholder}}},
};

// The image starts transparent, so any point the painter leaves untouched reads as 0 alpha and
// cannot match an expected opaque colour. The painter is scaled so paintCountryFlag draws in 26 ×
// 18 units.
QImage paint(const char* code)
{
    QImage image(26 * scale, 18 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    paintCountryFlag(painter, QString::fromLatin1(code));
    return image;
}

// Colours are compared as ARGB hex strings so a mismatch prints readable values, with the code and
// point attached.
TEST(CountryFlag, EachCodeShowsItsOwnBandsAndElements)
{
    for (const Case& c : cases) {
        const QImage image = paint(c.code);
        for (const Sample& s : c.samples) {
            // Scaling then truncating maps a sample such as x = 10.6 to pixel column 106.
            const QRgb got = image.pixel(int(s.x * scale), int(s.y * scale));
            EXPECT_EQ(QColor::fromRgba(got).name(QColor::HexArgb).toStdString(),
                      QColor::fromRgba(s.colour).name(QColor::HexArgb).toStdString())
                << c.code << " at " << s.x << ", " << s.y;
        }
    }
}

// These 28 codes must report a drawing, while the empty code and ZZ report none.
TEST(CountryFlag, EveryCountryOfTheLocationTableHasADrawing)
{
    for (const char* code : {"US", "GB", "UK", "DE", "FR", "NL", "IT", "ES", "AT", "PL", "UA", "CH", "SE", "FI", "NO",
                             "DK", "IE", "JP", "SG", "KR", "HK", "IN", "KZ", "TR", "AE", "CA", "BR", "AU"})
        EXPECT_TRUE(hasCountryFlag(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(hasCountryFlag(QString()));
    EXPECT_FALSE(hasCountryFlag(QStringLiteral("ZZ")));
}

// 28 images give 378 pairs, each compared pixel for pixel. ZZ is included so that no country's
// flag equals the placeholder.
TEST(CountryFlag, NoTwoCountriesLookAlike)
{
    // GB and UK are one country; every other pair must differ somewhere.
    const char* codes[] = {"US", "GB", "DE", "FR", "NL", "IT", "ES", "AT", "PL", "UA", "CH", "SE", "FI", "NO",
                           "DK", "IE", "JP", "SG", "KR", "HK", "IN", "KZ", "TR", "AE", "CA", "BR", "AU", "ZZ"};
    std::vector<QImage> images;
    for (const char* code : codes)
        images.push_back(paint(code));
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << codes[i] << " and " << codes[j];
    }
}

} // namespace
} // namespace keln
