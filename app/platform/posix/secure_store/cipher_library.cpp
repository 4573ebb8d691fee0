/*
 * Opens the cipher library named by KELN_CIPHER_LIBRARY at run time and looks up each function the
 * key file store uses into one CipherLibrary table, built on the first call of cipherLibrary.
 * RTLD_NOW binds every symbol at load and RTLD_LOCAL keeps them out of the global namespace.
 */
#include "platform/posix/secure_store/cipher_library.hpp"

#include "secure_store/secure_store.hpp"

#include <dlfcn.h>

namespace keln {
namespace {

template <typename Function>
void resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        throw SecureStoreUnavailable(std::string("the cipher library has no ") + name);
}

CipherLibrary load()
{
    // Never closed: the functions are used for the life of the process.
    void* library = ::dlopen(KELN_CIPHER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw SecureStoreUnavailable("the cipher library " KELN_CIPHER_LIBRARY " cannot be loaded");
    CipherLibrary functions{};
    try {
        resolve(library, "RAND_bytes", functions.randomBytes);
        resolve(library, "EVP_CIPHER_CTX_new", functions.newContext);
        resolve(library, "EVP_CIPHER_CTX_free", functions.freeContext);
        resolve(library, "EVP_CIPHER_CTX_ctrl", functions.control);
        resolve(library, "EVP_aes_256_gcm", functions.aes256Gcm);
        resolve(library, "EVP_EncryptInit_ex", functions.encryptInit);
        resolve(library, "EVP_EncryptUpdate", functions.encryptUpdate);
        resolve(library, "EVP_EncryptFinal_ex", functions.encryptFinal);
        resolve(library, "EVP_DecryptInit_ex", functions.decryptInit);
        resolve(library, "EVP_DecryptUpdate", functions.decryptUpdate);
        resolve(library, "EVP_DecryptFinal_ex", functions.decryptFinal);
    } catch (...) {
        ::dlclose(library);
        throw;
    }
    return functions;
}

} // namespace

const CipherLibrary& cipherLibrary()
{
    // A function-local static: its initialisation is thread-safe, and when load throws, the next
    // call runs load again.
    static const CipherLibrary functions = load();
    return functions;
}

} // namespace keln
