/*
 * Checks a reader that frames an HTTP/1.x reply from the bytes fed to it. Each table case runs
 * through two readers, one fed the whole text and one fed byte by byte, and both must reach the
 * same state and status, and the same body when complete. A 16-byte body cap makes the size limits
 * cheap to cross. Two further tests cover looking up repeated fields by name and the bound on how
 * many fields a head may hold.
 */
#include <stores/http_response_reader.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using keln::HttpResponseReader;
using State = HttpResponseReader::State;

namespace {

// Body limit for every reader here: 16 lets the "at the cap" case pass exactly, and each 17-byte
// case trips tooLarge.
constexpr std::size_t cap = 16;

// Expected result of one case; a status of 0 goes with the start lines the reader rejects before
// taking a status ("not http", "http 2 text", "status out of range").
struct Outcome {
    State state;
    int status = 0;
    std::string body;
};

// Feeds the response whole, then one byte at a time: the outcome must not
// depend on how the network cut it.
std::vector<HttpResponseReader> readEachWay(const std::string& response, bool closeAfter)
{
    // push_back takes a copy of the whole-fed reader, so each reader in the list keeps its own
    // state.
    std::vector<HttpResponseReader> readers;
    HttpResponseReader whole(cap);
    whole.feed(response);
    readers.push_back(whole);
    HttpResponseReader bytewise(cap);
    for (char c : response)
        bytewise.feed(std::string_view(&c, 1));
    readers.push_back(bytewise);
    // endOfStream goes to both readers only when the case needs the close, either to end a body
    // with no length or to expose a cut; cases with closeAfter false must settle on bytes alone.
    if (closeAfter) {
        for (auto& reader : readers)
            reader.endOfStream();
    }
    return readers;
}

} // namespace

TEST(HttpResponseReader, FramesTheBodyEveryWayAServerMay)
{
    // Worked examples: in "length" 5 bytes are declared, so EXTRA stays unread and the body is
    // "hello"; in "no body" a 204 ignores its Content-Length of 9; in "chunks" the sizes 3 and 2
    // give "abcde", skipping the extension and trailer; in "chunk over the cap" hex 11 is 17, one
    // past the cap.
    const struct {
        const char* name;
        std::string response;
        bool closeAfter;
        Outcome expected;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, {State::complete, 200, "hello"}},
        {"bare newlines", "HTTP/1.0 200 OK\ncontent-length: 2\n\nhi", false, {State::complete, 200, "hi"}},
        {"no reason", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, {State::complete, 200, ""}},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nhi", false,
         {State::complete, 200, "hi"}},
        {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3;x=y\r\nabc\r\n2 \r\nde\r\n0\r\nT: 1\r\n\r\n",
         false, {State::complete, 200, "abcde"}},
        {"until close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, {State::complete, 200, "all of it"}},
        {"no body", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, {State::complete, 204, ""}},
        {"interim first", "HTTP/1.1 100 Continue\r\nA: 1\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx",
         false, {State::complete, 404, "x"}},
        {"at the cap", "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n" + std::string(16, 'a'), false,
         {State::complete, 200, std::string(16, 'a')}},
        {"declared over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n", false, {State::tooLarge, 200, ""}},
        {"chunk over the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n", false,
         {State::tooLarge, 200, ""}},
        {"close over the cap", "HTTP/1.1 200 OK\r\n\r\n" + std::string(17, 'a'), false, {State::tooLarge, 200, ""}},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", true, {State::malformed, 200, ""}},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", true, {State::malformed, 200, ""}},
        {"head cut short", "HTTP/1.1 200 OK\r\nContent-Len", true, {State::malformed, 200, ""}},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, {State::malformed, 0, ""}},
        {"http 2 text", "HTTP/2 200\r\n\r\n", false, {State::malformed, 0, ""}},
        {"status out of range", "HTTP/1.1 999 What\r\n\r\n", false, {State::malformed, 0, ""}},
        {"folded field", "HTTP/1.1 200 OK\r\nA: 1\r\n 2\r\n\r\n", false, {State::malformed, 200, ""}},
        {"space before colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx", false, {State::malformed, 200, ""}},
        {"lengths disagree", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false,
         {State::malformed, 200, ""}},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, {State::malformed, 200, ""}},
        {"length and chunks", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", false,
         {State::malformed, 200, ""}},
        {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, {State::malformed, 200, ""}},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         {State::malformed, 200, ""}},
        {"chunk size overlong", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000000000000001\r\n", false,
         {State::malformed, 200, ""}},
        {"chunk without its end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false,
         {State::malformed, 200, ""}},
        {"protocol switch", "HTTP/1.1 101 Switching\r\n\r\n", false, {State::malformed, 101, ""}},
        {"endless head", "HTTP/1.1 200 OK\r\n" + std::string(HttpResponseReader::maxHeadBytes, 'a'), false,
         {State::malformed, 200, ""}},
    };
    for (const auto& c : cases) {
        for (const auto& reader : readEachWay(c.response, c.closeAfter)) {
            EXPECT_EQ(reader.state(), c.expected.state) << c.name;
            EXPECT_EQ(reader.status(), c.expected.status) << c.name;
            // Bodies are compared only for complete readers; for every other state the table's
            // empty body is not checked.
            if (c.expected.state == State::complete) {
                EXPECT_EQ(reader.body(), c.expected.body) << c.name;
            }
        }
    }
}

// Lookup ignores the case of the name and returns every occurrence in arrival order, with
// surrounding whitespace trimmed, such as the tab and trailing space around /b.
TEST(HttpResponseReader, KeepsRepeatedFieldsApart)
{
    HttpResponseReader reader(cap);
    reader.feed("HTTP/1.1 302 Found\r\nLocation: /a\r\nX: y\r\nlocation:\t/b \r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(reader.headRead());
    EXPECT_EQ(reader.values("LOCATION"), (std::vector<std::string>{"/a", "/b"}));
    // A field that was never sent gives an empty list, not an error.
    EXPECT_TRUE(reader.values("set-cookie").empty());
}

TEST(HttpResponseReader, BoundsTheNumberOfFields)
{
    std::string head = "HTTP/1.1 200 OK\r\n";
    // The loop runs from 0 through maxFields inclusive, so the head carries maxFields + 1 fields,
    // one past the bound.
    for (std::size_t i = 0; i <= HttpResponseReader::maxFields; ++i)
        head += "a: b\r\n";
    HttpResponseReader reader(cap);
    // feed returns the state it reached, so a single call shows the overflow.
    EXPECT_EQ(reader.feed(head + "\r\n"), State::malformed);
}
