// Behaves like an engine process for the service's tests: started as
// `NAME run -c FILE`, it reads FILE (a JSON document) and follows its
// "standIn" member:
//   "lines":    texts printed to standard output, one per line
//   "exitCode": when present, exit with it right after printing
//   "pidFile":  a file to write the process id to
//   "tun":      (Linux) create a TUN interface of that name and send every
//               packet the system routes into it straight back
//   "probe":    (Linux) a Unix socket path; each client sends "ADDRESS PORT\n"
//               and gets "ok\n" or "fail\n" for a TCP connect made by this
//               engine process, so tests can see what the firewall lets through
// Without "exitCode" it stays alive until it is stopped.
// Like an engine's decoder, it also honours the document's "log"/"output"
// with names matched ignoring ASCII case and the last match in the text
// winning, and appends its lines there: what a document check lets through
// shows up as a written file.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define keln_getpid _getpid
#else
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#define keln_getpid getpid

namespace {

[[noreturn]] void serveTun(const std::string& name)
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (fd < 0 || ::ioctl(fd, TUNSETIFF, &request) != 0) {
        std::fprintf(stderr, "cannot create TUN %s\n", name.c_str());
        std::exit(70);
    }
    char packet[65536];
    for (;;) {
        const ssize_t n = ::read(fd, packet, sizeof packet);
        if (n > 0)
            [[maybe_unused]] const auto w = ::write(fd, packet, std::size_t(n));
    }
}

bool tcpConnects(const std::string& address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(port));
    ::inet_pton(AF_INET, address.c_str(), &target.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        ok = ::poll(&p, 1, 2000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return ok;
}

[[noreturn]] void serveProbes(const std::string& path)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::unlink(path.c_str());
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0)
        std::exit(71);
    for (;;) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0)
            continue;
        char line[128] = {};
        const ssize_t n = ::read(client, line, sizeof line - 1);
        char host[64] = {};
        int port = 0;
        const bool ok = n > 0 && std::sscanf(line, "%63s %d", host, &port) == 2 && tcpConnects(host, port);
        [[maybe_unused]] const auto w = ::write(client, ok ? "ok\n" : "fail\n", ok ? 3 : 5);
        ::close(client);
    }
}

} // namespace
#endif

namespace {

const nlohmann::ordered_json* memberIgnoringCase(const nlohmann::ordered_json& object, std::string_view name)
{
    const nlohmann::ordered_json* found = nullptr;
    if (!object.is_object())
        return found;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::string key = it.key();
        for (auto& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (key == name)
            found = &it.value();
    }
    return found;
}

std::string engineLogOutput(const std::string& text)
{
    const auto document = nlohmann::ordered_json::parse(text, nullptr, false);
    const auto* log = memberIgnoringCase(document, "log");
    const auto* output = log ? memberIgnoringCase(*log, "output") : nullptr;
    return output && output->is_string() ? output->get<std::string>() : std::string();
}

} // namespace

int main(int argc, char** argv)
{
#ifndef _WIN32
    // A test that ends its service without stopping the engines leaves nothing behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (argc != 4 || std::string(argv[1]) != "run" || std::string(argv[2]) != "-c") {
        std::fprintf(stderr, "usage: %s run -c FILE\n", argv[0]);
        return 64;
    }
    std::ifstream in(argv[3], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto document = nlohmann::json::parse(text, nullptr, false);
    auto standIn = document.is_object() && document.contains("standIn") ? document["standIn"] : nlohmann::json::object();
    if (!document.is_object() || !document.contains("standIn")) {
        if (const char* behaviour = std::getenv("KELN_STAND_IN_BEHAVIOUR")) {
            std::ifstream file(behaviour, std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const auto parsed = nlohmann::json::parse(content, nullptr, false);
            // Members named after the program ("sing-box", "xray") give each
            // engine a behaviour of its own.
            const std::string program = std::filesystem::path(argv[0]).stem().string();
            if (parsed.is_object())
                standIn = parsed.contains(program) && parsed[program].is_object() ? parsed[program] : parsed;
        }
    }

    if (const auto output = engineLogOutput(text); !output.empty())
        if (std::FILE* f = std::fopen(output.c_str(), "a")) {
            for (const auto& line : standIn.value("lines", nlohmann::json::array()))
                std::fprintf(f, "%s\n", line.get<std::string>().c_str());
            std::fclose(f);
        }
    if (standIn.contains("pidFile"))
        std::ofstream(standIn["pidFile"].get<std::string>()) << keln_getpid() << "\n";
    if (standIn.contains("lines"))
        for (const auto& line : standIn["lines"])
            std::printf("%s\n", line.get<std::string>().c_str());
    std::fflush(stdout);
    if (standIn.contains("exitCode"))
        return standIn["exitCode"].get<int>();
    if (standIn.contains("exitAfterMs")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(standIn["exitAfterMs"].get<int>()));
        return 1;
    }
#ifndef _WIN32
    if (standIn.contains("tun"))
        serveTun(standIn["tun"].get<std::string>());
    if (standIn.contains("probe"))
        serveProbes(standIn["probe"].get<std::string>());
#endif
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
