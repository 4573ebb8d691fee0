/*
 * Opens the client end of the service's named pipe and accepts it only when the server process
 * runs under a trusted account. It then hands the handle to a blocking channel. open waits out the
 * short gap while a server replaces its instance, and it waits on a busy pipe for a bounded number
 * of rounds. makeServiceTransport takes the pipe name and the trust level from environment
 * variables. Handle and PipeHandleChannel each close the one handle they own.
 */
#include "named_pipe_transport.hpp"

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

namespace keln {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Rounds in open. A round ends without an error only after a successful busy wait, and after the
// third such round open reports the pipe busy.
constexpr int openAttempts = 3;
// The longest time WaitNamedPipeW waits for a free instance in one round.
constexpr DWORD busyWaitMs = 3000;
// Between two server instances the name briefly does not exist.
constexpr auto missingGrace = 1000ms;
// The pause between opens while the name is missing or a wait ended early.
constexpr auto retryPause = 25ms;

// Closes its handle unless it is null or INVALID_HANDLE_VALUE. release hands ownership on, so the
// destructor then closes nothing.
class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : _h(h) {}
    ~Handle() { if (_h && _h != INVALID_HANDLE_VALUE) CloseHandle(_h); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return _h; }
    // A handle already held is overwritten here, not closed; the callers pass empty ones.
    HANDLE* out() { return &_h; }
    HANDLE release() { HANDLE h = _h; _h = nullptr; return h; }

private:
    HANDLE _h;
};

// Owns the handle that open releases and closes it once; copying is deleted so it cannot be closed
// twice.
class PipeHandleChannel : public PipeChannel {
public:
    explicit PipeHandleChannel(HANDLE h) : _h(h) {}
    ~PipeHandleChannel() override { CloseHandle(_h); }
    PipeHandleChannel(const PipeHandleChannel&) = delete;
    PipeHandleChannel& operator=(const PipeHandleChannel&) = delete;

    std::size_t writeSome(std::string_view bytes) override
    {
        DWORD written = 0;
        // Each call is capped so the count fits a DWORD, so a larger input is written in part and
        // the returned count tells how much. A failed WriteFile returns 0, the same as nothing
        // written.
        const DWORD count = bytes.size() > 0x10000000 ? 0x10000000 : DWORD(bytes.size());
        if (!WriteFile(_h, bytes.data(), count, &written, nullptr))
            return 0;
        return written;
    }

    std::size_t readSome(char* buffer, std::size_t capacity) override
    {
        DWORD got = 0;
        const DWORD count = capacity > 0x10000000 ? 0x10000000 : DWORD(capacity);
        // A failed read, a broken pipe included, returns 0 just like no data.
        if (!ReadFile(_h, buffer, count, &got, nullptr))
            return 0;
        return got;
    }

private:
    HANDLE _h;
};

std::vector<BYTE> tokenUser(HANDLE token)
{
    DWORD size = 0;
    // This call only reports the needed size; an empty result means the token's user could not be
    // read.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    return buffer;
}

// Trusted means the server-side process runs as LocalSystem, or, with systemOrCurrentUser, as the
// same user as this process. Every failure along the way counts as untrusted.
bool serverIsTrusted(HANDLE pipe, NamedPipeTransport::ServerTrust trust)
{
    ULONG serverPid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &serverPid))
        return false;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverPid));
    if (!process.get())
        return false;
    Handle serverToken;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, serverToken.out()))
        return false;
    const auto server = tokenUser(serverToken.get());
    if (server.empty())
        return false;
    // The SID points into server's buffer, which must stay alive while it is compared.
    const PSID serverSid = reinterpret_cast<const TOKEN_USER*>(server.data())->User.Sid;

    BYTE systemSid[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof(systemSid);
    // LocalSystem is checked first, so it is accepted under both trust levels.
    if (CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize) && EqualSid(serverSid, systemSid))
        return true;
    if (trust == NamedPipeTransport::ServerTrust::systemOnly)
        return false;
    Handle ownToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, ownToken.out()))
        return false;
    const auto own = tokenUser(ownToken.get());
    return !own.empty() && EqualSid(serverSid, reinterpret_cast<const TOKEN_USER*>(own.data())->User.Sid);
}

} // namespace

NamedPipeTransport::NamedPipeTransport(std::wstring pipeName, ServerTrust trust)
    : _pipeName(std::move(pipeName)), _trust(trust)
{
}

std::unique_ptr<PipeChannel> NamedPipeTransport::open()
{
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        // The grace restarts each round, so a name that vanishes right after a successful wait
        // gets another second.
        const auto gapDeadline = Clock::now() + missingGrace;
        bool waitTimedOut = false;
        for (;;) {
            // Identification level only: a server that impersonates us gains nothing.
            Handle pipe(CreateFileW(_pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
            if (pipe.get() != INVALID_HANDLE_VALUE) {
                // An untrusted server throws notRunning, the same failure as no server at all.
                if (!serverIsTrusted(pipe.get(), _trust))
                    throw PipeError(PipeFailure::notRunning, "server runs as an untrusted account");
                return std::make_unique<PipeHandleChannel>(pipe.release());
            }
            const DWORD error = GetLastError();
            // Set only after a full busy wait timed out. This open was the one extra look, and its
            // failure ends open.
            if (waitTimedOut)
                throw PipeError(PipeFailure::notResponding, "pipe stayed busy");
            const bool inGap = Clock::now() < gapDeadline;
            // Example: a name still missing 300 ms into a round means sleeping 25 ms and trying
            // again. Once 1000 ms have passed, a missing name falls through to "pipe absent".
            if (error == ERROR_FILE_NOT_FOUND && inGap) {
                std::this_thread::sleep_for(retryPause);
                continue;
            }
            if (error != ERROR_PIPE_BUSY)
                throw PipeError(PipeFailure::notRunning, "pipe absent");
            const auto waitStart = Clock::now();
            // A free instance can still be taken by another client first, so success only starts a
            // new round with a fresh open.
            if (WaitNamedPipeW(_pipeName.c_str(), busyWaitMs))
                break;
            // A wait that ends early means the instance went away: the gap
            // between two instances, not a service that does not answer.
            const bool timedOut = GetLastError() == ERROR_SEM_TIMEOUT
                || Clock::now() - waitStart >= std::chrono::milliseconds(busyWaitMs);
            if (timedOut) {
                // A wait can miss an instance that replaced the busy one (Wine
                // ties waiters to the old instance); one more look decides.
                waitTimedOut = true;
                continue;
            }
            // An early-ended wait inside the grace is retried; past it, the server counts as not
            // answering.
            if (Clock::now() >= gapDeadline)
                throw PipeError(PipeFailure::notResponding, "pipe stayed busy");
            std::this_thread::sleep_for(retryPause);
        }
    }
    throw PipeError(PipeFailure::busy, "pipe busy on every attempt");
}

std::wstring pipePathFromEndpoint(const std::wstring& endpoint)
{
    // A path starting with two backslashes is kept; for example, "KelnVpnService" becomes
    // "\\.\pipe\KelnVpnService".
    if (endpoint.rfind(L"\\\\", 0) == 0)
        return endpoint;
    return L"\\\\.\\pipe\\" + endpoint;
}

namespace {

std::wstring environmentValue(const wchar_t* name)
{
    std::wstring value;
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    // The size includes the terminator, so 0 (unset) and 1 (empty) both give the empty string.
    if (size > 1) {
        value.resize(size);
        const DWORD got = GetEnvironmentVariableW(name, value.data(), size);
        // On success got excludes the terminator. A value that grew between the calls returns a
        // larger needed size instead, and the result is emptied.
        value.resize(got < size ? got : 0);
    }
    return value;
}

NamedPipeTransport::ServerTrust serverTrustFromEnvironment()
{
    // Only the exact text "1" also trusts a current-user server; unset or any other value keeps
    // systemOnly.
    return environmentValue(L"KELN_TRUST_USER_SERVICE") == L"1" ? NamedPipeTransport::ServerTrust::systemOrCurrentUser
                                                                : NamedPipeTransport::ServerTrust::systemOnly;
}

} // namespace

std::unique_ptr<PipeTransport> makeServiceTransport()
{
    // An unset or empty variable falls back to the pipe name "KelnVpnService".
    const std::wstring endpoint = environmentValue(L"KELN_SERVICE_ENDPOINT");
    return std::make_unique<NamedPipeTransport>(
        pipePathFromEndpoint(endpoint.empty() ? std::wstring(L"KelnVpnService") : endpoint),
        serverTrustFromEnvironment());
}

} // namespace keln
