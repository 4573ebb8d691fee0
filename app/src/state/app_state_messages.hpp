#pragma once
// The sentences the application state shows the user, byte for byte.
#include <string_view>

namespace keln {

inline constexpr std::string_view sourceRemoved = "Подписка удалена.";
inline constexpr std::string_view sourceChanged = "Источник подписки изменён.";
// Around the number of failed sources and its noun ("1 подписку", "5 подписок").
inline constexpr std::string_view refreshFailuresPrefix = "Не удалось обновить ";
inline constexpr std::string_view subscriptionOne = "подписку";
inline constexpr std::string_view subscriptionFew = "подписки";
inline constexpr std::string_view subscriptionMany = "подписок";
inline constexpr std::string_view refreshFailuresSuffix = ". Сохранён прежний список.";
inline constexpr std::string_view manualRefreshFailed = "Не удалось обновить подписку. Прежние профили сохранены.";
// An operation started from a screen ended in an error that has no sentence
// of its own.
inline constexpr std::string_view genericFailure = "Не удалось выполнить действие. Попробуйте ещё раз.";

} // namespace keln
