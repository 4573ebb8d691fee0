// Behaves like an engine process for the service's tests: started as
// `NAME run -c FILE`, it reads FILE (a JSON document) and follows its
// "standIn" member:
//   "lines":    texts printed to standard output, one per line
//   "exitCode": when present, exit with it right after printing
//   "pidFile":  a file to write the process id to
// Without "exitCode" it stays alive until it is stopped.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define keln_getpid _getpid
#else
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#define keln_getpid getpid
#endif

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
    const auto standIn = document.is_object() && document.contains("standIn") ? document["standIn"] : nlohmann::json::object();

    if (standIn.contains("pidFile"))
        std::ofstream(standIn["pidFile"].get<std::string>()) << keln_getpid() << "\n";
    if (standIn.contains("lines"))
        for (const auto& line : standIn["lines"])
            std::printf("%s\n", line.get<std::string>().c_str());
    std::fflush(stdout);
    if (standIn.contains("exitCode"))
        return standIn["exitCode"].get<int>();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
