#pragma once
// The parts of the system's cipher library (OpenSSL's libcrypto) that the key
// file store uses, loaded the first time a value is sealed or opened rather
// than with the program: most starts never need it, and loading it costs the
// window's start several milliseconds.
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace keln {

struct CipherLibrary {
    decltype(&::RAND_bytes) randomBytes;
    decltype(&::EVP_CIPHER_CTX_new) newContext;
    decltype(&::EVP_CIPHER_CTX_free) freeContext;
    decltype(&::EVP_CIPHER_CTX_ctrl) control;
    decltype(&::EVP_aes_256_gcm) aes256Gcm;
    decltype(&::EVP_EncryptInit_ex) encryptInit;
    decltype(&::EVP_EncryptUpdate) encryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) encryptFinal;
    decltype(&::EVP_DecryptInit_ex) decryptInit;
    decltype(&::EVP_DecryptUpdate) decryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal;
};

// Loaded once and kept; throws SecureStoreUnavailable when the library or
// one of its functions is missing (a later call tries again).
const CipherLibrary& cipherLibrary();

} // namespace keln
