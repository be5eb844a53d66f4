// The per-user protected store for secrets kept in the settings file (the saved network
// password): values are sealed with a per-user key so that the file never holds them in the
// clear. A sealed value carries a mark, so that a plain value from an older file can still be
// told apart and read.
#pragma once

#include <string>

class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;
    // True when the stored text carries this store's mark.
    virtual bool is_protected(const std::string& stored) const = 0;
    // The text to store for a secret; an empty secret stays empty. False when the secret
    // cannot be protected: the caller then stores nothing.
    virtual bool protect(const std::string& secret, std::string& stored) = 0;
    // The secret of a stored text with the mark; false (secret emptied) when it cannot be
    // opened. Diagnostic lines never contain the value.
    virtual bool unprotect(const std::string& stored, std::string& secret) = 0;

    // Why the last protect or unprotect failed, in plain words for the user ("the key file
    // ... is a folder"); never holds a secret.
    const std::string& problem() const { return problem_; }

protected:
    std::string problem_;
};

// libsodium's secretbox (XSalsa20-Poly1305) under a random key kept in a file of mode 0600,
// created on first use. Stored form: the mark "{sbx1}" and base64 of nonce and sealed box.
class SodiumProtectedStore : public ProtectedStore {
public:
    explicit SodiumProtectedStore(std::string key_path);
    ~SodiumProtectedStore() override;
    SodiumProtectedStore(const SodiumProtectedStore&) = delete;
    SodiumProtectedStore& operator=(const SodiumProtectedStore&) = delete;

    bool is_protected(const std::string& stored) const override;
    bool protect(const std::string& secret, std::string& stored) override;
    bool unprotect(const std::string& stored, std::string& secret) override;

    const std::string& key_path() const { return key_path_; }

    static const char* const MARK;

private:
    // Reads the key file; with create, makes it when it does not exist yet.
    bool obtain_key(bool create);

    std::string key_path_;
    unsigned char* key_;  // crypto_secretbox_KEYBYTES bytes in guarded memory, or null
};
