/*
 * Holds the fixed Russian texts the engine shows: a failure message for each connection stage, and
 * two prefix-suffix pairs joined around a proxy address.
 */
#pragma once
// The sentences the engine shows the user, byte for byte.
#include <string_view>

namespace keln::engine_messages {

// Shown when the tunnel runs but internet access is not confirmed.
inline constexpr std::string_view adoptedWithoutInternet = "Туннель запущен, но доступ в интернет не подтверждён";
inline constexpr std::string_view profileStartFailed = "Не удалось запустить профиль. Проверьте настройки подключения.";
inline constexpr std::string_view unresolved
    = "Не удалось разрешить имя VPN-сервера. Проверьте DNS или выберите другой профиль.";
// This text warns that changing SNI alone does not help when the TCP connection fails.
inline constexpr std::string_view tcpBlocked
    = "TCP-соединение с VPN-сервером не установлено. Возможны неполадки сети или недоступность сервера. Нужен "
      "другой доступный профиль; одна смена SNI этого не исправляет.";
inline constexpr std::string_view engineDidNotStart = "Движок туннеля не запустился.";
// WireGuard gets its own text pointing to UDP being closed, while the VLESS text points to the
// address, UUID and TLS settings.
inline constexpr std::string_view wireguardNoAnswer
    = "Туннель создан, но сервер не ответил. WireGuard работает по UDP, а он закрыт во многих рабочих и гостевых "
      "сетях — там нужна ссылка VLESS. Если сеть обычная, проверьте endpoint и ключи в конфигурации.";
inline constexpr std::string_view vlessNoAnswer
    = "Не удалось установить соединение. Проверьте адрес сервера, UUID и параметры TLS.";
// For a TCP connection that succeeded while the HTTPS check through the tunnel failed.
inline constexpr std::string_view noTraffic
    = "TCP-подключение удалось, но проверка HTTPS через VPN не прошла. Возможны ошибка профиля, фильтрация или "
      "сбой сервера. Причина пока не установлена.";
inline constexpr std::string_view noProfiles = "Нет профилей для подключения";

// Followed by the address and the rest.
inline constexpr std::string_view proxyLeftOffPrefix = "Системный прокси ";
// Explains that the system proxy stayed off because nothing answers at its address.
inline constexpr std::string_view proxyLeftOffSuffix
    = " остался выключенным: по этому адресу никто не отвечает. Включить его обратно означало бы оставить браузер "
      "без интернета. Запустите свой второй VPN-клиент — он включит его сам.";
// Pair for a proxy that is enabled but does not answer; it tells the user to turn it off in the
// Windows proxy settings.
inline constexpr std::string_view deadProxyPrefix = "В системе включён прокси ";
inline constexpr std::string_view deadProxySuffix
    = ", но он не отвечает. Пока он там, сайты открываться не будут — отключите его в параметрах прокси Windows.";

} // namespace keln::engine_messages
