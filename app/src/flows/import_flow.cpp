/*
 * Takes a pasted or picked text through length and emptiness checks, imports it through AppState,
 * and turns every outcome into the sentence the user sees. Failures reach the caller as
 * ConfigParseException. The notice is produced only when at least one profile came back.
 */
#include "flows/import_flow.hpp"

#include "core/future_coroutine.hpp"
#include "core/qstring_view.hpp"
#include "state/app_state.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/wireguard_config.hpp"

#include <keln/text.hpp>

#include <QFile>
#include <QFileInfo>

namespace keln {
namespace {

constexpr std::string_view emptyInput = "Вставьте ссылку или выберите файл";
constexpr std::string_view nothingFound = "В источнике не найдено поддерживаемых профилей";
constexpr std::string_view importFailed = ImportFlow::failedSentence;
constexpr std::string_view clipboardEmpty = "Буфер обмена пуст";
constexpr std::string_view defaultName = "Моя подписка";

// Round-trips through UTF-8 because text::trim works on std::string_view bytes.
QString trimmed(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view kept = text::trim(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

QString noticeFor(const ProfileImportResult& result)
{
    QString notice = QStringLiteral("Добавлено профилей: ") + QString::number(result.profiles.size());
    // With 2 profiles and 1 skipped the notice reads "Добавлено профилей: 2. Пропущено: 1"; with
    // none skipped the second sentence is left off.
    if (result.skipped >= 1)
        notice += QStringLiteral(". Пропущено: ") + QString::number(result.skipped);
    return notice;
}

} // namespace

QString ImportFlow::emptyClipboard() { return toQString(clipboardEmpty); }

void ImportFlow::checkLength(const QString& text)
{
    // Counts QString UTF-16 units, while readFile counts raw bytes against the same limit.
    if (text.size() > maxTextLength)
        throw ConfigParseException(importFailed);
}

PickedConfig ImportFlow::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigParseException(importFailed);
    // One byte more than allowed tells a file that is too long.
    const QByteArray bytes = file.read(maxTextLength + 1);
    // A file of exactly 2,097,152 bytes passes; one of 2,097,153 reads that many bytes and is
    // refused, as is a read error.
    if (bytes.size() > maxTextLength || file.error() != QFileDevice::NoError)
        throw ConfigParseException(importFailed);
    return {QFileInfo(path).completeBaseName(), QString::fromUtf8(bytes)};
}

QFuture<QString> ImportFlow::run(AppState& state, QString text, QString name)
{
    checkLength(text);
    const QString body = trimmed(text);
    const QString given = trimmed(name);
    // Decided after trimming, so a text of only what trim removes counts as empty.
    if (body.isEmpty())
        throw ConfigParseException(emptyInput);
    // Checked on the trimmed body before importing, to choose below whether the parser's own
    // sentence survives.
    const bool wireguard = WireguardConfig::looksLikeFile(body.toStdString());
    // Decided before the co_await: GCC 12 mishandles a conditional's
    // temporary inside one.
    const QString importName = given.isEmpty() ? toQString(defaultName) : given;
    ProfileImportResult result;
    try {
        result = co_await awaitOn(state.importHubText(body, importName), &state);
    } catch (const AbandonedError&) {
        throw;
    } catch (const ConfigParseException&) {
        // Only the WireGuard parser's sentences are shown as they are.
        if (wireguard)
            throw;
        throw ConfigParseException(importFailed);
    } catch (const std::exception&) {
        throw ConfigParseException(importFailed);
    }
    // A successful import that yields no profiles is still a failure for the user.
    if (result.profiles.empty())
        throw ConfigParseException(nothingFound);
    co_return noticeFor(result);
}

} // namespace keln
