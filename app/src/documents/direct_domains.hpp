#pragma once
// Russian destinations that leave outside the tunnel.
#include <array>
#include <string_view>

namespace keln::direct_domains {

// Domain suffixes of major Russian services and their content networks.
inline constexpr std::array<std::string_view, 34> singboxSuffixes = {
    // search portal
    "yandex.ru", "ya.ru", "yandex.net", "yastatic.net", "yandex.com",
    // social network
    "vk.com", "vk.ru", "vkontakte.ru", "userapi.com", "vk-cdn.net", "vkuser.net",
    // mail portal and its social network
    "mail.ru", "imgsmail.ru", "ok.ru", "mycdn.me",
    // banks
    "sberbank.ru", "sber.ru", "tinkoff.ru", "tbank.ru", "vtb.ru", "alfabank.ru",
    // state services
    "gosuslugi.ru",
    // marketplaces and classifieds
    "ozon.ru", "ozone.ru", "wildberries.ru", "wbbasket.ru", "avito.ru", "avito.st",
    // video
    "rutube.ru", "ivi.ru",
    // mobile operators
    "mts.ru", "megafon.ru", "beeline.ru", "tele2.ru",
};

// Xray "domain:" entries: the three Russian country-code domains, then a
// social network and a search portal.
inline constexpr std::array<std::string_view, 7> xrayDomains = {
    "domain:ru", "domain:su", "domain:xn--p1ai",
    "domain:vk.com", "domain:userapi.com", "domain:yandex.net", "domain:yastatic.net",
};

} // namespace keln::direct_domains
