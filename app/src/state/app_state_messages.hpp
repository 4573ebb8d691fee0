#pragma once
// The sentences the application state shows the user, byte for byte.
#include <string_view>

namespace keln {

inline constexpr std::string_view sourceRemoved = "Подписка удалена.";
inline constexpr std::string_view sourceChanged = "Источник подписки изменён.";
// Between the two: the number of failed sources.
inline constexpr std::string_view refreshFailuresPrefix = "Не удалось обновить ";
inline constexpr std::string_view refreshFailuresSuffix = " подписок. Сохранён прежний список.";
inline constexpr std::string_view manualRefreshFailed = "Не удалось обновить подписку. Прежние профили сохранены.";
// An operation started from a screen ended in an error that has no sentence
// of its own.
inline constexpr std::string_view genericFailure = "Не удалось выполнить действие. Попробуйте ещё раз.";

} // namespace keln
