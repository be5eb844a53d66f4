#include "model/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length around the sixteen-byte steps, with the byte sought at every place (or
// nowhere), and bytes right past the text that must not count.
TEST(HoldsEither, FindsEitherByteAnywhereAndNothingBeyond) {
    for (std::size_t length = 0; length <= 50; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const char sought : {'\\', '<'}) {
                std::string room(length, 'x');
                room += "<\\<\\";  // past the end of the view
                if (at < length) room[at] = sought;
                const std::string_view text(room.data(), length);
                EXPECT_EQ(holds_either(text, '\\', '<'), at < length)
                    << "length " << length << " at " << at;
            }
        }
    }
    EXPECT_TRUE(holds_either("\xff\x80<", '<', '\\'));
    EXPECT_FALSE(holds_either("\xff\x80\x3b", '<', '\\'));
}

}  // namespace
