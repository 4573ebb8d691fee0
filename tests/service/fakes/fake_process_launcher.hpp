#pragma once
#include "process_launcher.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keln::service::test {

// Processes whose fate the test decides: each start takes the next scripted
// outcome (alive, or ended with a code); waits never block.
class FakeProcessLauncher : public ProcessLauncher {
public:
    struct Process {
        std::optional<std::uint32_t> exitCode; // ended at once with it; nothing = keeps running
        bool terminated = false;
    };
    struct Outcome {
        std::optional<std::uint32_t> exitCode;
        std::uint32_t startError = 0; // not zero: the process could not be created
    };

    class FakeProcess : public EngineProcess {
    public:
        explicit FakeProcess(std::shared_ptr<Process> p) : _p(std::move(p)) {}
        std::optional<std::uint32_t> waitForExit(std::chrono::milliseconds) override { return _p->exitCode; }
        void terminate() override
        {
            _p->terminated = true;
            if (!_p->exitCode)
                _p->exitCode = 0;
        }

    private:
        std::shared_ptr<Process> _p;
    };

    EngineStart startEngine(const std::filesystem::path& program, const std::filesystem::path& config,
                            const std::filesystem::path&, const std::filesystem::path&) override
    {
        Outcome outcome = outcomes.empty() ? Outcome{} : outcomes.front();
        if (!outcomes.empty())
            outcomes.pop_front();
        started.push_back(program.filename().string() + " " + config.filename().string());
        if (outcome.startError)
            return {nullptr, outcome.startError};
        auto p = std::make_shared<Process>(Process{outcome.exitCode, false});
        processes.push_back(p);
        return {std::make_unique<FakeProcess>(p), 0};
    }

    std::deque<Outcome> outcomes;
    std::vector<std::string> started;
    std::vector<std::shared_ptr<Process>> processes;
};

} // namespace keln::service::test
