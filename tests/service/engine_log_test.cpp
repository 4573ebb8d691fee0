/*
 * Tests readLogTail, which returns the last non-empty lines of an engine log, looking only at its
 * final 16 KiB. Also tests appendLogLine, which adds a time-stamped line to that log.
 */
#include "engine_log.hpp"
#include "service_fixture.hpp"

#include <gtest/gtest.h>

using namespace keln::service;
using namespace keln::service::test;

namespace {

// A fresh temporary folder per use, removed with all its contents on destruction; writes are
// binary so CRLF reaches the file unchanged.
struct LogFile {
    LogFile() : dir(makeTempDirectory()), path(dir / "engine.log") {}
    ~LogFile() { std::filesystem::remove_all(dir); }
    void write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::filesystem::path dir, path;
};

} // namespace

TEST(EngineLog, TailKeepsTheLastNonEmptyLines)
{
    // n caps the number of lines kept. CRs, whitespace-only lines and trailing spaces are dropped,
    // and lines are joined with LF and no final LF.
    const struct { const char* log; std::size_t n; const char* tail; } cases[] = {
        {"a\nb\nc\n", 6, "a\nb\nc"},
        {"a\r\n   \n\r\nb  \r\nc", 2, "b\nc"},
        {"", 6, ""},
        {"\n\n \r\n", 6, ""},
        {"x\ny\nz\n", 1, "z"},
    };
    for (const auto& c : cases) {
        LogFile log;
        log.write(c.log);
        EXPECT_EQ(readLogTail(log.path, c.n), c.tail) << c.log;
    }
}

TEST(EngineLog, TailReadsOnlyTheLast16KiB)
{
    LogFile log;
    std::string text;
    for (int i = 0; text.size() < 20000; ++i)
        text += "line " + std::to_string(i) + " " + std::string(40, 'x') + "\n";
    log.write(text);
    const auto tail = readLogTail(log.path, 100000);
    // The log is over 20000 bytes, so the tail must come from the last 16384 bytes only.
    const std::string window = text.substr(text.size() - 16384);
    // The window starts inside a line; that partial line is kept as it is.
    EXPECT_EQ(tail + "\n", window);
}

TEST(EngineLog, MissingLogGivesEmptyTail)
{
    EXPECT_EQ(readLogTail("/nonexistent/engine.log", 6), "");
}

TEST(EngineLog, AppendsStampedLines)
{
    LogFile log;
    log.write("engine line\n");
    appendLogLine(log.path, {2024, 3, 5, 7, 8, 9}, "watchdog: приложение не отвечает, блокировка снята");
    std::ifstream in(log.path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stamp is the date and time followed by KELN, and the line ends with CRLF after the
    // existing content.
    EXPECT_EQ(all, "engine line\n2024-03-05 07:08:09 KELN watchdog: приложение не отвечает, блокировка снята\r\n");
}
