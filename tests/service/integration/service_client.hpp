#pragma once
// A minimal client of the service's socket, as the protocol describes one:
// send one line, read until a chunk with LF arrives or the service closes.
#include <string>
#include <string_view>

namespace keln::service::test {

// Everything read; an empty result when the connection failed or the
// service closed without answering.
std::string sendRequest(const std::string& endpoint, std::string_view bytes);

// The same, but returns only once the service has closed its end, so that
// the service holds no descriptor of this exchange any more.
std::string sendRequestAndAwaitClose(const std::string& endpoint, std::string_view bytes);

} // namespace keln::service::test
