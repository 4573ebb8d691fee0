/*
 * Checks that adopting subscription sources at start leaves the data directory alone. With no
 * sources, with a user source, and with a user source beside a catalogue one marked isKeln, only
 * the planted marker file remains, and its content is unchanged.
 */
#include "temp_data_home.hpp"

#include <stores/keln_catalog.hpp>

#include <QDir>

#include <gtest/gtest.h>

using keln::KelnCatalog;
using keln::SubscriptionSource;
using keln::testing::TempDataHome;

TEST(KelnCatalog, AdoptingAtStartWritesNothing)
{
    TempDataHome home;
    TempDataHome::write(KelnCatalog::markerFile, "marker");
    const SubscriptionSource user{"a", "A", "https://a.example/", {}, {}, false};
    SubscriptionSource catalogue = user;
    catalogue.isKeln = true;
    for (const auto& sources : {std::vector<SubscriptionSource>{}, {user}, {user, catalogue}}) {
        // Waiting on the returned future lets any writes adopt might make finish before the
        // directory is listed.
        KelnCatalog::adopt(sources).waitForFinished();
        EXPECT_EQ(QDir(keln::AppPaths::dataDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{KelnCatalog::markerFile});
        EXPECT_EQ(TempDataHome::read(KelnCatalog::markerFile), "marker");
    }
}
