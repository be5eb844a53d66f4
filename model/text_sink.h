// Receivers of a serialised subtitle text, piece by piece: into a string, or straight into
// the change-detecting hash, so that a change test never builds the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/content_hash.h"

class TextSink {
public:
    virtual void put(const char* bytes, std::size_t length) = 0;
    // put(head, head_length), put(bytes, length) and put("\n"), as the writers put every
    // subtitle; a sink may take them in one step.
    virtual void put_block(const char* head, std::size_t head_length, const char* bytes,
                           std::size_t length) {
        put(head, head_length);
        put(bytes, length);
        put("\n", 1);
    }

protected:
    ~TextSink() = default;
};

// Appends every piece to a string the caller owns.
class StringSink final : public TextSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void put(const char* bytes, std::size_t length) override { out_.append(bytes, length); }

private:
    std::string& out_;
};

// The four-byte content hash of the bytes put so far, up to the first zero byte among them.
// Small pieces (a serialised list is put a line at a time) are gathered and hashed together.
class ContentHasher final : public TextSink {
public:
    void put(const char* bytes, std::size_t length) override;
    // In one step.
    void put_block(const char* head, std::size_t head_length, const char* bytes,
                   std::size_t length) override;
    // The hash of what was put.
    void finish(unsigned char out[4]) const;

private:
    static constexpr std::size_t GATHERED = 4096;
    void hash(const char* bytes, std::size_t length);
    void flush();

    // Pieces not hashed yet; hashed by the next large piece, a full buffer or finish.
    char gathered_[GATHERED];
    std::size_t gathered_length_ = 0;
    ContentHashState state_;
    bool stopped_ = false;  // a zero byte was seen
};
