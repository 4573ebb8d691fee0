// Windows data protection for the current user: no description, no extra
// entropy, no prompt, never any user interface. The functions are bound by
// name once and kept for the life of the process.
#include "secure_store/secure_store.hpp"

#include <windows.h>

#include <cstring>
#include <memory>

namespace keln {
namespace {

struct Blob {
    DWORD size;
    BYTE* data;
};

using CryptFunction = BOOL(WINAPI*)(Blob*, LPCWSTR, Blob*, PVOID, PVOID, DWORD, Blob*);
using CryptUnprotectFunction = BOOL(WINAPI*)(Blob*, LPWSTR*, Blob*, PVOID, PVOID, DWORD, Blob*);
using LocalFreeFunction = HLOCAL(WINAPI*)(HLOCAL);

constexpr DWORD uiForbidden = 1; // CRYPTPROTECT_UI_FORBIDDEN

struct Api {
    CryptFunction protect = nullptr;
    CryptUnprotectFunction unprotect = nullptr;
    LocalFreeFunction localFree = nullptr;
};

template <typename F>
F bind(HMODULE module, const char* name)
{
    return module == nullptr ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const Api& api()
{
    static const Api bound = [] {
        Api a;
        // From the system folder only: a crypt32.dll planted beside the
        // program must not be loaded.
        const HMODULE crypt32 = LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
        a.protect = bind<CryptFunction>(crypt32, "CryptProtectData");
        a.unprotect = bind<CryptUnprotectFunction>(crypt32, "CryptUnprotectData");
        a.localFree = bind<LocalFreeFunction>(kernel32, "LocalFree");
        return a;
    }();
    if (bound.protect == nullptr || bound.unprotect == nullptr || bound.localFree == nullptr)
        throw SecureStoreUnavailable("data protection API not available");
    return bound;
}

class DataProtectionStore final : public SecureStore {
public:
    std::string protect(std::string_view plain) override { return run(plain, true); }
    std::string unprotect(std::string_view sealed) override { return run(sealed, false); }

private:
    static std::string run(std::string_view input, bool protecting)
    {
        const Api& calls = api();
        // At least one byte, so the empty text has a buffer too; freed on
        // every path by the unique_ptr.
        auto buffer = std::make_unique<BYTE[]>(input.empty() ? 1 : input.size());
        if (!input.empty())
            std::memcpy(buffer.get(), input.data(), input.size());
        Blob in{DWORD(input.size()), buffer.get()};
        Blob out{0, nullptr};
        const BOOL ok = protecting
            ? calls.protect(&in, nullptr, nullptr, nullptr, nullptr, uiForbidden, &out)
            : calls.unprotect(&in, nullptr, nullptr, nullptr, nullptr, uiForbidden, &out);
        if (!ok)
            throw SecureDataError();
        std::string result(reinterpret_cast<const char*>(out.data), out.size);
        calls.localFree(out.data);
        return result;
    }
};

} // namespace

SecureStore& SecureStore::forCurrentUser()
{
    static DataProtectionStore store;
    return store;
}

} // namespace keln
