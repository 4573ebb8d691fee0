/*
 * Maps TlsFragment values to and from their short names. Unknown names yield nothing from
 * tlsFragmentNamed, and tlsFragmentByName falls back to automatic for them.
 */
#include "documents/tls_fragment.hpp"

namespace keln {

std::string_view name(TlsFragment fragment)
{
    switch (fragment) {
    case TlsFragment::off: return "off";
    case TlsFragment::automatic: return "auto";
    case TlsFragment::packet: return "packet";
    case TlsFragment::record: return "record";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    // Such a value reads as "auto".
    return "auto";
}

std::string toString(TlsFragment fragment)
{
    return "TlsFragment." + std::string(name(fragment));
}

std::optional<TlsFragment> tlsFragmentNamed(std::string_view value)
{
    for (const TlsFragment fragment : {TlsFragment::off, TlsFragment::automatic, TlsFragment::packet, TlsFragment::record})
        if (value == name(fragment))
            return fragment;
    return std::nullopt;
}

TlsFragment tlsFragmentByName(std::string_view value)
{
    return tlsFragmentNamed(value).value_or(TlsFragment::automatic);
}

} // namespace keln
