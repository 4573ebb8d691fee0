/*
 * Checks how VpnLocation::fromProfile turns a profile's display name into a country code, country,
 * city and title, and how LocationName::replaced rewrites old wording in names. Every row parses
 * the same vlessLink with a different given name, so only the name varies. Passing true to
 * fromProfile marks a catalogue profile, which is named from the link fragment instead of the
 * stored name.
 */
#include "vless_sample.hpp"

#include <catalogue/location_name.hpp>
#include <catalogue/vpn_location.hpp>

#include <gtest/gtest.h>

using keln::LocationName;
using keln::TunnelProfile;
using keln::VpnLocation;

TEST(VpnLocation, DerivesCountryCityAndTitleFromTheName)
{
    // A code is found from two letters in any case, a Russian or English country name, or escaped
    // bytes mapped to DE; parts split at "-", "_", ".", "," or " - ", and the part after the
    // country is the city unless it is digits, hex or two letters like NY. "germany frankfurt",
    // joined only by a space, is not split, and Резерв is rewritten before anything is derived.
    const struct {
        const char* name;
        const char* code;
        const char* country;
        const char* city;
        const char* title;
    } cases[] = {
        {"DE-Frankfurt", "DE", "Германия", "Frankfurt", "Германия, Frankfurt"},
        {"Нидерланды_Амстердам_01", "NL", "Нидерланды", "Амстердам", "Нидерланды, Амстердам"},
        {"US-01", "US", "США", "", "США"},
        {"US-NY", "US", "США", "", "США"},
        {"de-0x1F", "DE", "Германия", "", "Германия"},
        {"uk.London", "UK", "Великобритания", "London", "Великобритания, London"},
        {"United Kingdom, London", "GB", "Великобритания", "London", "Великобритания, London"},
        {"ГЕРМАНИЯ-Берлин", "DE", "Германия", "Берлин", "Германия, Берлин"},
        {"South Korea_Seoul", "KR", "Южная Корея", "Seoul", "Южная Корея, Seoul"},
        {"Wi-Fi, Germany", "DE", "Германия", "", "Германия"},
        {"Wi-Fi-Turkiye-Istanbul", "TR", "Турция", "Istanbul", "Турция, Istanbul"},
        {"Обход БС - Германия", "DE", "Германия", "", "Германия"},
        {"LTE · Обход БС.Оаэ.Dubai", "AE", "ОАЭ", "Dubai", "ОАЭ, Dubai"},
        {"germany frankfurt", "", "germany frankfurt", "", "germany frankfurt"},
        {"Office", "", "Office", "", "Office"},
        {"Резерв", "", "HTTPS · №2", "", "HTTPS · №2"},
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt", "DE", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt", "",
         "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt"},
        // Two indicators that name no country of the table give no code.
        {"\xF0\x9F\x87\xBD\xF0\x9F\x87\xBD Nowhere", "", "\xF0\x9F\x87\xBD\xF0\x9F\x87\xBD Nowhere", "",
         "\xF0\x9F\x87\xBD\xF0\x9F\x87\xBD Nowhere"},
    };
    for (const auto& c : cases) {
        // With one argument fromProfile leaves latency unset and the location unmanaged, as the
        // last two checks in the loop show.
        const auto location = VpnLocation::fromProfile(TunnelProfile::parse(vlessLink("a.example"), c.name));
        EXPECT_EQ(location.countryCode, c.code) << c.name;
        EXPECT_EQ(location.country, c.country) << c.name;
        EXPECT_EQ(location.city, c.city) << c.name;
        EXPECT_EQ(location.title(), c.title) << c.name;
        EXPECT_FALSE(location.latencyMs) << c.name;
        EXPECT_FALSE(location.managedByKeln) << c.name;
    }
}

TEST(VpnLocation, CatalogueProfilesAreNamedByTheirLinkFragment)
{
    const auto profile = TunnelProfile::parse(
        vlessLink("a.example", 443, "type=tcp", "%F0%9F%87%B3%F0%9F%87%B1%20Amsterdam"), "Stored file name");
    const auto location = VpnLocation::fromProfile(profile, true);
    EXPECT_TRUE(location.managedByKeln);
    EXPECT_EQ(location.countryCode, "NL");
    EXPECT_EQ(location.country, "\xF0\x9F\x87\xB3\xF0\x9F\x87\xB1 Amsterdam");

    // Without a fragment the country stays empty and title falls back to the stored name.
    const auto unnamed = VpnLocation::fromProfile(TunnelProfile::parse(vlessLink("a.example"), "Stored"), true);
    EXPECT_EQ(unnamed.country, "");
    EXPECT_EQ(unnamed.title(), "Stored");
}

TEST(LocationName, ReplacesEachRetiredWordingOnceInOrder)
{
    // The middle row keeps its second Резерв, so each wording is rewritten at its first occurrence
    // only; with 3 as the second argument the same word comes back unchanged.
    EXPECT_EQ(LocationName::replaced("LTE · Обход БС, Обход БС"), "Запасной · HTTPS, Запасной");
    EXPECT_EQ(LocationName::replaced("Обход белых списков Резерв Резерв"), "Запасной вход HTTPS · №2 Резерв");
    EXPECT_EQ(LocationName::replaced("Резерв", 3), "Резерв");
}
