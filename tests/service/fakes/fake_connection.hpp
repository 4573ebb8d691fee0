/*
 * A scripted PipeConnection: each read serves the next step, while written, writes and reads
 * record what the service did. Become steps are applied first within a read and only change the
 * identity that peerExecutable reports.
 */
#pragma once
#include "pipe_connection.hpp"

#include <deque>
#include <string>
#include <variant>

namespace keln::service::test {

// A client that sends scripted chunks, stalls (a read times out), hangs up,
// or turns into another program (or none, having ended) between chunks.
class FakeConnection : public PipeConnection {
public:
    struct Stall {};
    struct HangUp {};
    struct Become {
        std::optional<FileIdentity> peer;
    };
    using Step = std::variant<std::string, Stall, HangUp, Become>;

    // The default peer {1, 1} is the identity the service tests accept unless they say otherwise.
    explicit FakeConnection(std::deque<Step> steps, std::optional<FileIdentity> peer = FileIdentity{1, 1})
        : _steps(std::move(steps)), _peer(peer)
    {
    }

    // The timeout is ignored. A Stall step is used once, while a HangUp stays at the front, so
    // every later read also ends.
    ReadResult read(std::string& buffer, std::size_t limit, std::chrono::milliseconds) override
    {
        ++reads;
        while (!_steps.empty() && std::holds_alternative<Become>(_steps.front())) {
            _peer = std::get<Become>(_steps.front()).peer;
            _steps.pop_front();
        }
        if (_steps.empty())
            return ReadResult::ended;
        auto& step = _steps.front();
        if (std::holds_alternative<Stall>(step)) {
            _steps.pop_front();
            return ReadResult::timedOut;
        }
        if (std::holds_alternative<HangUp>(step))
            return ReadResult::ended;
        auto& chunk = std::get<std::string>(step);
        // A chunk larger than limit is split over several reads, with _offset marking how much has
        // been sent. For example, 10 bytes with limit 4 take reads of 4, 4 and 2.
        const auto n = std::min(limit, chunk.size() - _offset);
        buffer.append(chunk, _offset, n);
        _offset += n;
        if (_offset == chunk.size()) {
            _steps.pop_front();
            _offset = 0;
        }
        return ReadResult::data;
    }
    void write(std::string_view bytes, std::chrono::milliseconds) override
    {
        ++writes;
        written.append(bytes);
    }
    std::optional<FileIdentity> peerExecutable() override { return _peer; }

    std::string written;
    int writes = 0;
    int reads = 0;

private:
    std::deque<Step> _steps;
    std::optional<FileIdentity> _peer;
    std::size_t _offset = 0;
};

} // namespace keln::service::test
