#include "shell/desktop_links.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/store_file.hpp"
#include "shell/instance_lock.hpp"
#include "shell/url_scheme_registration.hpp"

#include <keln/text.hpp>

#include <QCoreApplication>
#include <QFile>

namespace keln {
namespace {

const QString scheme = QStringLiteral("kelnvpn://");

QString trimmed(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view kept = text::trim(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

} // namespace

std::optional<QString> DesktopLinks::linkFrom(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const QString candidate = trimmed(argument);
        // An over-long argument is skipped, not truncated, and the search goes on with the next
        // one.
        if (candidate.size() > maxLinkLength)
            continue;
        if (candidate.startsWith(scheme, Qt::CaseInsensitive))
            return candidate;
    }
    return std::nullopt;
}

bool DesktopLinks::claim(const QStringList& arguments)
{
    const std::optional<QString> link = linkFrom(arguments);
    StoreFile::ensureDir(AppPaths::dataDir());
    const InstanceLock lock = InstanceLock::claim(AppPaths::data(QLatin1String(lockFileName)).toStdU16String());
    if (lock.outcome == InstanceLock::Outcome::failed)
        throw FileSystemError(lock.error);
    // Posted even by the instance that holds the lock, so a link given at its own start reaches it
    // through take like any other.
    if (link)
        _post(*link);
    return lock.outcome == InstanceLock::Outcome::acquired;
}

void DesktopLinks::registerScheme()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (!program.isEmpty())
        registerUrlScheme(program.toStdU16String());
}

void DesktopLinks::_post(const QString& link)
{
    StoreFile::ensureDir(AppPaths::dataDir());
    // A link not yet taken is overwritten by the newer one: the inbox holds a single link.
    StoreFile::replace(AppPaths::data(QLatin1String(inboxFileName)), link.toUtf8(), QStringLiteral(".part"));
}

std::optional<QString> DesktopLinks::take()
{
    const QString path = AppPaths::data(QLatin1String(inboxFileName));
    if (!QFile::exists(path))
        return std::nullopt;
    const std::optional<QByteArray> content = StoreFile::read(path);
    // Nothing is returned unless the file was both read and removed. The content then passes
    // through linkFrom again, so an over-long or non-link file yields nothing.
    if (!content || !QFile::remove(path))
        return std::nullopt;
    return linkFrom({QString::fromUtf8(*content)});
}

} // namespace keln
