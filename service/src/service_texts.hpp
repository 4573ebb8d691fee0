/*
 * Holds the fixed texts as string_view constants that live for the whole program, so callers can
 * pass them on without copying. Texts that end in a colon and a space, or in a word before a
 * number, are the start of a line that takes a detail appended after them.
 */
#pragma once
// Every text the service shows its clients or writes to its log, byte for byte.
#include <string_view>

namespace keln::service::texts {

inline constexpr std::string_view version = "3.1.4-soft.11";

inline constexpr std::string_view unknownCommand = "неизвестная команда";
inline constexpr std::string_view killSwitchArgument = "ожидалось on или off";
inline constexpr std::string_view noTunnelType = "не указан тип туннеля";
inline constexpr std::string_view badConfiguration = "некорректная конфигурация";
// Ends in ": " so the unrecognised type can follow directly.
inline constexpr std::string_view unknownTunnelType = "неизвестный тип туннеля: ";

inline constexpr std::string_view descriptorFailed = "не удалось построить дескриптор безопасности";
inline constexpr std::string_view createFailed = "не удалось создать файл конфигурации";
inline constexpr std::string_view writeFailed = "не удалось записать конфигурацию";

inline constexpr std::string_view noSingbox = "в пакете нет sing-box.exe";
inline constexpr std::string_view noXray = "в пакете нет xray.exe";
// Both start-failure texts end in ": " so that a reason can follow; the WireGuard one takes none.
inline constexpr std::string_view singboxStartFailed = "не удалось запустить sing-box: ";
inline constexpr std::string_view xrayStartFailed = "не удалось запустить xray: ";
inline constexpr std::string_view wireguardStartFailed = "не удалось запустить wireguard.exe";
// The three exit texts end just before a number, so the exit code is appended after them.
inline constexpr std::string_view singboxExited = "sing-box завершился с кодом ";
inline constexpr std::string_view xrayExited = "xray завершился с кодом ";
inline constexpr std::string_view wireguardExited = "wireguard.exe завершился с кодом ";

inline constexpr std::string_view senderRefused =
    "запрос отклонён: управлять службой может только приложение KELN VPN";

inline constexpr std::string_view documentWritesFiles =
    "недопустимая конфигурация: движку запрещено писать файлы и открывать интерфейс управления";
inline constexpr std::string_view documentListensOutside =
    "недопустимая конфигурация: входящие подключения разрешены только на локальном адресе";
inline constexpr std::string_view documentRunsScripts =
    "недопустимая конфигурация: скрипты PreUp, PostUp, PreDown и PostDown запрещены";

// The retry happens at the next STATUS because StatusReporter::statusReply is what calls the kill
// switch's evaluate.
inline constexpr std::string_view blockFailed = "kill switch: не удалось включить блокировку, повтор при следующем STATUS";
// ServiceCore::watchdogUnavailable logs this when the watchdog thread could not be started.
inline constexpr std::string_view watchdogUnavailable = "watchdog: не удалось запустить, служба работает без него";
inline constexpr std::string_view watchdogReleased = "watchdog: приложение не отвечает, блокировка снята";

} // namespace keln::service::texts
