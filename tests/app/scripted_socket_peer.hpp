#pragma once
// A stand-in service on a Unix socket: answers each connection with the next
// scripted reply, written in the given pieces, and records what it received.
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace keln::testing {

class ScriptedSocketPeer {
public:
    struct Reply {
        Reply(std::vector<std::string> pieces, bool readRequest = true, std::function<void()> beforeReply = {})
            : pieces(std::move(pieces)), readRequest(readRequest), beforeReply(std::move(beforeReply))
        {
        }
        std::vector<std::string> pieces; // written one after another
        bool readRequest = true;         // false: close without reading
        std::function<void()> beforeReply; // runs after reading, before answering
    };

    ScriptedSocketPeer(std::string path, std::vector<Reply> replies);
    ~ScriptedSocketPeer();
    ScriptedSocketPeer(const ScriptedSocketPeer&) = delete;
    ScriptedSocketPeer& operator=(const ScriptedSocketPeer&) = delete;

    // Waits until every scripted connection was served; returns the requests.
    std::vector<std::string> finish();

private:
    void serve();

    std::string _path;
    std::vector<Reply> _replies;
    std::vector<std::string> _requests;
    int _listener = -1;
    std::thread _thread;
};

} // namespace keln::testing
