/*
 * Parses one HTTP/1.x response incrementally: the caller hands bytes to feed as they arrive and
 * calls endOfStream when the connection closes, reading the returned State each time. The head is
 * split into lines and stored as lowercase-named fields, interim 1xx heads are discarded, and the
 * blank line that ends the head chooses a framing: none for 204 and 304, chunked, Content-Length,
 * or read-until-close. Body bytes accumulate up to the limit given to the constructor. Any
 * violation goes through refuse to malformed or tooLarge, which, like complete, is final: later
 * feeds change nothing.
 */
#include "stores/http_response_reader.hpp"

#include <algorithm>
#include <cctype>

namespace keln {
namespace {

constexpr std::size_t maxChunkDigits = 15; // below 2^60, so the sum below cannot wrap

bool isTokenChar(char c)
{
    // Field-name characters: letters, digits and the punctuation listed here; anything else,
    // spaces included, rejects the field.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isSpace(char c)
{
    // Only space and tab count, so a CR left inside a value survives trimming and is caught by
    // acceptField.
    return c == ' ' || c == '\t';
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool parseDecimal(std::string_view text, unsigned long long& value)
{
    // At most 18 digits, so the value stays below 10^18 and cannot overflow; signs and spaces fail
    // in the loop.
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Non-hex bytes give -1, which ends the digit run in readChunked.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

HttpResponseReader::HttpResponseReader(std::size_t maxBodyBytes)
    : _maxBody(maxBodyBytes)
{
}

HttpResponseReader::State HttpResponseReader::feed(std::string_view bytes)
{
    // Once complete, malformed or tooLarge, further bytes are ignored.
    if (_state != State::head && _state != State::body)
        return _state;
    _pending.append(bytes);
    // Head and body run in one call, so body bytes arriving with the blank line are read at once.
    if (_state == State::head)
        readHead();
    if (_state == State::body)
        readBody();
    return _state;
}

HttpResponseReader::State HttpResponseReader::endOfStream()
{
    // Only a read-until-close body may end with the connection; closing during the head or a
    // length or chunked body is malformed.
    if (_state == State::body && _framing == Framing::close)
        _state = State::complete;
    else if (_state == State::head || _state == State::body)
        refuse(State::malformed);
    return _state;
}

std::vector<std::string> HttpResponseReader::values(std::string_view name) const
{
    // Fields are stored lowercase, so lookup ignores case; duplicates all come back in arrival
    // order.
    const std::string wanted = lowerCase(name);
    std::vector<std::string> found;
    for (const auto& [fieldName, value] : _fields) {
        if (fieldName == wanted)
            found.push_back(value);
    }
    return found;
}

bool HttpResponseReader::takeLine(std::string& line)
{
    const auto end = _pending.find('\n');
    // Without a newline yet, a partial line that would push the head past maxHeadBytes is refused
    // now instead of buffered further.
    if (end == std::string::npos) {
        if (_headBytes + _pending.size() > maxHeadBytes)
            refuse(State::malformed);
        return false;
    }
    line.assign(_pending, 0, end);
    // Bare LF line endings are accepted as well as CRLF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    _pending.erase(0, end + 1);
    _headBytes += end + 1;
    if (_headBytes > maxHeadBytes) {
        refuse(State::malformed);
        return false;
    }
    return true;
}

void HttpResponseReader::readHead()
{
    std::string line;
    while (_state == State::head && takeLine(line)) {
        // A zero status means the status line is still due; it is zeroed again after each interim
        // head.
        if (_status == 0) {
            if (!acceptStatusLine(line))
                refuse(State::malformed);
            continue;
        }
        if (!line.empty()) {
            if (!acceptField(line))
                refuse(State::malformed);
            continue;
        }
        if (_status / 100 == 1) {
            // An interim answer ("100 Continue"); the real one follows. A
            // protocol switch was never asked for.
            if (_status == 101) {
                refuse(State::malformed);
                return;
            }
            // _headBytes is not reset, so all interim heads and the real one share one
            // maxHeadBytes budget.
            _status = 0;
            _fields.clear();
            continue;
        }
        _headRead = true;
        _state = State::body;
        // chooseFraming may already have refused with tooLarge; the state check keeps that from
        // becoming malformed.
        if (!chooseFraming() && _state == State::body)
            refuse(State::malformed);
    }
}

bool HttpResponseReader::acceptStatusLine(const std::string& line)
{
    // "HTTP/1.x NNN reason", the reason optional.
    constexpr std::string_view prefix = "HTTP/1.";
    // Example: "HTTP/1.1 200 OK" passes with digits at 9..11 and a space at 12; "HTTP/1.1 200" of
    // exactly 12 bytes passes too.
    if (line.size() < 12 || line.compare(0, prefix.size(), prefix) != 0 || !std::isdigit(static_cast<unsigned char>(line[7]))
        || line[8] != ' ' || (line.size() > 12 && line[12] != ' '))
        return false;
    unsigned long long status = 0;
    if (!parseDecimal(std::string_view(line).substr(9, 3), status) || status < 100 || status > 599)
        return false;
    _status = int(status);
    return true;
}

bool HttpResponseReader::acceptField(const std::string& line)
{
    // readHead passes only non-empty lines here, so front() is valid; the field count is capped by
    // maxFields.
    if (_fields.size() >= maxFields || isSpace(line.front())) // folded lines are obsolete and ambiguous
        return false;
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string_view name(line.data(), colon);
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
        return false;
    // takeLine already stripped a trailing CR, so a CR found here was inside the line.
    const std::string_view value = trimmed(std::string_view(line).substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\0' || c == '\r'; }))
        return false;
    _fields.emplace_back(lowerCase(name), std::string(value));
    return true;
}

bool HttpResponseReader::chooseFraming()
{
    // These statuses carry no body whatever the headers say.
    if (_status == 204 || _status == 304) {
        _framing = Framing::none;
        return true;
    }
    const auto encodings = values("transfer-encoding");
    const auto lengths = values("content-length");
    if (!encodings.empty()) {
        // Both framings at once is how responses get smuggled; only plain chunks are read.
        if (!lengths.empty() || encodings.size() != 1 || lowerCase(encodings.front()) != "chunked")
            return false;
        _framing = Framing::chunked;
        _chunkStep = ChunkStep::size;
        return true;
    }
    if (lengths.empty()) {
        _framing = Framing::close;
        return true;
    }
    unsigned long long length = 0;
    // Repeated Content-Length fields pass only when equal: "10" and "10" pass, "10" and "12" do
    // not, and "10, 10" fails to parse.
    for (const auto& text : lengths) {
        unsigned long long value = 0;
        if (!parseDecimal(text, value) || (&text != &lengths.front() && value != length))
            return false;
        length = value;
    }
    // The declared length is checked before any body byte is buffered.
    if (length > _maxBody) {
        refuse(State::tooLarge);
        return false;
    }
    _framing = Framing::length;
    _remaining = length;
    return true;
}

void HttpResponseReader::readBody()
{
    switch (_framing) {
    case Framing::none:
        _state = State::complete;
        break;
    case Framing::length: {
        // At most the remaining length is taken; bytes past the body stay in _pending and never
        // join it.
        const auto take = std::size_t(std::min<unsigned long long>(_remaining, _pending.size()));
        if (!appendBody(std::string_view(_pending).substr(0, take)))
            return;
        _pending.erase(0, take);
        _remaining -= take;
        if (_remaining == 0)
            _state = State::complete;
        break;
    }
    case Framing::close:
        // Everything until endOfStream is body; appendBody enforces the limit.
        if (appendBody(_pending))
            _pending.clear();
        break;
    case Framing::chunked:
        readChunked();
        break;
    }
}

void HttpResponseReader::readChunked()
{
    std::string line;
    while (_state == State::body) {
        switch (_chunkStep) {
        case ChunkStep::size: {
            // Reset per size line, so each size line and its following data-end line share one
            // budget, and the trailer lines share another.
            _headBytes = 0;
            if (!takeLine(line))
                return;
            std::size_t digits = 0;
            unsigned long long size = 0;
            // Example: "1a;ext=1" gives 26 with ";ext=1" left over, which is accepted.
            while (digits < line.size() && hexDigit(line[digits]) >= 0)
                size = size * 16 + unsigned(hexDigit(line[digits++]));
            const std::string_view rest = trimmed(std::string_view(line).substr(digits));
            // Text after ';' is ignored; other trailing text, no digits, or more than
            // maxChunkDigits digits is refused.
            if (digits == 0 || digits > maxChunkDigits || (!rest.empty() && rest.front() != ';')) {
                refuse(State::malformed);
                return;
            }
            // The announced size is checked before its data arrives.
            if (_body.size() + size > _maxBody) {
                refuse(State::tooLarge);
                return;
            }
            _remaining = size;
            _chunkStep = size == 0 ? ChunkStep::trailer : ChunkStep::data;
            break;
        }
        case ChunkStep::data: {
            const auto take = std::size_t(std::min<unsigned long long>(_remaining, _pending.size()));
            if (!appendBody(std::string_view(_pending).substr(0, take)))
                return;
            _pending.erase(0, take);
            _remaining -= take;
            // The chunk is unfinished; wait for more bytes.
            if (_remaining > 0)
                return;
            _chunkStep = ChunkStep::dataEnd;
            break;
        }
        case ChunkStep::dataEnd:
            if (!takeLine(line))
                return;
            // Chunk data must be followed by an empty line.
            if (!line.empty()) {
                refuse(State::malformed);
                return;
            }
            _chunkStep = ChunkStep::size;
            break;
        case ChunkStep::trailer:
            // Trailer fields are read past, bounded like a head.
            if (!takeLine(line))
                return;
            // Trailer lines are discarded, not added to _fields; the blank line completes the
            // response.
            if (line.empty())
                _state = State::complete;
            break;
        }
    }
}

bool HttpResponseReader::appendBody(std::string_view bytes)
{
    // The one body-limit check shared by every framing.
    if (_body.size() + bytes.size() > _maxBody) {
        refuse(State::tooLarge);
        return false;
    }
    _body.append(bytes);
    return true;
}

void HttpResponseReader::refuse(State state)
{
    _state = state;
    // Buffered bytes are dropped; with the state now final, feed returns before touching anything.
    _pending.clear();
}

} // namespace keln
