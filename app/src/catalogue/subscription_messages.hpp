/*
 * The user-facing texts for adding, fetching and decoding a subscription. SubscriptionDecoder
 * throws fileTooLarge, notLinksOrBase64 and noSupportedProfiles.
 */
#pragma once
// What the user reads when adding, fetching or decoding a subscription.
#include <string_view>

namespace keln::subscription_messages {

inline constexpr std::string_view needHttps = "Для подписки нужна ссылка https:// от провайдера.";
inline constexpr std::string_view providerHttpPrefix = "Провайдер вернул HTTP ";
// The size named in this text and in fileTooLarge must follow SubscriptionDecoder::maxBytes.
inline constexpr std::string_view responseTooLarge = "Ответ подписки больше 2 МБ.";
inline constexpr std::string_view tooManyRedirects = "Слишком много перенаправлений подписки.";
inline constexpr std::string_view fetchFailed = "Не удалось загрузить подписку. Проверьте сеть и ссылку.";
inline constexpr std::string_view fileTooLarge = "Файл подписки больше 2 МБ.";
inline constexpr std::string_view notLinksOrBase64 = "Нужны VLESS-ссылки или подписка в Base64.";
inline constexpr std::string_view noSupportedProfiles = "В подписке нет поддерживаемых VLESS-профилей.";

} // namespace keln::subscription_messages
