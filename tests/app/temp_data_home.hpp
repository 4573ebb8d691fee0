#pragma once
// Points the user data folder at a fresh temporary folder for one test.
#include "core/app_paths.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace keln::testing {

class TempDataHome {
public:
    TempDataHome() : _previous(qgetenv("XDG_DATA_HOME")), _hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", _dir.path().toUtf8());
    }
    ~TempDataHome()
    {
        if (_hadPrevious)
            qputenv("XDG_DATA_HOME", _previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    QString root() const { return _dir.path(); }

    static void write(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(AppPaths::dataDir());
        QFile file(AppPaths::data(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    }
    static QByteArray read(const QString& name)
    {
        QFile file(AppPaths::data(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QTemporaryDir _dir;
    QByteArray _previous;
    bool _hadPrevious;
};

} // namespace keln::testing
