/*
 * Groups the user-facing texts as string_view constants so that each throw site builds its
 * ConfigParseException from one of them. A Prefix or Suffix piece is concatenated with text taken
 * from the input, as the unsupported-protocol, transport and security errors show.
 */
#pragma once
// Every sentence the user sees from parsing profiles and building engine
// documents, byte for byte, in one place.
#include <string_view>

namespace keln::profile_messages {

// Thrown by TunnelProfile::parse when the text is blank after trimming.
inline constexpr std::string_view emptyConfiguration = "Пустая конфигурация";
inline constexpr std::string_view unsupportedProtocolPrefix = "Протокол ";
inline constexpr std::string_view unsupportedProtocolSuffix =
    " пока не поддерживается. Доступны WireGuard (.conf) и VLESS (vless://).";

// The WireGuard checks, thrown by WireguardConfig::parse in this order: private key, public key,
// endpoint, address.
inline constexpr std::string_view missingPrivateKey = "В секции [Interface] нет PrivateKey";
inline constexpr std::string_view malformedPrivateKey = "PrivateKey имеет неверный формат";
inline constexpr std::string_view missingPublicKey = "В секции [Peer] нет PublicKey";
inline constexpr std::string_view malformedPublicKey = "PublicKey имеет неверный формат";
inline constexpr std::string_view missingEndpoint = "В секции [Peer] нет Endpoint";
inline constexpr std::string_view missingAddress = "В секции [Interface] нет Address";

// The link checks, thrown by VlessConfig::parse; corruptLink covers every case where the URL, the
// UUID, the query or the fragment cannot be decoded.
inline constexpr std::string_view notVlessLink = "Ссылка должна начинаться с vless://";
inline constexpr std::string_view corruptLink = "Ссылка повреждена";
inline constexpr std::string_view missingUuid = "В ссылке нет UUID";
inline constexpr std::string_view malformedUuid = "UUID имеет неверный формат";
inline constexpr std::string_view missingServer = "В ссылке нет адреса сервера";
inline constexpr std::string_view invalidPort = "Некорректный порт";
inline constexpr std::string_view realityNeedsPublicKey = "Для Reality нужен публичный ключ (параметр pbk)";
// Followed by the value exactly as written in the link, not the lower-cased word that was
// compared.
inline constexpr std::string_view unknownTransportPrefix = "Неизвестный транспорт: ";
inline constexpr std::string_view unknownSecurityPrefix = "Неизвестный тип security: ";

inline constexpr std::string_view xhttpNeedsXray = "XHTTP доступен в Android Zizaz Izad (Xray)";

inline constexpr std::string_view cdnGetNeedsPacketUp = "CDN GET требует XHTTP packet-up с TLS.";
inline constexpr std::string_view legacyTransport = "Этот устаревший транспорт не поддерживается в Zizaz Izad.";
inline constexpr std::string_view unknownXhttpMode = "Неизвестный режим XHTTP";
inline constexpr std::string_view unsupportedXhttpExtra = "Неподдерживаемые параметры XHTTP extra.";
inline constexpr std::string_view upstreamNeedsVless = "Xray на Windows нужен только для VLESS.";
inline constexpr std::string_view fullXrayNeedsVless =
    "Zizaz Izad тестирует VLESS. Для WireGuard используйте прежнюю APK.";

// Saving a profile whose name and every numbered variant are taken.
inline constexpr std::string_view namesExhaustedPrefix = "Слишком много профилей с именем «";
inline constexpr std::string_view namesExhaustedSuffix = "». Удалите лишние и повторите.";

} // namespace keln::profile_messages
