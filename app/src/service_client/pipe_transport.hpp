#pragma once
// The narrow door to the service: one connection per request, opened only to a
// server that runs as a trusted account. Free of Qt and of OS headers so the
// Windows layer builds and is tested without the application stack.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace keln {

enum class PipeFailure {
    notRunning,    // absent, unopenable, or served by an untrusted process
    notResponding, // busy, and no instance came free in time
    busy,          // still busy after every opening attempt
    sendFailed,    // the request could not be written
    replyTooLong,  // the reply exceeded what a service ever sends
};

class PipeError : public std::runtime_error {
public:
    PipeError(PipeFailure failure, const char* detail) : std::runtime_error(detail), _failure(failure) {}
    PipeFailure failure() const { return _failure; }

private:
    PipeFailure _failure;
};

// One open connection; its destructor closes it.
class PipeChannel {
public:
    virtual ~PipeChannel() = default;
    // Bytes written; 0 when the write failed.
    virtual std::size_t writeSome(std::string_view bytes) = 0;
    // Bytes read; 0 at the end of the stream or on a failure.
    virtual std::size_t readSome(char* buffer, std::size_t capacity) = 0;
};

class PipeTransport {
public:
    virtual ~PipeTransport() = default;
    // Throws PipeError when no verified connection could be made.
    virtual std::unique_ptr<PipeChannel> open() = 0;
};

// This platform's transport to the service's endpoint: KELN_SERVICE_ENDPOINT
// when set, otherwise the installed service's.
std::unique_ptr<PipeTransport> makeServiceTransport();

} // namespace keln
