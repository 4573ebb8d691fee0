/*
 * Parses the arguments shared by the profile and service commands into one Arguments value: an
 * optional input file and routing options. An options-only upstream flag is accepted for some
 * commands. The Accepts value limits which options a command takes, and every rejection is a
 * UsageError. runtimePaths combines the program's folder with an environment override for the
 * rules folder.
 */
#include "command_arguments.hpp"

#include "usage_error.hpp"

namespace keln::ctl {
namespace {

// Moves i onto the value, so the loop does not read it again as an argument. An option in last
// place has no value and is rejected.
std::string valueOf(const std::vector<std::string>& args, std::size_t& i, const std::string& option)
{
    if (i + 1 >= args.size())
        throw UsageError("у " + option + " нет значения");
    return args[++i];
}

} // namespace

Arguments parseArguments(const std::vector<std::string>& args, Accepts accepts)
{
    Arguments parsed;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                hasInlineValue = true;
                arg.resize(eq);
            }
        }
        // The value is read only when an option asks for it, so options that take no value never
        // consume the next argument.
        auto value = [&] { return hasInlineValue ? inlineValue : valueOf(args, i, arg); };
        // Flags take no value, so --ads=1 is rejected.
        auto flag = [&] {
            if (hasInlineValue)
                throw UsageError("у " + arg + " не бывает значения");
            return true;
        };
        // fileOnly commands reject every routing option as unknown. --upstream-socks is accepted
        // only with routingAndUpstream.
        const bool routing = accepts != Accepts::fileOnly;

        // A lone dash, an empty string, or anything not starting with a dash names the file; a
        // second such argument is rejected. An argument like -x falls through to unknown.
        if (arg == "-" || arg.empty() || arg.front() != '-') {
            if (haveFile)
                throw UsageError("лишний аргумент «" + arg + "»: файл уже указан");
            parsed.file = arg;
            haveFile = true;
        } else if (routing && arg == "--mode") {
            const std::string mode = value();
            const auto named = routingModeNamed(mode);
            if (!named)
                throw UsageError("--mode принимает everything или ruDirect, а не «" + mode + "»");
            parsed.options.mode = *named;
        } else if (routing && arg == "--no-lan") {
            // Given twice, an option keeps its last value, as each branch overwrites the field.
            parsed.options.lanAccess = !flag();
        } else if (routing && arg == "--ads") {
            parsed.options.blockAds = flag();
        } else if (routing && arg == "--dns") {
            parsed.options.customDns = value();
        } else if (routing && arg == "--ipv6") {
            parsed.options.ipv6 = flag();
        } else if (routing && arg == "--fragment") {
            const std::string fragment = value();
            const auto named = tlsFragmentNamed(fragment);
            if (!named)
                throw UsageError("--fragment принимает off, auto, packet или record, а не «" + fragment + "»");
            parsed.options.fragment = *named;
        } else if (accepts == Accepts::routingAndUpstream && arg == "--upstream-socks") {
            parsed.upstreamSocks = flag();
        } else {
            throw UsageError("неизвестный параметр " + arg);
        }
    }
    return parsed;
}

RuntimePaths runtimePaths(const CtlIo& io)
{
    // Passes the environment variable that RuntimePaths names; when it is unset, the lookup gives
    // no value.
    return RuntimePaths(io.exeDir, io.environment(RuntimePaths::rulesDirVariable));
}

} // namespace keln::ctl
