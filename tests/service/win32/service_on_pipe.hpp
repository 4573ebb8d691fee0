#pragma once
// The real service program in console mode on a named pipe of its own under
// Windows (or Wine), from a folder that holds it and the stand-in engines, as
// an install folder would.
#include <filesystem>
#include <string>
#include <windows.h>

namespace keln::service::test {

// The client side of the protocol: open (waiting while the single instance
// is busy or being recreated), write one line, read to a chunk with LF.
std::string request(const std::wstring& pipe, const std::string& line);

class ServiceOnPipe {
public:
    explicit ServiceOnPipe(bool trustAnyClient, bool linkSelfAsClient = false);
    ~ServiceOnPipe();
    ServiceOnPipe(const ServiceOnPipe&) = delete;
    ServiceOnPipe& operator=(const ServiceOnPipe&) = delete;

    std::string ask(const std::string& line) const { return request(pipe, line); }

    std::filesystem::path root;
    std::wstring pipe;
    HANDLE process = nullptr;
    bool hardLinkFailed = false;
};

} // namespace keln::service::test
