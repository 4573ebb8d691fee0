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

// The variable that names the parent of the user data folder.
#ifdef Q_OS_WIN
inline constexpr const char* userDataVariable = "APPDATA";
#else
inline constexpr const char* userDataVariable = "XDG_DATA_HOME";
#endif

class TempDataHome {
public:
    TempDataHome() : _previous(qgetenv(userDataVariable)), _hadPrevious(qEnvironmentVariableIsSet(userDataVariable))
    {
        qputenv(userDataVariable, _dir.path().toUtf8());
    }
    ~TempDataHome()
    {
        if (_hadPrevious)
            qputenv(userDataVariable, _previous);
        else
            qunsetenv(userDataVariable);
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
