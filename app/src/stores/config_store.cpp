/*
 * Keeps tunnel profiles as files in the configs folder and rebuilds every answer from the folder
 * itself. load scans the folder, keeps files ending in ".conf" or ".vless" whose content is valid
 * UTF-8 and parses, records each file's actual name, and sorts by name ignoring case. save picks a
 * stem (the profile's own file stem when overwriting, otherwise a slug numbered past stems taken
 * in any case), writes the file, and when overwriting deletes any same-stem file of the other
 * extension. upgradeBundledRoutes rewrites ".vless" files whose link the given tables mark as
 * retired.
 */
#include "stores/config_store.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/store_file.hpp"
#include "keln/text.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/profile_file_name.hpp"
#include "profiles/profile_messages.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <set>

namespace keln {
namespace {

// Only these two extensions mark profile files; profileStem matches them ignoring case, so
// "Home.VLESS" gives the stem "Home".
const char* const extensions[] = {".conf", ".vless"};

QString toQString(std::string_view s)
{
    // Built from pointer and explicit length, so the view need not end in a null byte.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The stem of a profile file, or nothing for other files.
std::optional<QString> profileStem(const QString& fileName)
{
    for (const char* extension : extensions) {
        const QString ext = QString::fromLatin1(extension);
        if (fileName.endsWith(ext, Qt::CaseInsensitive))
            return fileName.left(fileName.size() - ext.size());
    }
    return std::nullopt;
}

QFileInfoList filesIn(const QString& folder)
{
    // Hidden and system files are listed too, so they count as taken stems; directories are left
    // out.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

std::optional<std::string> readText(const QString& path)
{
    // A failed read and invalid UTF-8 both give nothing, so callers skip the file.
    const auto content = StoreFile::read(path);
    if (!content || !text::isValidUtf8(std::string_view(content->constData(), std::size_t(content->size()))))
        return std::nullopt;
    return content->toStdString();
}

std::string withoutFragment(std::string_view link)
{
    return std::string(text::trim(link.substr(0, link.find('#'))));
}

// The new link for a profile file, when its route is retired.
std::optional<std::string> upgradedLink(const VlessConfig& config, const RouteUpgradeTables& tables,
                                        const std::vector<VlessConfig>& current)
{
    // Explicit replacements are tried before the retired-address rule; both sides are compared
    // without fragments.
    const std::string link = withoutFragment(config.source);
    for (const auto& [from, to] : tables.replacements)
        if (withoutFragment(from) == link)
            return to;
    const bool retired = std::find(tables.retiredAddresses.begin(), tables.retiredAddresses.end(), config.address)
        != tables.retiredAddresses.end();
    // Only a retired address with exactly this port, ws transport and path qualifies; anything
    // else keeps its link.
    if (!retired || config.port != 26445 || config.transport != VlessTransport::ws
        || config.path != std::optional<std::string>("/keln-multi-ws-20261006/"))
        return std::nullopt;
    // The first current link with the same uuid on port 443 over xhttp wins, returned whole with
    // its fragment.
    for (const VlessConfig& candidate : current)
        if (candidate.uuid == config.uuid && candidate.port == 443 && candidate.transport == VlessTransport::xhttp)
            return candidate.source;
    return std::nullopt;
}

} // namespace

const RouteUpgradeTables& RouteUpgradeTables::builtIn()
{
    // Default-constructed, so all three tables are empty and upgradedLink returns nothing for
    // every profile.
    static const RouteUpgradeTables tables;
    return tables;
}

QString ConfigStore::folder()
{
    return AppPaths::data(QString::fromLatin1(folderName));
}

std::vector<TunnelProfile> ConfigStore::load()
{
    std::vector<TunnelProfile> profiles;
    // The folder is scanned anew on every call; files of other extensions or unreadable content
    // are skipped.
    for (const QFileInfo& file : filesIn(folder())) {
        const auto stem = profileStem(file.fileName());
        if (!stem)
            continue;
        const auto content = readText(file.filePath());
        if (!content)
            continue;
        try {
            // storedIn records the real file name, which save and remove later use to find this
            // file.
            profiles.push_back(
                TunnelProfile::parse(*content, stem->toStdString()).storedIn(file.fileName().toStdString()));
        } catch (const ConfigParseException&) {
            // A broken file must not hide the others.
        }
    }
    // stable_sort keeps the directory's name order among names equal without regard to case.
    std::stable_sort(profiles.begin(), profiles.end(), [](const TunnelProfile& a, const TunnelProfile& b) {
        return toQString(a.name()).toLower() < toQString(b.name()).toLower();
    });
    return profiles;
}

TunnelProfile ConfigStore::save(const TunnelProfile& profile, bool overwrite)
{
    const QString dir = folder();
    StoreFile::ensureDir(dir);
    const QString extension = toQString(fileExtension(profile.kind()));
    // Overwriting keeps the profile's own file; only a new name becomes a slug.
    const std::optional<QString> ownStem
        = overwrite && profile.fileName() ? profileStem(toQString(*profile.fileName())) : std::nullopt;
    // Example: overwriting a profile stored as "Home.conf" reuses "Home"; a new profile gets
    // profileSlug of its name.
    const std::string slug = ownStem ? ownStem->toStdString() : profileSlug(profile.name());

    // Names identify profiles, and Windows ignores case in file names: a stem
    // is taken by a file of either kind in any case.
    std::set<QString> taken;
    for (const QFileInfo& file : filesIn(dir))
        if (const auto stem = profileStem(file.fileName()))
            taken.insert(stem->toLower());
    std::string stem = slug;
    if (!overwrite) {
        // Skipped when overwriting, so an existing file with that stem is replaced rather than
        // renumbered.
        const auto free = uniqueProfileStem(slug, [&](const std::string& s) { return taken.count(toQString(s).toLower()) > 0; });
        if (!free)
            throw ConfigParseException(std::string(profile_messages::namesExhaustedPrefix) + slug
                                       + std::string(profile_messages::namesExhaustedSuffix));
        stem = *free;
    }
    // The extension follows the profile's current kind, so a kind change writes beside the old
    // file.
    const QString target = dir + QLatin1Char('/') + toQString(stem) + extension;
    StoreFile::replace(target, QByteArray::fromStdString(profile.source()), QStringLiteral(".update"));
    if (overwrite) {
        // The profile may have changed kind; its old file would be a second
        // profile of the same name.
        for (const QFileInfo& file : filesIn(dir)) {
            const auto other = profileStem(file.fileName());
            // Example: a profile once in "Home.conf" saved now as "Home.vless" removes
            // "Home.conf".
            if (other && other->compare(toQString(stem), Qt::CaseInsensitive) == 0 && file.filePath() != target)
                QFile::remove(file.filePath());
        }
    }
    // When slugging or numbering changed the stem, the returned profile carries the stem as its
    // name.
    const TunnelProfile stored = stem == profile.name() ? profile : profile.withName(stem);
    return stored.storedIn(stem + std::string(fileExtension(profile.kind())));
}

void ConfigStore::remove(const TunnelProfile& profile)
{
    // A profile that was never loaded or saved has no file here.
    if (!profile.fileName())
        return;
    // Built from the stored file name, not the profile's current name.
    const QString path = folder() + QLatin1Char('/') + toQString(*profile.fileName());
    // A file already gone is not an error; only a failed removal of an existing file throws.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw FileSystemError("cannot remove " + path.toStdString());
}

void ConfigStore::seedIfNeeded()
{
    // Only the marker's existence is checked; its content is never read.
    const QString marker = AppPaths::data(QString::fromLatin1(seededMarker));
    if (QFileInfo::exists(marker))
        return;
    // No profiles ship with this release, so there is nothing to copy.
    try {
        StoreFile::replace(marker,
                           QByteArray("Конфигурации из поставки разложены. Удалите файл, чтобы разложить их заново.\n"),
                           QStringLiteral(".update"));
    } catch (const FileSystemError&) {
        // The next start tries again.
    }
}

int ConfigStore::upgradeBundledRoutes(const RouteUpgradeTables& tables)
{
    const QString dir = folder();
    // No folder means nothing to upgrade.
    if (!QFileInfo(dir).isDir())
        return 0;
    std::vector<VlessConfig> current;
    // Current links are parsed once, outside the per-file try, so an exception here reaches the
    // caller.
    for (const std::string& link : tables.currentLinks)
        current.push_back(VlessConfig::parse(link));

    int rewritten = 0;
    for (const QFileInfo& file : filesIn(dir)) {
        // Matched with case, unlike profileStem, so "x.VLESS" is left as it is.
        if (!file.fileName().endsWith(QStringLiteral(".vless")))
            continue;
        try {
            const auto content = readText(file.filePath());
            if (!content)
                continue;
            const TunnelProfile profile = TunnelProfile::parse(*content);
            if (!profile.vless())
                continue;
            const auto link = upgradedLink(*profile.vless(), tables, current);
            if (!link)
                continue;
            // The file keeps its name and gets the bare new link as its whole content.
            StoreFile::replace(file.filePath(), QByteArray::fromStdString(*link), QStringLiteral(".update"));
            ++rewritten;
        } catch (const ConfigParseException&) {
        } catch (const FileSystemError&) {
        }
    }
    return rewritten;
}

} // namespace keln
