#pragma once
// What the user reads when the service cannot be reached or answers oddly.

namespace keln::service_messages {

inline constexpr const char* notRunning =
    "Служба KELN VPN не запущена. Переустановите приложение или запустите службу «KELN VPN Service».";
inline constexpr const char* notResponding = "Служба KELN VPN не отвечает";
inline constexpr const char* busy = "Не удалось подключиться к службе";
inline constexpr const char* sendFailed = "Обрыв связи со службой при отправке";
inline constexpr const char* corruptReply = "Служба вернула повреждённый ответ";
inline constexpr const char* unexpectedReplyPrefix = "Неожиданный ответ службы: ";

} // namespace keln::service_messages
