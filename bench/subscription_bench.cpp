// A 5,000-link subscription body in Base64: decode + parse + route keys +
// locations, against one Base64 decode of the same body in the same run
// (thread CPU time).
// The "ratio" counter is the full work over the Base64 decode alone; the
// "callerUs" counter of the background variant is how long the calling
// (event-loop) thread is held while the same work runs on the thread pool.
#include <catalogue/vpn_location.hpp>
#include <stores/subscription_store.hpp>

#include <keln/base64.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>

namespace {

constexpr int linkCount = 5000;

std::string subscriptionBody()
{
    const char* shapes[] = {
        "?type=tcp&security=reality&sni=www.example.com&pbk=Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw"
        "&sid=6ba85179e30d4fc2&flow=xtls-rprx-vision&fp=chrome#%F0%9F%87%B3%F0%9F%87%B1%20Amsterdam%20",
        "?type=ws&security=tls&sni=sni.example.org&host=cdn.example.org&path=%2Fchat&alpn=h2,http/1.1#DE-Frankfurt-",
        "?type=grpc&security=tls&serviceName=svc&fp=firefox#Finland_Helsinki_",
        "?type=httpupgrade&security=tls&host=up.example.com#Польша-Варшава-",
        "?type=tcp&security=none&keln-category=bypass#Обход%20БС%20-%20Германия%20",
    };
    std::string links;
    for (int i = 0; i < linkCount; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08x-6324-4d53-ad4f-8cda48b30811", unsigned(i) * 2654435761u);
        links += "vless://" + std::string(uuid) + "@node" + std::to_string(i) + ".example.net:443"
            + shapes[i % std::size(shapes)] + std::to_string(i) + "\n";
    }
    return keln::base64::encode(links);
}

const std::string& body()
{
    static const std::string text = subscriptionBody();
    return text;
}

// CPU time of the calling thread: the machine may be shared, and the ratio
// is about work, not about who else runs.
struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static time_point now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};

// The parts of the full work, timed one after another.
struct Parts {
    ThreadCpuClock::duration decode{};
    ThreadCpuClock::duration routeKeys{};
    ThreadCpuClock::duration locations{};
};

std::size_t fullWork(const std::string& text, Parts& parts)
{
    using Clock = ThreadCpuClock;
    const auto t0 = Clock::now();
    const auto result = keln::SubscriptionStore::decode(text);
    const auto t1 = Clock::now();
    std::size_t sink = result.profiles.size();
    for (const auto& profile : result.profiles)
        sink += keln::SubscriptionStore::routeKey(profile).size();
    const auto t2 = Clock::now();
    for (const auto& profile : result.profiles)
        sink += keln::VpnLocation::fromProfile(profile).countryCode.size();
    const auto t3 = Clock::now();
    parts.decode += t1 - t0;
    parts.routeKeys += t2 - t1;
    parts.locations += t3 - t2;
    return sink;
}

std::size_t base64Only(const std::string& text)
{
    const auto bytes = keln::base64::decode(text, {.acceptStandard = true, .acceptUrlSafe = true, .requirePadding = false});
    return bytes ? bytes->size() : 0;
}

void subscriptionAgainstBase64(benchmark::State& state)
{
    using Clock = ThreadCpuClock;
    const std::string& text = body();
    Clock::duration full{};
    Clock::duration decodeOnly{};
    Parts parts;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(base64Only(text));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(fullWork(text, parts));
        const auto t2 = Clock::now();
        decodeOnly += t1 - t0;
        full += t2 - t1;
    }
    const auto perIteration = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["ratio"] = double(full.count()) / double(decodeOnly.count());
    state.counters["base64Ms"] = perIteration(decodeOnly);
    state.counters["fullMs"] = perIteration(full);
    state.counters["decodeMs"] = perIteration(parts.decode);
    state.counters["routeKeysMs"] = perIteration(parts.routeKeys);
    state.counters["locationsMs"] = perIteration(parts.locations);
}
BENCHMARK(subscriptionAgainstBase64)->Unit(benchmark::kMillisecond)->Iterations(5);

// The application's way in: the caller gets a future at once; decoding runs
// on the thread pool. "callerUs" is the CPU time the caller spends.
void decodeInBackground(benchmark::State& state)
{
    ThreadCpuClock::duration caller{};
    for (auto _ : state) {
        std::string text = body();
        const auto t0 = ThreadCpuClock::now();
        auto future = keln::SubscriptionStore::decodeInBackground(std::move(text));
        caller += ThreadCpuClock::now() - t0;
        benchmark::DoNotOptimize(future.result().profiles.size());
    }
    state.counters["callerUs"] = std::chrono::duration<double, std::micro>(caller).count() / double(state.iterations());
}
BENCHMARK(decodeInBackground)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
