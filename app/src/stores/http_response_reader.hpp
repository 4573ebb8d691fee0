#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keln {

// Reads one HTTP/1.x response as it arrives, piece by piece: the status, every
// header field as sent (repeated fields stay apart, which a client library
// hides), and the body framed by length, chunks or the end of the stream.
// The head and the body are bounded; anything malformed is refused rather than
// guessed at.
class HttpResponseReader {
public:
    enum class State { head, body, complete, malformed, tooLarge };

    static constexpr std::size_t maxHeadBytes = 32 * 1024;
    static constexpr std::size_t maxFields = 100;

    explicit HttpResponseReader(std::size_t maxBodyBytes);

    State feed(std::string_view bytes);
    // The peer closed the stream: completes a body framed by the close,
    // anything else unfinished is malformed.
    State endOfStream();

    State state() const { return _state; }
    // The final head has arrived: status and fields are those of the response.
    bool headRead() const { return _headRead; }
    int status() const { return _status; }
    // Values of every field with this name, in order; names compare without case.
    std::vector<std::string> values(std::string_view name) const;
    const std::string& body() const { return _body; }

private:
    enum class Framing { none, length, chunked, close };
    enum class ChunkStep { size, data, dataEnd, trailer };

    bool takeLine(std::string& line);
    void readHead();
    bool acceptStatusLine(const std::string& line);
    bool acceptField(const std::string& line);
    bool chooseFraming();
    void readBody();
    void readChunked();
    bool appendBody(std::string_view bytes);
    void refuse(State state);

    std::size_t _maxBody;
    State _state = State::head;
    std::string _pending;      // received, not yet consumed
    std::size_t _headBytes = 0; // of the current head, interim ones included
    int _status = 0;
    bool _headRead = false;
    std::vector<std::pair<std::string, std::string>> _fields;
    Framing _framing = Framing::none;
    unsigned long long _remaining = 0; // of the declared length or the current chunk
    ChunkStep _chunkStep = ChunkStep::size;
    std::string _body;
};

} // namespace keln
