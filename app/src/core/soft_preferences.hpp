#pragma once
// The look of the interface ("soft-ui.json"): theme and reduced motion. The
// root and the theme rebuild whenever it reports a change.
#include "core/write_queue.hpp"

#include <QFuture>
#include <QObject>

#include <optional>

namespace keln {

class SoftPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(ThemeMode theme READ theme NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    enum class ThemeMode { system, light, dark };
    Q_ENUM(ThemeMode)

    static constexpr const char* fileName = "soft-ui.json";

    explicit SoftPreferences(QObject* parent = nullptr);

    ThemeMode theme() const { return _theme; }
    bool reduceMotion() const { return _reduceMotion; }

    // Reads the file and reports a change; a missing or damaged file keeps the
    // defaults and reports nothing.
    void load();

    // Change, report at once, then save. The future fails when the file could
    // not be written.
    QFuture<void> setTheme(ThemeMode mode);
    QFuture<void> setReduceMotion(bool value);

    static QString themeName(ThemeMode mode);
    // The mode of that exact name, none for any other text.
    static std::optional<ThemeMode> themeNamed(const QString& name);

signals:
    void changed();

private:
    QFuture<void> save();

    ThemeMode _theme = ThemeMode::dark;
    bool _reduceMotion = false;
    WriteQueue _writes;
};

} // namespace keln
