/*
 * Decides at start-up what background work the catalogue needs: none when any loaded subscription
 * is the catalogue, otherwise one background existence check of the marker file under the data
 * directory.
 */
#include "stores/keln_catalog.hpp"

#include "core/app_paths.hpp"
#include "core/background_task.hpp"

#include <QFileInfo>

#include <algorithm>

namespace keln {

QFuture<void> KelnCatalog::adopt(const std::vector<SubscriptionSource>& sources)
{
    const bool hasCatalogue =
        std::any_of(sources.begin(), sources.end(), [](const SubscriptionSource& source) { return source.isKeln; });
    if (hasCatalogue)
        return QtFuture::makeReadyFuture();
    return runInBackground([] { (void)QFileInfo::exists(AppPaths::data(QString::fromLatin1(markerFile))); });
}

} // namespace keln
