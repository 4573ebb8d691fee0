// Parse + build for a batch of 5,000 mixed links, as a subscription refresh
// or a connection ladder would do them. Reports the time per link.
#include <documents/connect_request.hpp>
#include <documents/routing_options.hpp>
#include <documents/runtime_paths.hpp>
#include <profiles/tunnel_profile.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Used for both the size of the link list and the item count that is reported.
constexpr int linkCount = 5000;

std::vector<std::string> mixedLinks()
{
    // Each entry is a query and fragment appended after host:port. Link i takes entry i % 7, so
    // the transports are evenly mixed. Appending i to the fragment makes every name distinct.
    const char* shapes[] = {
        "?type=tcp&security=reality&sni=www.example.com&pbk=Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw"
        "&sid=6ba85179e30d4fc2&flow=xtls-rprx-vision&fp=chrome#%F0%9F%87%B3%F0%9F%87%B1%20Amsterdam%20",
        "?type=ws&security=tls&sni=sni.example.org&host=cdn.example.org&path=%2Fchat%3Fed%3D2048&alpn=h2,http/1.1"
        "#Frankfurt%20",
        "?type=grpc&security=tls&serviceName=svc&fp=firefox#Helsinki%20",
        "?type=xhttp&security=tls&sni=cdn.example.com&path=%2Fxh&uplink=get-header#Stockholm%20",
        "?type=xhttp&security=reality&pbk=Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw&mode=stream-one"
        "&extra=%7B%22xPaddingBytes%22%3A%22100-1000%22%7D#Riga%20",
        "?type=httpupgrade&security=tls&host=up.example.com#Warsaw%20",
        "?type=tcp&security=none#Plain%20",
    };
    std::vector<std::string> links;
    links.reserve(linkCount);
    for (int i = 0; i < linkCount; ++i) {
        char uuid[40];
        // The multiplication wraps in 32-bit unsigned arithmetic and spreads the first UUID group:
        // i = 1 gives "9e3779b1-6324-…".
        std::snprintf(uuid, sizeof uuid, "%08x-6324-4d53-ad4f-8cda48b30811", unsigned(i) * 2654435761u);
        const std::string host = i % 3 == 0 ? "203.0." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256)
                                            : "node" + std::to_string(i) + ".example.net";
        // For i below 5,000, the ports run from 1000 to 5999.
        links.push_back("vless://" + std::string(uuid) + "@" + host + ":" + std::to_string(1000 + i % 60000)
                        + shapes[i % std::size(shapes)] + std::to_string(i));
    }
    return links;
}

class RulesFolder {
public:
    // Creates the three rule-set files that the payload may refer to. The folder path is fixed, so
    // concurrent runs share it.
    RulesFolder()
        : _root(std::filesystem::temp_directory_path() / "keln-bench-rules")
    {
        std::filesystem::create_directories(_root);
        for (const char* file : {"geosite-ru.srs", "geoip-ru.srs", "geosite-ads.srs"})
            std::ofstream(_root / file) << "rule set";
    }
    // Removes the folder with its files when the benchmark ends.
    ~RulesFolder() { std::filesystem::remove_all(_root); }
    keln::RuntimePaths paths() const { return keln::RuntimePaths("/opt/kelnvpn", _root.string()); }

private:
    std::filesystem::path _root;
};

void parseAndBuild(benchmark::State& state)
{
    // The links and the folder are prepared before the timed loop, so only parsing and building
    // are measured.
    const std::vector<std::string> links = mixedLinks();
    const RulesFolder rules;
    const keln::RuntimePaths paths = rules.paths();
    keln::RoutingOptions options;
    // Turns on ad blocking, to match the geosite-ads file created above.
    options.blockAds = true;
    for (auto _ : state) {
        for (const std::string& link : links) {
            const keln::TunnelProfile profile = keln::TunnelProfile::parse(link);
            // DoNotOptimize keeps the compiler from discarding results that are otherwise unused.
            benchmark::DoNotOptimize(serviceArguments(profile));
            benchmark::DoNotOptimize(servicePayload(profile, options, paths));
        }
    }
    state.SetItemsProcessed(state.iterations() * linkCount);
    // An inverted rate gives seconds per link: two iterations in 1 s are 10,000 links per second,
    // inverted to 100 µs per link.
    state.counters["time_per_link"] = benchmark::Counter(double(state.iterations()) * linkCount,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// The name states the batch size; times are shown in milliseconds.
BENCHMARK(parseAndBuild)->Name("parse_and_build_5000_mixed_links")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
