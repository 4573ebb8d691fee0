#pragma once
// The import sheet's path from a text to the sentence the user sees; the
// sheet and `kelnvpn-ctl import` both take it.
#include <QFuture>
#include <QString>

#include <string_view>

namespace keln {

class AppState;

// What the file picker hands over.
struct PickedConfig {
    QString name;
    QString text;
};

class ImportFlow {
public:
    // A longer text is refused whole: a cut link could still parse into a
    // wrong profile.
    static constexpr qsizetype maxTextLength = 2'097'152;
    // Every failure without a sentence of its own, and a text over the limit.
    static constexpr std::string_view failedSentence
        = "Не удалось импортировать. Проверьте ссылку, формат и доступ к сети.";

    // The file's text as UTF-8 and its name without the extension. Throws
    // ConfigParseException with the import error when it cannot be read or
    // holds more than `maxTextLength` bytes.
    static PickedConfig readFile(const QString& path);

    // Imports through the application state. The result is the notice
    // ("Добавлено профилей: 2. Пропущено: 1"); a failure is a
    // ConfigParseException with the sentence to show.
    static QFuture<QString> run(AppState& state, QString text, QString name);

    // Throws the import error for a text over the limit.
    static void checkLength(const QString& text);

    static QString emptyClipboard();
};

} // namespace keln
