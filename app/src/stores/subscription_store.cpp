/*
 * Front for subscriptions: builds records from typed addresses, fetches, decodes, computes route
 * keys, and loads or saves the list file. refresh chains a fetch into SubscriptionRefresh::apply
 * on a worker thread. Loading drops a broken file or record and keeps the rest, while saving
 * serialises the whole list and queues the file replacement on one process-wide WriteQueue so
 * writes land in the order they were made.
 */
#include "stores/subscription_store.hpp"

#include "catalogue/subscription_decoder.hpp"
#include "core/app_paths.hpp"
#include "core/background_task.hpp"
#include "core/format_exception.hpp"
#include "core/store_file.hpp"
#include "core/write_queue.hpp"
#include "documents/xray_config.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/profile_messages.hpp"
#include "stores/subscription_address.hpp"
#include "stores/subscription_fetch.hpp"

#include <keln/text.hpp>

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace keln {
namespace {

QString listPath()
{
    return AppPaths::data(QString::fromLatin1(SubscriptionStore::fileName));
}

// One chain for every subscription list write of the process.
WriteQueue& listWrites()
{
    // A function-local static, created on first use; C++ makes that first initialisation
    // thread-safe.
    static WriteQueue queue;
    return queue;
}

std::vector<SubscriptionSource> readList()
{
    // A missing or unreadable file gives an empty list.
    const auto bytes = StoreFile::read(listPath());
    if (!bytes)
        return {};
    // Parsing without exceptions turns a damaged file into a discarded value, which the next line
    // treats as an empty list.
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (json.is_discarded() || !json.is_array())
        return {};
    std::vector<SubscriptionSource> list;
    for (const auto& element : json) {
        if (!element.is_object())
            continue;
        // A record of the wrong shape or with a refused address is dropped; the others stay.
        try {
            list.push_back(SubscriptionSource::fromJson(element));
        } catch (const FormatException&) {
        } catch (const ConfigParseException&) {
        }
    }
    return list;
}

} // namespace

QUrl SubscriptionStore::checkedUrl(std::string_view text)
{
    return SubscriptionAddress::checked(text);
}

SubscriptionSource SubscriptionStore::source(std::string_view url, std::string_view name)
{
    const QUrl checked = checkedUrl(url);
    SubscriptionSource source;
    source.id = SubscriptionAddress::id(checked);
    source.url = SubscriptionAddress::normalised(checked);
    const auto typed = text::trim(name);
    // A blank or all-space name falls back to the address's host.
    source.name = typed.empty() ? checked.host().toStdString() : std::string(typed);
    return source;
}

QFuture<std::string> SubscriptionStore::fetch(std::string_view url)
{
    return SubscriptionFetch::start(url, SubscriptionFetch::defaultOptions());
}

ProfileImportResult SubscriptionStore::decode(std::string_view text)
{
    return SubscriptionDecoder::decode(text);
}

QFuture<ProfileImportResult> SubscriptionStore::decodeInBackground(std::string text)
{
    return runInBackground([text = std::move(text)] { return SubscriptionDecoder::decode(text); });
}

std::string SubscriptionStore::routeKey(const TunnelProfile& profile)
{
    if (!profile.vless())
        throw ConfigParseException(profile_messages::fullXrayNeedsVless);
    // nlohmann::json keeps object members sorted by name.
    const nlohmann::json sorted = XrayConfig::_proxyOutbound(*profile.vless());
    const std::string compact = sorted.dump();
    return QCryptographicHash::hash(QByteArrayView(compact.data(), qsizetype(compact.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

QFuture<SubscriptionRefreshResult> SubscriptionStore::refresh(const SubscriptionSource& source,
                                                              const Fetcher& fetcher)
{
    QFuture<std::string> body;
    // A fetcher that throws at once becomes a failed future, the same as a fetch that fails later.
    try {
        body = fetcher(source.url);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<SubscriptionRefreshResult>(std::current_exception());
    }
    // The continuation runs apply on a pool thread; a failed fetch skips it and passes its
    // exception on to the returned future.
    return body.then(QtFuture::Launch::Async,
                     [source](const std::string& text) { return SubscriptionRefresh::apply(source, text); });
}

QFuture<std::vector<SubscriptionSource>> SubscriptionStore::load()
{
    return runInBackground([] {
        // Any std::exception becomes an empty list, so the returned future never ends in an
        // exception of that kind.
        try {
            return readList();
        } catch (const std::exception&) {
            return std::vector<SubscriptionSource>{};
        }
    });
}

QFuture<void> SubscriptionStore::save(const std::vector<SubscriptionSource>& list)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const auto& source : list)
        json.push_back(source.toJson());
    // The replace handler writes invalid UTF-8 in a string as U+FFFD instead of throwing.
    const QByteArray bytes = QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    const QString path = listPath();
    // The task takes copies of path and bytes, so it does not depend on the caller's list after
    // save returns.
    return listWrites().enqueue([path, bytes] { StoreFile::replace(path, bytes, QStringLiteral(".update")); });
}

} // namespace keln
