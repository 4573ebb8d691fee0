/*
 * Converts between plain text and its "dpapi:"-prefixed Base64 form. protect seals the text
 * through the SecureStore, and unprotect checks the prefix, the Base64 and the UTF-8 around
 * unsealing. A SecureDataError becomes a DpapiFormatError with the same message, while
 * SecureStoreUnavailable propagates unchanged.
 */
#include "secure_store/dpapi.hpp"

#include <keln/base64.hpp>
#include <keln/text.hpp>

namespace keln {

std::string Dpapi::protect(std::string_view text) const
{
    try {
        return std::string(prefix) + base64::encode(_store.protect(text));
    } catch (const SecureDataError& e) {
        throw DpapiFormatError(e.what());
    }
}

std::string Dpapi::unprotect(std::string_view value) const
{
    if (value.substr(0, prefix.size()) != prefix)
        throw DpapiFormatError("Not a DPAPI value");
    const auto sealed = base64::decode(value.substr(prefix.size()));
    if (!sealed)
        throw DpapiFormatError("invalid Base64");
    std::string plain;
    try {
        plain = _store.unprotect(*sealed);
    } catch (const SecureDataError& e) {
        throw DpapiFormatError(e.what());
    }
    // Checked after unsealing, so bytes that are not UTF-8 are rejected rather than returned as
    // text.
    if (!text::isValidUtf8(plain))
        throw DpapiFormatError("invalid UTF-8");
    return plain;
}

} // namespace keln
