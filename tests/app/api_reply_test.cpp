// The maker's API replies are read as JSON, except that a huge balance keeps
// its digits.
#include <account/api_reply.hpp>

#include <gtest/gtest.h>

using namespace keln;
using Json = nlohmann::json;

// The same integer, which is too big for 64 bits, comes back as its digit string (sign kept) only
// under balanceUnits. Under other keys and inside arrays it becomes a float. A balanceUnits that
// fits stays an integer, and a fractional one stays a number.
TEST(ApiReply, AHugeBalanceKeepsItsDigitsAndOtherNumbersStayNumbers)
{
    const Json reply = parseApiReply(R"({"subscription":{"balanceUnits":184467440737095516160000,"daysLeft":2.5e3},)"
                                     R"("other":184467440737095516160000,"list":[{"balanceUnits":"7"},99999999999999999999999],)"
                                     R"("small":{"balanceUnits":1500},"signed":{"balanceUnits":-99999999999999999999999},)"
                                     R"("fraction":{"balanceUnits":1.5}})");
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["subscription"]["balanceUnits"], "184467440737095516160000");
    EXPECT_TRUE(reply["subscription"]["daysLeft"].is_number_float());
    EXPECT_TRUE(reply["other"].is_number_float());
    EXPECT_TRUE(reply["list"][1].is_number_float());
    EXPECT_EQ(reply["small"]["balanceUnits"], 1500);
    EXPECT_EQ(reply["signed"]["balanceUnits"], "-99999999999999999999999");
    EXPECT_EQ(reply["fraction"]["balanceUnits"], 1.5);
}

TEST(ApiReply, MalformedTextIsDiscarded)
{
    // Empty, truncated, trailing-garbage and trailing-comma texts each give a discarded value
    // instead of throwing. Well-formed text equals what plain Json::parse returns.
    for (const char* text : {"", "{", R"({"a":1} x)", R"({"balanceUnits":})", "[1,]"})
        EXPECT_TRUE(parseApiReply(text).is_discarded()) << text;
    EXPECT_EQ(parseApiReply(R"([1,{"a":null}])"), Json::parse(R"([1,{"a":null}])"));
}
