/*
 * Keeps every payment message as a compile-time string view in its own namespace, so each sentence
 * is written in one place.
 */
#pragma once
// The payment texts, byte for byte as the user sees them.
#include <string_view>

namespace keln::billing_messages {

inline constexpr std::string_view serviceUnavailable = "Сервис оплаты недоступен";
inline constexpr std::string_view planUnavailable = "Тариф временно недоступен";
inline constexpr std::string_view chainOrderClosed = "Заказ закрыт. Создайте новый.";
inline constexpr std::string_view cardOrderClosed = "Счёт закрыт. Создайте новый.";
inline constexpr std::string_view chainOpenFailed = "Не удалось открыть KELN Chain";
inline constexpr std::string_view cardOpenFailed = "Не удалось открыть страницу оплаты";
// Unlike the card texts, the chain's closed-order text adds that funds already credited to the VPN
// stay on the balance.
inline constexpr std::string_view chainClosedUnpaid
    = "Заказ закрыт. Средства, зачисленные в VPN, сохраняются на балансе.";
inline constexpr std::string_view cardUnderpaid = "Сумма платежа меньше счёта. Напишите в поддержку.";
inline constexpr std::string_view cardFailed = "Платёж не прошёл. Попробуйте ещё раз.";

} // namespace keln::billing_messages
