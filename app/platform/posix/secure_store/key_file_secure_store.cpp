/*
 * Seals and opens values with AES-256-GCM through the loaded cipher table, under one 32-byte key
 * kept in a file of the user's. key() gets the key under a mutex: it makes the key folder private,
 * reads the key file, creates it once if absent, reads it back and caches the bytes for the
 * store's lifetime. protect and unprotect each call key() first, then use a fresh cipher context
 * for one message. Failures reaching the key or the library throw SecureStoreUnavailable; a failed
 * seal or open, including a wrong tag, throws SecureDataError.
 */
#include "platform/posix/secure_store/key_file_secure_store.hpp"

#include "platform/posix/secure_store/cipher_library.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keln {
namespace {

constexpr std::size_t keyBytes = 32;
constexpr std::size_t nonceBytes = 12;
constexpr std::size_t tagBytes = 16;
// Written as the first byte of each sealed value; unprotect rejects any other value before
// touching the key.
constexpr char version = 1;

struct CipherContextFree {
    // Frees through the loaded library; contexts come only from newContext, which has already
    // loaded it.
    void operator()(EVP_CIPHER_CTX* context) const { cipherLibrary().freeContext(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

[[noreturn]] void unavailable(const std::string& what)
{
    throw SecureStoreUnavailable(what);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // Example: "/a/b" gives "/a", "/a" gives "/", and a name with no slash also gives "/".
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Parents as the user's own folders; the key's own folder 0700 and the
// user's, or the key is not trusted.
void ensurePrivateFolder(const std::string& folder)
{
    // Creates each prefix in turn, e.g. "/h/u/k" tries "/h", "/h/u", then "/h/u/k"; existing ones
    // fail with EEXIST and are left as they are, so only newly made folders get 0700.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            unavailable("cannot create the key folder");
    }
    struct stat info {};
    // lstat so a symlink in place of the folder fails S_ISDIR; the owner must be the effective
    // user.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        unavailable("the key folder is not the user's own");
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        unavailable("cannot make the key folder private");
}

// Nothing when there is no key file; an error for any key file that is not
// exactly a private key of ours.
std::optional<std::string> readKey(const std::string& path)
{
    // O_NOFOLLOW makes a symlinked key file fail to open, which is reported as unreadable, not as
    // missing.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        unavailable("the key file cannot be read");
    }
    struct stat info {};
    // Checked on the open descriptor, so the file examined is the file read; its size must be
    // exactly 32 bytes.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 0077) != 0 || info.st_size != off_t(keyBytes))
        unavailable("the key file is not a private key of this user");
    std::string key(keyBytes, '\0');
    std::size_t got = 0;
    // Loops because read may return fewer bytes; reaching end of file early (n == 0) is an error.
    while (got < keyBytes) {
        const ssize_t n = ::read(fd.get(), key.data() + got, keyBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            unavailable("the key file cannot be read");
        got += std::size_t(n);
    }
    return key;
}

// Written in full under a temporary name (O_CREAT|O_EXCL, 0600) and then
// published with link(), which never replaces an existing key: a crash
// leaves no half key behind, and of two racing processes the first wins.
void createKey(const std::string& path)
{
    std::string key(keyBytes, '\0');
    if (cipherLibrary().randomBytes(reinterpret_cast<unsigned char*>(key.data()), int(keyBytes)) != 1)
        unavailable("no random source for the key");
    // A per-process name keeps racing processes on separate temporaries; a leftover from an
    // earlier run with the same pid is removed first, since O_EXCL would refuse it.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    {
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            unavailable("cannot create the key file");
        // Synced before linking so the published name never points at unwritten data.
        const bool written = ::write(fd.get(), key.data(), keyBytes) == ssize_t(keyBytes) && ::fsync(fd.get()) == 0;
        if (!written) {
            ::unlink(temporary.c_str());
            unavailable("cannot write the key file");
        }
    }
    // errno is saved before unlink can change it. EEXIST means another process published a key
    // first; its key is then the one read back.
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (!linked && linkError != EEXIST)
        unavailable("cannot create the key file");
    // Syncs the folder so the new directory entry survives a crash; a failure here is ignored.
    Descriptor folder(::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

const unsigned char* bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

CipherContext newContext()
{
    CipherContext context(cipherLibrary().newContext());
    if (!context)
        unavailable("no cipher context");
    return context;
}

} // namespace

std::string KeyFileSecureStore::defaultKeyFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and the HOME fallback is used instead.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            unavailable("no home folder for the key file");
        base = std::string(home) + "/.config";
    }
    return base + "/kelnvpn/secure.key";
}

std::string KeyFileSecureStore::key()
{
    std::lock_guard lock(_mutex);
    // Cached after the first success; a throw leaves nothing cached, so the next call runs the
    // whole path again.
    if (_key)
        return *_key;
    ensurePrivateFolder(parentOf(_keyFile));
    auto key = readKey(_keyFile);
    if (!key) {
        createKey(_keyFile);
        // Read back rather than reusing the bytes just made, since a racing process's key may have
        // won the link.
        key = readKey(_keyFile);
        if (!key)
            unavailable("the key file vanished");
    }
    _key = std::move(key);
    return *_key;
}

std::string KeyFileSecureStore::protect(std::string_view plain)
{
    const std::string secret = key();
    // Example: a 5-byte value seals to 1 + 12 + 5 + 16 = 34 bytes: version, nonce, ciphertext of
    // the same length, tag.
    std::string sealed(1 + nonceBytes + plain.size() + tagBytes, '\0');
    sealed[0] = version;
    unsigned char* nonce = bytes(sealed) + 1;
    const CipherLibrary& cipher = cipherLibrary();
    if (cipher.randomBytes(nonce, int(nonceBytes)) != 1)
        unavailable("no random source for the nonce");
    auto context = newContext();
    int length = 0;
    int tail = 0;
    // The version byte goes in as additional authenticated data (null output), so changing it
    // breaks the tag. GCM writes as many ciphertext bytes as it reads, so the final call adds none
    // and the tag lands right after the ciphertext.
    const bool ok = cipher.encryptInit(context.get(), cipher.aes256Gcm(), nullptr, nullptr, nullptr) == 1
        && cipher.control(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceBytes), nullptr) == 1
        && cipher.encryptInit(context.get(), nullptr, nullptr, bytes(secret), nonce) == 1
        && cipher.encryptUpdate(context.get(), nullptr, &length, bytes(sealed), 1) == 1
        && cipher.encryptUpdate(context.get(), nonce + nonceBytes, &length, bytes(plain), int(plain.size())) == 1
        && cipher.encryptFinal(context.get(), nonce + nonceBytes + length, &tail) == 1
        && cipher.control(context.get(), EVP_CTRL_GCM_GET_TAG, int(tagBytes), nonce + nonceBytes + plain.size())
            == 1;
    if (!ok)
        throw SecureDataError();
    return sealed;
}

std::string KeyFileSecureStore::unprotect(std::string_view sealed)
{
    // Anything shorter than 29 bytes cannot hold version, nonce and tag; an empty ciphertext is
    // accepted.
    if (sealed.size() < 1 + nonceBytes + tagBytes || sealed[0] != version)
        throw SecureDataError();
    const std::string secret = key();
    const unsigned char* nonce = bytes(sealed) + 1;
    const std::size_t cipherBytes = sealed.size() - 1 - nonceBytes - tagBytes;
    // The tag is copied into a writable buffer for the set-tag control call.
    std::vector<unsigned char> tag(nonce + nonceBytes + cipherBytes, nonce + nonceBytes + cipherBytes + tagBytes);
    std::string plain(cipherBytes, '\0');
    const CipherLibrary& cipher = cipherLibrary();
    auto context = newContext();
    int length = 0;
    int tail = 0;
    // The final call checks the tag, so a changed version byte, nonce or ciphertext, or another
    // key, fails there and the partly decrypted text is dropped with the throw.
    const bool ok = cipher.decryptInit(context.get(), cipher.aes256Gcm(), nullptr, nullptr, nullptr) == 1
        && cipher.control(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceBytes), nullptr) == 1
        && cipher.decryptInit(context.get(), nullptr, nullptr, bytes(secret), nonce) == 1
        && cipher.decryptUpdate(context.get(), nullptr, &length, bytes(sealed), 1) == 1
        && cipher.decryptUpdate(context.get(), bytes(plain), &length, nonce + nonceBytes, int(cipherBytes)) == 1
        && cipher.control(context.get(), EVP_CTRL_GCM_SET_TAG, int(tagBytes), tag.data()) == 1
        && cipher.decryptFinal(context.get(), bytes(plain) + length, &tail) == 1;
    if (!ok)
        throw SecureDataError();
    return plain;
}

SecureStore& SecureStore::forCurrentUser()
{
    // One store per process; if defaultKeyFile throws, the static is not built and the next call
    // tries again.
    static KeyFileSecureStore store(KeyFileSecureStore::defaultKeyFile());
    return store;
}

} // namespace keln
