// Any `extra` text is either a validated object with one to five known
// members, or rejected with a ConfigParseException; nothing else.
#include <documents/xray_config.hpp>
#include <profiles/config_parse_exception.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace keln;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto extra = XrayConfig::_transportExtra(text);
        if (!extra) {
            // Only the empty text means "no extra".
            if (size != 0)
                std::abort();
            return 0;
        }
        if (!extra->is_object() || extra->empty() || extra->size() > 5)
            std::abort();
        (void)extra->dump();
    } catch (const ConfigParseException&) {
    }
    return 0;
}
