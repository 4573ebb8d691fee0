/*
 * Tests the JSON form of a SubscriptionSource record. toJson writes the members in a fixed order,
 * with updatedAt as null or an ISO timestamp with milliseconds, and fromJson reads the text back
 * into an equal record. Reading is lenient for updatedAt and isKeln, whose unreadable string
 * values come back empty or false. Reading is strict for the required members, which throw
 * FormatException when they are missing or of the wrong shape. An http URL throws
 * ConfigParseException instead.
 */
#include <core/format_exception.hpp>
#include <profiles/config_parse_exception.hpp>
#include <stores/subscription_source.hpp>

#include <gtest/gtest.h>

using keln::ConfigParseException;
using keln::FormatException;
using keln::SubscriptionSource;

TEST(SubscriptionSource, WritesMembersInTheirOrderWithNullForNoRefresh)
{
    SubscriptionSource source{"0123456789abcdef", "Провайдер", "https://provider.example/sub", {"Провайдер · DE-1"}, {},
                              false};
    EXPECT_EQ(source.toJson().dump(),
              R"({"id":"0123456789abcdef","name":"Провайдер","url":"https://provider.example/sub",)"
              R"("profileIds":["Провайдер · DE-1"],"updatedAt":null,"isKeln":false})");
    // The round trip through text must give an equal record, so a null updatedAt must read back as
    // empty.
    EXPECT_EQ(SubscriptionSource::fromJson(nlohmann::json::parse(source.toJson().dump())), source);

    source.updatedAt = QDateTime(QDate(2025, 3, 9), QTime(14, 5, 6, 789));
    source.isKeln = true;
    const auto json = source.toJson();
    // 789 milliseconds print as .789, and no time-zone suffix is written.
    EXPECT_EQ(json["updatedAt"], "2025-03-09T14:05:06.789");
    EXPECT_EQ(SubscriptionSource::fromJson(nlohmann::json::parse(json.dump())), source);
}

TEST(SubscriptionSource, ReadsLenientlyWhereTheRecordAllowsIt)
{
    const auto read = [](const char* text) { return SubscriptionSource::fromJson(nlohmann::json::parse(text)); };
    const auto plain = read(R"({"id":"a","name":"","url":"https://p.example/","profileIds":[]})");
    EXPECT_FALSE(plain.updatedAt);
    EXPECT_FALSE(plain.isKeln);
    // A string that is not a timestamp, and the string "true" for isKeln, both read as absent
    // rather than failing.
    EXPECT_FALSE(read(R"({"id":"a","name":"","url":"https://p.example/","profileIds":[],"updatedAt":"yesterday",)"
                      R"("isKeln":"true"})")
                     .updatedAt);
    // Only a JSON boolean counts here: the number 1 reads as false.
    EXPECT_FALSE(read(R"({"id":"a","name":"","url":"https://p.example/","profileIds":[],"isKeln":1})").isKeln);
    EXPECT_TRUE(read(R"({"id":"a","name":"","url":"https://p.example/","profileIds":[],"isKeln":true})").isKeln);
}

TEST(SubscriptionSource, RefusesRecordsOfTheWrongShape)
{
    // In order, these are: not an object, id missing, id empty, id not a string, name missing, url
    // null, profileIds missing, a non-string profile id, and an updatedAt that is a number rather
    // than a string.
    for (const char* text : {
             R"([])",
             R"({"name":"","url":"https://p.example/","profileIds":[]})",
             R"({"id":"","name":"","url":"https://p.example/","profileIds":[]})",
             R"({"id":7,"name":"","url":"https://p.example/","profileIds":[]})",
             R"({"id":"a","url":"https://p.example/","profileIds":[]})",
             R"({"id":"a","name":"","url":null,"profileIds":[]})",
             R"({"id":"a","name":"","url":"https://p.example/"})",
             R"({"id":"a","name":"","url":"https://p.example/","profileIds":["x",1]})",
             R"({"id":"a","name":"","url":"https://p.example/","profileIds":[],"updatedAt":5})",
         })
        EXPECT_THROW(SubscriptionSource::fromJson(nlohmann::json::parse(text)), FormatException) << text;
    // An otherwise well-formed record with an http URL fails with ConfigParseException rather than
    // FormatException.
    EXPECT_THROW(SubscriptionSource::fromJson(
                     nlohmann::json::parse(R"({"id":"a","name":"","url":"http://p.example/","profileIds":[]})")),
                 ConfigParseException);
}
