/*
 * Hashes the text put into it, in order: pieces shorter than a quarter of the buffer, and blocks
 * whose parts are at most 64 bytes each, are gathered in gathered_ so that content_hash_add sees
 * longer runs. Longer input first flushes what is gathered and is then hashed directly. Hashing
 * stops for good at the first zero byte, which is left out.
 */
#include "model/text_sink.h"

#include <cstring>

#include "model/small_copy.h"

void ContentHasher::put(const char* bytes, std::size_t length) {
    if (stopped_) return;
    if (length < GATHERED / 4) {
        // Flushed first when the piece would overrun the buffer; a piece under a quarter of
        // GATHERED always fits in the emptied buffer.
        if (gathered_length_ + length > GATHERED) flush();
        char* out = gathered_ + gathered_length_;
        if (length <= 64) {
            copy_small(out, bytes, length);
        } else {
            std::memcpy(out, bytes, length);
        }
        gathered_length_ += length;
        return;
    }
    flush();
    hash(bytes, length);
}

void ContentHasher::put_block(const char* head, std::size_t head_length, const char* bytes,
                              std::size_t length) {
    if (stopped_ || head_length > 64 || length > 64) {
        TextSink::put_block(head, head_length, bytes, length);
        return;
    }
    // The 1 is the "\n" written after the block.
    if (gathered_length_ + head_length + length + 1 > GATHERED) flush();
    char* out = gathered_ + gathered_length_;
    if (head_length == 1) {
        *out = *head;  // the plain-text writer's blank line
    } else {
        copy_small(out, head, head_length);
    }
    out += head_length;
    copy_small(out, bytes, length);
    out += length;
    *out++ = '\n';
    gathered_length_ = static_cast<std::size_t>(out - gathered_);
}

void ContentHasher::flush() {
    const std::size_t length = gathered_length_;
    gathered_length_ = 0;
    hash(gathered_, length);
}

void ContentHasher::hash(const char* bytes, std::size_t length) {
    if (stopped_) return;
    // Only the bytes before the zero byte are hashed.
    if (const void* zero = std::memchr(bytes, '\0', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
        stopped_ = true;
    }
    content_hash_add(state_, reinterpret_cast<const unsigned char*>(bytes), length);
}

void ContentHasher::finish(unsigned char out[4]) const {
    // What is still gathered is hashed in a copy, so that more may be put afterwards.
    ContentHasher all = *this;
    all.flush();
    all.state_.finish(out);
}
