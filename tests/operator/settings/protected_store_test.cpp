/*
 * Tests the key-file-backed secret store. Sealed text differs from the plain secret and opens
 * again through a second store built on the same key file. The key file is made only by a first
 * non-empty protect, with owner-only permissions. Every failed unprotect leaves an empty result
 * and does not echo the secret on stderr. A short key file or a folder at the key path makes
 * protect fail.
 */
#include "operator/settings/protected_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/operator/temp_home.h"

namespace {

// Each test's TempHome has its own folder, so key files never carry over from one test to the
// next.
std::string key_in(const TempHome& home, const char* name = "test.key") {
    return home.dir() + "/" + name;
}

TEST(ProtectedStore, SealsAndOpens) {
    TempHome home;
    SodiumProtectedStore store(key_in(home));
    // The 10-length constructor keeps the embedded NUL; building from the plain literal would stop
    // at "nul".
    const std::string secrets[] = {"a", "pässwörd with blanks", std::string(300, 'x'),
                                   std::string("nul\0inside", 10)};
    for (const auto& secret : secrets) {
        std::string stored, back;
        ASSERT_TRUE(store.protect(secret, stored));
        EXPECT_TRUE(store.is_protected(stored));
        // (A one-letter secret may well occur in base64 text by chance.)
        if (secret.size() > 1) {
            // The secret must not appear in the clear inside the stored text.
            EXPECT_EQ(stored.find(secret), std::string::npos);
        }
        // A fresh store with the same key file opens it too.
        SodiumProtectedStore other(key_in(home));
        ASSERT_TRUE(other.unprotect(stored, back));
        EXPECT_EQ(back, secret);
    }
    // Each sealing takes a fresh nonce.
    std::string one, two;
    store.protect("same", one);
    store.protect("same", two);
    EXPECT_NE(one, two);

    // The first protect above created the key file with owner-only access and a 32-byte length.
    struct stat st;
    ASSERT_EQ(stat(key_in(home).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(ProtectedStore, EmptySecretNeedsNoKey) {
    TempHome home;
    SodiumProtectedStore store(key_in(home));
    std::string stored = "junk";
    // An empty secret gives an empty stored value and overwrites the "junk". It is not treated as
    // protected, and no key file is created.
    EXPECT_TRUE(store.protect("", stored));
    EXPECT_EQ(stored, "");
    EXPECT_FALSE(store.is_protected(stored));
    EXPECT_NE(access(key_in(home).c_str(), F_OK), 0);
}

TEST(ProtectedStore, RefusesWhatDoesNotOpen) {
    TempHome home;
    std::string sealed;
    {
        SodiumProtectedStore store(key_in(home));
        ASSERT_TRUE(store.protect("topsecret", sealed));
    }
    std::string tampered = sealed;
    // Swaps one character near the end of the payload. 'A' becomes 'B' and anything else becomes
    // 'A', so the text always changes.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';

    {
        SodiumProtectedStore other_key(key_in(home, "other.key"));
        std::string dummy;
        // protect on this store creates other.key, whose key differs from test.key.
        other_key.protect("x", dummy);  // makes a different key
    }
    struct Case {
        const char* what;
        std::string stored;
        std::string key;
    };
    const Case cases[] = {
        {"tampered", tampered, key_in(home)},
        {"other key", sealed, key_in(home, "other.key")},
        {"no key file", sealed, key_in(home, "missing.key")},
        {"not base64", "{sbx1}***", key_in(home)},
        {"too short", "{sbx1}AAAA", key_in(home)},
        {"plain", "topsecret", key_in(home)},
    };
    for (const auto& c : cases) {
        SodiumProtectedStore store(c.key);
        // Starts non-empty so the check below shows that a failed unprotect clears the output.
        std::string secret = "left over";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.unprotect(c.stored, secret)) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(secret, "") << c.what;
        EXPECT_EQ(err.find("topsecret"), std::string::npos) << c.what;
    }
    // Opening never makes a key file.
    EXPECT_NE(access(key_in(home, "missing.key").c_str(), F_OK), 0);
}

TEST(ProtectedStore, BadKeyFiles) {
    TempHome home;
    { std::ofstream(key_in(home, "short.key")) << "too short"; }
    SodiumProtectedStore shortkey(key_in(home, "short.key"));
    std::string stored = "x";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shortkey.protect("secret", stored));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stored, "") << "nothing to store in the clear";

    // A key file readable by others is taken but narrowed to the user.
    std::string sealed;
    {
        SodiumProtectedStore store(key_in(home));
        ASSERT_TRUE(store.protect("secret", sealed));
    }
    // Widens the key file to group and world read before a new store opens it.
    ASSERT_EQ(chmod(key_in(home).c_str(), 0644), 0);
    SodiumProtectedStore store(key_in(home));
    std::string back;
    EXPECT_TRUE(store.unprotect(sealed, back));
    EXPECT_EQ(back, "secret");
    struct stat st;
    ASSERT_EQ(stat(key_in(home).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A folder where the key should be cannot serve.
    SodiumProtectedStore folder(home.dir());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(folder.protect("secret", stored));
    testing::internal::GetCapturedStderr();
}

}  // namespace
