/*
 * Builds an UpdateInfo from a parsed manifest. Each member is read leniently when absent, taking a
 * default, and strictly when present, so a value of the wrong type throws the "damaged" message.
 * The download fields are then checked in a fixed order, so the first rule broken decides the
 * message. The trusted site origin is the last gate for the installer address.
 */
#include "update/update_info.hpp"

#include "core/format_exception.hpp"
#include "core/json_member.hpp"
#include "core/json_number.hpp"
#include "update/update_messages.hpp"

#include <keln/text.hpp>

#include <QUrl>

#include <algorithm>

namespace keln {
namespace {

using Json = nlohmann::json;
namespace m = update_messages;

[[noreturn]] void refuse(std::string_view message)
{
    throw FormatException(std::string(message));
}

// An absent key gives the fallback; any present value that is not a string throws instead of being
// converted.
std::string textMember(const Json& manifest, const char* key, std::string fallback)
{
    const Json* value = presentMember(manifest, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_string())
        refuse(m::damaged);
    return value->get<std::string>();
}

// An absent number reads as 0, so a manifest without "build" can never count as newer than the
// running build.
std::int64_t integer(const Json& manifest, const char* key)
{
    const Json* value = presentMember(manifest, key);
    if (value == nullptr)
        return 0;
    if (!value->is_number())
        refuse(m::damaged);
    return saturatingInteger<std::int64_t>(*value);
}

bool isHexDigest(const std::string& digest)
{
    // Only lower case is accepted. fromJson trims and lower-cases first, so 64 upper-case hex
    // digits with surrounding spaces still pass.
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

UpdateInfo UpdateInfo::fromJson(const Json& manifest, const TrustedOrigin& site)
{
    if (!manifest.is_object())
        refuse(m::damaged);
    UpdateInfo info;
    info.version = textMember(manifest, "version", "?");
    info.build = integer(manifest, "build");
    info.url = textMember(manifest, "url", "");
    info.sha256 = text::asciiLower(text::trim(textMember(manifest, "sha256", "")));
    info.size = integer(manifest, "size");
    info.notes = textMember(manifest, "notes", "");
    info.published = textMember(manifest, "published", "");
    // "mandatory" is only type-checked; its value is not kept in UpdateInfo.
    if (const Json* mandatory = presentMember(manifest, "mandatory"); mandatory != nullptr && !mandatory->is_boolean())
        refuse(m::damaged);

    // The link is checked before the digest, so a manifest missing both reports the missing
    // installer link.
    if (info.url.empty())
        refuse(m::noInstaller);
    if (!isHexDigest(info.sha256))
        refuse(m::noSha256);
    // StrictMode makes a malformed address invalid instead of silently correcting it, and invalid
    // addresses get the https message.
    const QUrl url(QString::fromStdString(info.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        refuse(m::needHttps);
    if (!site.admitsWithSubdomains(url))
        refuse(m::foreignDomain);
    return info;
}

} // namespace keln
