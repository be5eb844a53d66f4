/*
 * Keeps secrets as settings text. protect seals a secret with libsodium's secretbox under a
 * per-user key read from key_path_, and stores the marker followed by base64 of the nonce and the
 * sealed bytes; unprotect reverses this. obtain_key loads the key lazily into guarded memory and
 * keeps it until destruction. It creates a missing key file only when protecting, so reading never
 * makes a new key. Every failure is logged and leaves the output string empty.
 */
#include "operator/app/protected_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "model/debug_log.h"

// Prefix that tells a sealed value from plain text; unprotect strips exactly its length before
// decoding.
const char* const SodiumProtectedStore::MARK = "{sbx1}";

namespace {

// The function-local static runs sodium_init once, and every later call returns the kept result.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Loops over short reads and retries on EINTR; end of file or an error before n bytes gives false.
bool read_exact(int fd, unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, buf + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Same loop for writing: a zero-byte write or an error other than EINTR gives false.
bool write_exact(int fd, const unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = write(fd, buf + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

SodiumProtectedStore::SodiumProtectedStore(std::string key_path)
    : key_path_(std::move(key_path)), key_(nullptr) {}

SodiumProtectedStore::~SodiumProtectedStore() {
    if (key_) sodium_free(key_);  // wipes the key
}

// A string shorter than the marker compares unequal, so it counts as unprotected.
bool SodiumProtectedStore::is_protected(const std::string& stored) const {
    return stored.compare(0, std::strlen(MARK), MARK) == 0;
}

bool SodiumProtectedStore::obtain_key(bool create) {
    if (key_) return true;
    if (!sodium_ready()) {
        debug_log("SodiumProtectedStore::obtain_key", DBG_FILE,
                  "The crypto library cannot start.\n");
        return false;
    }
    if (key_path_.empty()) return false;
    unsigned char* key = static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES));
    if (!key) return false;

    // O_NOFOLLOW makes a symbolic link at the key path fail to open, so it is never read as the
    // key.
    int fd = open(key_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        // The file must be regular and exactly one key long; a longer or shorter file is rejected
        // before anything is read.
        bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES) &&
                  read_exact(fd, key, crypto_secretbox_KEYBYTES);
        // A mode fix that fails is only logged; the key is still used.
        if (ok && (st.st_mode & 077)) {
            // Someone widened the file's mode; nobody but the user may read the key.
            if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
                debug_log("SodiumProtectedStore::obtain_key", DBG_FILE,
                          "Key file %s is readable by others and its mode cannot be changed.\n",
                          key_path_.c_str());
        }
        close(fd);
        if (!ok) {
            debug_log("SodiumProtectedStore::obtain_key", DBG_FILE, "Key file %s is not usable.\n",
                      key_path_.c_str());
            sodium_free(key);
            return false;
        }
        key_ = key;
        return true;
    }
    // Any failure other than a missing file, or a missing file while reading, gives up without
    // creating one.
    if (errno != ENOENT || !create) {
        sodium_free(key);
        return false;
    }

    // O_EXCL makes creation fail if the file appeared since the open above, rather than
    // overwriting it.
    fd = open(key_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              S_IRUSR | S_IWUSR);
    if (fd < 0) {
        sodium_free(key);
        // Another instance may have made it just now.
        return errno == EEXIST && obtain_key(false);
    }
    crypto_secretbox_keygen(key);
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
              write_exact(fd, key, crypto_secretbox_KEYBYTES) && fsync(fd) == 0;
    // A failing close also counts as a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        // The partial file is removed so the next attempt creates a fresh key rather than
        // rejecting a short file.
        unlink(key_path_.c_str());
        debug_log("SodiumProtectedStore::obtain_key", DBG_FILE, "Cannot write key file %s.\n",
                  key_path_.c_str());
        sodium_free(key);
        return false;
    }
    key_ = key;
    return true;
}

bool SodiumProtectedStore::protect(const std::string& secret, std::string& stored) {
    stored.clear();
    // An empty secret is stored as an empty string and needs no key.
    if (secret.empty()) return true;
    if (!obtain_key(true)) {
        debug_log("SodiumProtectedStore::protect", DBG_FILE,
                  "No key to protect a secret with; it is not stored.\n");
        return false;
    }
    // Layout is nonce, then MAC and ciphertext. A 5-byte secret gives 24 + 16 + 5 = 45 bytes.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   secret.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                          nonce, key_);
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    // The encoded length includes the terminating NUL: 45 bytes give 60 characters plus 1.
    std::vector<char> text(sodium_base64_ENCODED_LEN(box.size(), variant));
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), variant);
    stored = MARK;
    stored += text.data();
    return true;
}

bool SodiumProtectedStore::unprotect(const std::string& stored, std::string& secret) {
    secret.clear();
    if (!is_protected(stored)) return false;
    const char* text = stored.c_str() + std::strlen(MARK);
    size_t text_len = stored.size() - std::strlen(MARK);
    // Decoded data is never longer than its base64 text, so the buffer size is an upper bound.
    std::vector<unsigned char> box(text_len);  // base64 only ever shrinks
    size_t box_len = 0;
    const size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // With no characters to ignore, any stray character fails decoding; a result shorter than
    // nonce plus MAC cannot be a sealed value.
    if (sodium_base642bin(box.data(), box.size(), text, text_len, nullptr, &box_len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        box_len < overhead) {
        debug_log("SodiumProtectedStore::unprotect", DBG_FILE,
                  "A protected value is damaged; it is ignored.\n");
        return false;
    }
    // Reading passes create as false, so a missing key file makes the value unreadable instead of
    // creating a new key.
    if (!obtain_key(false)) {
        debug_log("SodiumProtectedStore::unprotect", DBG_FILE,
                  "No key to open a protected value with (%s); it is ignored.\n",
                  key_path_.c_str());
        return false;
    }
    // The extra byte keeps the buffer non-empty when the sealed secret was empty.
    std::vector<unsigned char> clear(box_len - overhead + 1);
    if (crypto_secretbox_open_easy(clear.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                   box_len - crypto_secretbox_NONCEBYTES, box.data(), key_) != 0) {
        debug_log("SodiumProtectedStore::unprotect", DBG_FILE,
                  "A protected value does not open with this user's key; it is ignored.\n");
        return false;
    }
    secret.assign(reinterpret_cast<const char*>(clear.data()), box_len - overhead);
    // The plain copy in the buffer is wiped; only secret keeps the text.
    sodium_memzero(clear.data(), clear.size());
    return true;
}
