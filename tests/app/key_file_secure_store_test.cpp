// The Linux key file: made once, private, never replaced.
#include <platform/posix/secure_store/key_file_secure_store.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

using keln::KeyFileSecureStore;
using keln::SecureDataError;
using keln::SecureStoreUnavailable;
namespace fs = std::filesystem;

namespace {

// Each test starts and ends with an empty directory named after the process id, so runs in
// separate processes do not collide.
class KeyFileTest : public ::testing::Test {
protected:
    KeyFileTest()
    {
        fs::remove_all(_root);
        fs::create_directories(_root);
    }
    ~KeyFileTest() override { fs::remove_all(_root); }

    std::string keyFile() const { return (_root / "config" / "kelnvpn" / "secure.key").string(); }

    static unsigned modeOf(const std::string& path)
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
        // so values such as 0600 compare directly.
        return info.st_mode & 07777;
    }

    static std::string contentOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path _root = fs::temp_directory_path() / ("keln-key-" + std::to_string(::getpid()));
};

} // namespace

TEST_F(KeyFileTest, MakesAPrivateKeyOnceAndKeepsUsingIt)
{
    std::string sealed;
    {
        KeyFileSecureStore store(keyFile());
        sealed = store.protect("value");
    }
    // The key file may be read and written only by its owner, and its directory is owner-only too.
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(modeOf(fs::path(keyFile()).parent_path().string()), 0700u);
    const std::string key = contentOf(keyFile());
    // 32 raw key bytes.
    EXPECT_EQ(key.size(), 32u);
    // Version byte, 12-byte nonce, the five bytes, 16-byte tag.
    EXPECT_EQ(sealed.size(), 1u + 12 + 5 + 16);
    EXPECT_EQ(sealed[0], 1);

    KeyFileSecureStore later(keyFile());
    EXPECT_EQ(later.unprotect(sealed), "value");
    // A second store on the same path reuses the existing key and leaves it byte for byte
    // unchanged; the first entry found in the directory must be the key itself.
    EXPECT_EQ(contentOf(keyFile()), key);
    EXPECT_EQ(fs::directory_iterator(fs::path(keyFile()).parent_path())->path().filename(), "secure.key");
}

TEST_F(KeyFileTest, AnotherKeyCannotReadTheValue)
{
    const std::string sealed = KeyFileSecureStore(keyFile()).protect("value");
    // With the file gone, the next store makes a fresh key, which must refuse the old value with
    // an error.
    fs::remove(keyFile());
    EXPECT_THROW(KeyFileSecureStore(keyFile()).unprotect(sealed), SecureDataError);
}

TEST_F(KeyFileTest, AnUnusableExistingKeyIsAnErrorAndStaysAsItIs)
{
    // Each key file is planted before first use; none may be replaced.
    struct Case {
        const char* name;
        std::string content;
        unsigned mode;
    };
    // 31 and 33 bytes sit on either side of the 32-byte length, 0644 lets others read the key, and
    // 0000 lets no one open it.
    const Case cases[] = {
        {"short", std::string(31, 'k'), 0600},
        {"long", std::string(33, 'k'), 0600},
        {"readable by others", std::string(32, 'k'), 0644},
        {"unreadable", std::string(32, 'k'), 0000},
    };
    for (const auto& c : cases) {
        fs::remove_all(_root);
        fs::create_directories(fs::path(keyFile()).parent_path());
        {
            std::ofstream(keyFile(), std::ios::binary) << c.content;
        }
        ::chmod(keyFile().c_str(), c.mode);
        if (c.mode == 0000 && ::geteuid() == 0)
            continue; // root reads any file
        KeyFileSecureStore store(keyFile());
        EXPECT_THROW(store.protect("x"), SecureStoreUnavailable) << c.name;
        ::chmod(keyFile().c_str(), 0600);
        EXPECT_EQ(contentOf(keyFile()), c.content) << c.name;
    }
}

TEST_F(KeyFileTest, AKeyThatIsALinkIsNotFollowed)
{
    fs::create_directories(fs::path(keyFile()).parent_path());
    const std::string elsewhere = (_root / "elsewhere.key").string();
    {
        std::ofstream(elsewhere, std::ios::binary) << std::string(32, 'k');
    }
    ::chmod(elsewhere.c_str(), 0600);
    // A link stands where the key should be, pointing at a valid 32-byte private file, and it is
    // still refused.
    fs::create_symlink(elsewhere, keyFile());
    EXPECT_THROW(KeyFileSecureStore(keyFile()).protect("x"), SecureStoreUnavailable);
}
