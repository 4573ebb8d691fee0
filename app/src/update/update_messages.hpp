/*
 * Holds the update check's user-facing texts as string_view constants. The parser and the service
 * compose them, some as prefixes followed by a detail.
 */
#pragma once
// The update check's Russian texts, byte for byte.
#include <string_view>

namespace keln::update_messages {

inline constexpr std::string_view damaged = "манифест повреждён";
inline constexpr std::string_view noInstaller = "В манифесте нет ссылки на установщик";
inline constexpr std::string_view noSha256 = "В манифесте нет корректного sha256";
inline constexpr std::string_view needHttps = "Ссылка на установщик должна быть https";
inline constexpr std::string_view foreignDomain = "Установщик размещён на чужом домене";
// Followed by the HTTP status; describe then prefixes downloadFailed, so a 404 shows
// downloadFailed + serverAnswered + "404".
inline constexpr std::string_view serverAnswered = "сервер ответил ";
inline constexpr std::string_view unreachable = "Сервер обновлений недоступен. Проверьте подключение к интернету.";
inline constexpr std::string_view downloadFailed = "Ошибка загрузки: ";
inline constexpr std::string_view updateFailed = "Ошибка обновления: ";
inline constexpr std::string_view checkFailed = "Не удалось проверить обновления: ";
// Also ends the fallback text that describe gives for timeouts and for any failure it does not
// recognise.
inline constexpr std::string_view timedOut = "превышено время ожидания";

} // namespace keln::update_messages
