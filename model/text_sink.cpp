#include "model/text_sink.h"

#include <cstring>

void ContentHasher::put(const char* bytes, std::size_t length) {
    if (stopped_) return;
    if (length < GATHERED / 4) {
        if (gathered_length_ + length > GATHERED) flush();
        std::memcpy(gathered_ + gathered_length_, bytes, length);
        gathered_length_ += length;
        return;
    }
    flush();
    hash(bytes, length);
}

void ContentHasher::flush() {
    const std::size_t length = gathered_length_;
    gathered_length_ = 0;
    hash(gathered_, length);
}

void ContentHasher::hash(const char* bytes, std::size_t length) {
    if (stopped_) return;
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
