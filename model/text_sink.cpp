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
    // The first three hash bytes are xors, so they are gathered in two words and split at
    // the end; only the fourth depends on the order of its steps. Xor and addition carry
    // nothing downwards, so h3 may keep high bits until the end.
    uint32_t products = products_, all = bytes_, h3 = h3_, i = index_;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t k = 0; k < length; ++k, ++i) {
        const uint32_t a = p[k];
        const uint32_t c = a * i;
        products ^= c;
        all ^= a;
        h3 = (h3 ^ (c >> 24)) + a;
    }
    products_ = products;
    bytes_ = all;
    h3_ = h3;
    index_ = i;
}

void ContentHasher::finish(unsigned char out[4]) const {
    // What is still gathered is hashed in a copy, so that more may be put afterwards.
    ContentHasher all = *this;
    all.flush();
    out[0] = static_cast<unsigned char>(all.products_ & 0xFF);
    out[1] = static_cast<unsigned char>((all.products_ >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>(((all.products_ >> 16) ^ all.bytes_) & 0xFF);
    out[3] = static_cast<unsigned char>(all.h3_ & 0xFF);
}
