#pragma once
#include "command_dispatcher.hpp"
#include "pipe_connection.hpp"
#include "sender_check.hpp"

#include <string>
#include <string_view>

namespace keln::service {

// The request line a client's bytes stand for: decoded as UTF-8 (ill-formed
// bytes replaced), trailing LF and CR removed.
std::string requestLine(std::string_view bytes);

// Serves one connection: reads one request within the size and time bounds,
// answers it once, and leaves closing to the connection.
class ClientSession {
public:
    ClientSession(CommandDispatcher& dispatcher, SenderCheck& senderCheck);
    void serve(PipeConnection& connection);

private:
    CommandDispatcher& _dispatcher;
    SenderCheck& _senderCheck;
};

} // namespace keln::service
