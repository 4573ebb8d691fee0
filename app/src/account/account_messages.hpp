/*
 * Holds the account subsystem's fixed Russian texts as constexpr string views. Most are whole
 * sentences that are shown as they are. activeFor is a prefix that gets completed at run time, and
 * noDate is a single character.
 */
#pragma once
// The account subsystem's Russian texts, byte for byte as the user sees them.
#include <string_view>

namespace keln::account_messages {

inline constexpr std::string_view lifetimeAccess = "Бессрочный доступ";
inline constexpr std::string_view inactive = "Подписка не активна";
inline constexpr std::string_view endsToday = "Заканчивается сегодня";
// Ends in a space because statusLabel appends the day count straight after it.
inline constexpr std::string_view activeFor = "Активна ещё ";
// untilLabel returns this when the subscription has no paid-until date.
inline constexpr std::string_view noDate = "\u2014";
inline constexpr std::string_view secureSessionUnavailable
    = "Не удалось открыть защищённую сессию. Сторонние подписки доступны.";

// send throws this text when a failing reply carries no "error" string.
inline constexpr std::string_view serviceUnavailable = "Сервис временно недоступен";
inline constexpr std::string_view noConnection = "Нет связи с сервисом. Попробуйте ещё раз.";
inline constexpr std::string_view browserFailed = "Не удалось открыть браузер";
inline constexpr std::string_view signInAgain = "Войдите через KELN ID заново";
inline constexpr std::string_view revokePending
    = "Доступ в кабинете закрыт. Серверы завершат отзыв после восстановления связи.";

} // namespace keln::account_messages
