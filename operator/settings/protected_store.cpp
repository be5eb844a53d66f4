/*
 * Seals and opens secrets with libsodium's secretbox under one per-user key, which is read from
 * the key file or, on a first protect, created there. Both protect and unprotect get the key
 * through obtain_key, which keeps it in guarded memory for the object's life, so the file is not
 * read again once the key is loaded. Only protect may create the key file. Each failure leaves a
 * plain-words reason in problem_ and a debug line, never the secret. The stored text is the mark
 * followed by base64 of the nonce, then the MAC and the ciphertext.
 */
#include "operator/settings/protected_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "model/debug_log.h"

const char* const SodiumProtectedStore::MARK = "{sbx1}";

namespace {

// sodium_init runs once, on the first call, through the function-local static. A failed start
// stays failed for the rest of the run.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Loops because read may return fewer bytes than asked. EINTR retries, while an error or end of
// file before n bytes gives false; with O_NONBLOCK, EAGAIN also counts as failure.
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

// The same loop for write: a partial write continues where it stopped, and a zero or failed write
// gives false.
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

// key_ starts null, so the key file is not touched until the first protect or unprotect.
SodiumProtectedStore::SodiumProtectedStore(std::string key_path)
    : key_path_(std::move(key_path)), key_(nullptr) {}

SodiumProtectedStore::~SodiumProtectedStore() {
    if (key_) sodium_free(key_);  // wipes the key
}

// A prefix test over the mark's length from position 0. Shorter text compares unequal, so an empty
// or plain value reads as unprotected.
bool SodiumProtectedStore::is_protected(const std::string& stored) const {
    return stored.compare(0, std::strlen(MARK), MARK) == 0;
}

// Returns at once when the key is already loaded. Otherwise it reads an existing file only if it
// is a regular file of exactly crypto_secretbox_KEYBYTES bytes. When the file is missing and
// create is set, it makes a fresh random key. Every failing path frees the guarded buffer, so key_
// stays null and a later call tries again.
bool SodiumProtectedStore::obtain_key(bool create) {
    if (key_) return true;
    // refuse records the reason for problem() and returns false, so each failure exits in one
    // statement.
    auto refuse = [this](const std::string& why) {
        problem_ = why;
        debug_log("SodiumProtectedStore::obtain_key", DBG_FILE, "%s.\n", why.c_str());
        return false;
    };
    const std::string file = "the key file " + key_path_;
    if (!sodium_ready()) return refuse("the crypto library cannot start");
    if (key_path_.empty()) return refuse("there is no place for a key file");
    // sodium_malloc places the key in guarded memory; sodium_free wipes it.
    unsigned char* key = static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES));
    if (!key) return refuse("there is no memory for the key");

    // Without waiting: a FIFO put in the key's place must not hold the program up.
    int fd = open(key_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st;
        std::string why;
        if (fstat(fd, &st) != 0) {
            why = file + " cannot be read (" + std::strerror(errno) + ")";
        } else if (S_ISDIR(st.st_mode)) {
            why = file + " is a folder";
        } else if (!S_ISREG(st.st_mode)) {
            why = file + " is not a regular file";
        } else if (st.st_size != static_cast<off_t>(crypto_secretbox_KEYBYTES)) {
            // The size check rejects a truncated or padded file before any byte is read. A 31-byte
            // file with libsodium's 32-byte key is reported as holding 31 bytes instead of 32.
            why = file + " is damaged: it holds " + std::to_string(st.st_size) +
                  " bytes instead of " + std::to_string(crypto_secretbox_KEYBYTES);
        } else if (!read_exact(fd, key, crypto_secretbox_KEYBYTES)) {
            why = file + " cannot be read";
        } else if ((st.st_mode & 077) && fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            // Someone widened the file's mode; nobody but the user may read the key.
            debug_log("SodiumProtectedStore::obtain_key", DBG_FILE,
                      "Key file %s is readable by others and its mode cannot be changed.\n",
                      key_path_.c_str());
        }
        close(fd);
        // A widened mode that cannot be narrowed is only logged: why stays empty, so the key is
        // still accepted.
        if (!why.empty()) {
            sodium_free(key);
            return refuse(why);
        }
        key_ = key;
        return true;
    }
    // Any open failure other than a missing file is refused. A missing file is also refused when
    // create is false, so unprotect never creates a key.
    if (errno != ENOENT || !create) {
        const std::string why = errno == ENOENT
                                    ? file + " does not exist"
                                    : file + " cannot be opened (" + std::strerror(errno) + ")";
        sodium_free(key);
        return refuse(why);
    }

    // O_EXCL with O_NOFOLLOW makes creation fail rather than reuse a file or follow a link that
    // appeared after the first open.
    fd = open(key_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // errno is saved before sodium_free can change it. On EEXIST the retry runs with create
        // false, so it reads the other file and cannot recurse again.
        const int error = errno;
        sodium_free(key);
        // Another instance may have made it just now.
        if (error == EEXIST) return obtain_key(false);
        return refuse(file + " cannot be created (" + std::strerror(error) + ")");
    }
    crypto_secretbox_keygen(key);
    // The umask may have cleared bits from open's mode, so fchmod sets exactly user read and
    // write. fsync makes the key durable before it seals anything.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
              write_exact(fd, key, crypto_secretbox_KEYBYTES) && fsync(fd) == 0;
    // close is checked as well because some file systems report write errors only there. ok stays
    // false if either step failed.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        // A partly written key file is removed, so the next attempt creates a new key instead of
        // refusing a damaged file.
        unlink(key_path_.c_str());
        sodium_free(key);
        return refuse(file + " cannot be written");
    }
    key_ = key;
    return true;
}

// An empty secret gives an empty stored text and true without touching the key file. For example,
// a 10-byte secret makes a 24 + 16 + 10 = 50-byte box, which base64 turns into 68 characters after
// the mark.
bool SodiumProtectedStore::protect(const std::string& secret, std::string& stored) {
    stored.clear();
    problem_.clear();
    if (secret.empty()) return true;
    if (!obtain_key(true)) {
        debug_log("SodiumProtectedStore::protect", DBG_FILE,
                  "No key to protect a secret with; it is not stored.\n");
        return false;
    }
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   secret.size());
    unsigned char* nonce = box.data();
    // A fresh random nonce per call means sealing the same secret twice gives different texts. The
    // nonce sits at the front of the box so unprotect can find it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                          nonce, key_);
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    // ENCODED_LEN counts the terminating null, so text.data() can be appended as a C string.
    std::vector<char> text(sodium_base64_ENCODED_LEN(box.size(), variant));
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), variant);
    stored = MARK;
    stored += text.data();
    return true;
}

// Text without the mark gives false with problem_ left empty, unlike a damaged value.
bool SodiumProtectedStore::unprotect(const std::string& stored, std::string& secret) {
    secret.clear();
    problem_.clear();
    if (!is_protected(stored)) return false;
    const char* text = stored.c_str() + std::strlen(MARK);
    size_t text_len = stored.size() - std::strlen(MARK);
    std::vector<unsigned char> box(text_len);  // base64 only ever shrinks
    size_t box_len = 0;
    const size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Decoding ignores no characters. A non-base64 character, or a decoded length below nonce plus
    // MAC (40 bytes), counts as damage.
    if (sodium_base642bin(box.data(), box.size(), text, text_len, nullptr, &box_len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        box_len < overhead) {
        problem_ = "the stored value is damaged";
        debug_log("SodiumProtectedStore::unprotect", DBG_FILE,
                  "A protected value is damaged; it is ignored.\n");
        return false;
    }
    // The key is fetched only after decoding, so a damaged value is reported as damaged even when
    // no key file exists.
    if (!obtain_key(false)) {
        debug_log("SodiumProtectedStore::unprotect", DBG_FILE,
                  "No key to open a protected value with (%s); it is ignored.\n",
                  key_path_.c_str());
        return false;
    }
    // One byte more than the plaintext, so the buffer is never empty, even for a box of exactly 40
    // bytes.
    std::vector<unsigned char> clear(box_len - overhead + 1);
    // The MAC and ciphertext start after the nonce. A different key or any altered byte fails the
    // MAC check, and secret stays empty.
    if (crypto_secretbox_open_easy(clear.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                   box_len - crypto_secretbox_NONCEBYTES, box.data(), key_) != 0) {
        problem_ = "the stored value was sealed with another key";
        debug_log("SodiumProtectedStore::unprotect", DBG_FILE,
                  "A protected value does not open with this user's key; it is ignored.\n");
        return false;
    }
    secret.assign(reinterpret_cast<const char*>(clear.data()), box_len - overhead);
    // The plaintext is wiped from the buffer once it has been copied into secret.
    sodium_memzero(clear.data(), clear.size());
    return true;
}
