// Any bytes a server may send, cut anywhere, read to the same outcome as when
// they arrive whole; the body never passes its cap, and nothing past a
// finished response changes it.
#include <stores/http_response_reader.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using keln::HttpResponseReader;

constexpr std::size_t cap = 64;

void expectSame(const HttpResponseReader& a, const HttpResponseReader& b)
{
    if (a.state() != b.state() || a.status() != b.status() || a.headRead() != b.headRead())
        std::abort();
    // What a refused response had read so far means nothing.
    if (a.state() == HttpResponseReader::State::complete && a.body() != b.body())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks where the network cuts the rest.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    HttpResponseReader whole(cap);
    whole.feed(bytes);
    HttpResponseReader pieces(cap);
    pieces.feed(bytes.substr(0, cut));
    pieces.feed(bytes.substr(cut));
    expectSame(whole, pieces);
    if (whole.body().size() > cap)
        std::abort();

    const auto settled = whole.state();
    if (settled != HttpResponseReader::State::head && settled != HttpResponseReader::State::body) {
        HttpResponseReader after = whole;
        after.feed("HTTP/1.1 200 OK\r\n\r\nmore");
        after.endOfStream();
        expectSame(whole, after);
    }
    whole.endOfStream();
    pieces.endOfStream();
    expectSame(whole, pieces);
    return 0;
}
