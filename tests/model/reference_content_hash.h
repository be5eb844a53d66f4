// The first content hasher: one byte at a time, the fourth hash byte a serial chain. Kept as
// the reference that the faster hasher must match byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace reference {

// Only the byte sequence up to the first zero byte decides the result. Each byte goes through the
// same serial update with a running index, so splitting the input into pieces differently gives
// the same four bytes.
class ContentHasher {
public:
    void put(const char* bytes, std::size_t length) {
        if (stopped_) return;
        // Pieces under 1024 bytes are gathered. The buffer is flushed first if the piece would
        // overflow it, so gathered_length_ never passes 4096.
        if (length < GATHERED / 4) {
            if (gathered_length_ + length > GATHERED) flush();
            std::memcpy(gathered_ + gathered_length_, bytes, length);
            gathered_length_ += length;
            return;
        }
        // The gathered bytes are hashed before the large piece so that byte order is kept.
        flush();
        hash(bytes, length);
    }

    void finish(unsigned char out[4]) const {
        // Works on a copy, so finish leaves the hasher's state unchanged and more input can still
        // be put afterwards.
        ContentHasher all = *this;
        all.flush();
        out[0] = static_cast<unsigned char>(all.products_ & 0xFF);
        out[1] = static_cast<unsigned char>((all.products_ >> 8) & 0xFF);
        out[2] = static_cast<unsigned char>(((all.products_ >> 16) ^ all.bytes_) & 0xFF);
        out[3] = static_cast<unsigned char>(all.h3_ & 0xFF);
    }

private:
    static constexpr std::size_t GATHERED = 4096;

    void flush() {
        const std::size_t length = gathered_length_;
        gathered_length_ = 0;
        hash(gathered_, length);
    }

    void hash(const char* bytes, std::size_t length) {
        if (stopped_) return;
        // Bytes before the first zero still count. stopped_ drops the rest of this piece and every
        // later put.
        if (const void* zero = std::memchr(bytes, '\0', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
            stopped_ = true;
        }
        uint32_t products = products_, all = bytes_, h3 = h3_, i = index_;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
        for (std::size_t k = 0; k < length; ++k, ++i) {
            const uint32_t a = p[k];
            // Each byte is weighted by its index: byte 0x41 at index 2 gives 0x82. h3 adds each
            // byte to a value that depends on the previous h3, so it is a serial chain.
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

    char gathered_[GATHERED];
    std::size_t gathered_length_ = 0;
    uint32_t products_ = 0;
    uint32_t bytes_ = 0;
    uint32_t h3_ = 0;
    uint32_t index_ = 0;
    bool stopped_ = false;
};

}  // namespace reference
