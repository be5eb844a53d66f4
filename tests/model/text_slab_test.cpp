#include "model/text_slab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "model/subtitle.h"

namespace {

struct Block {
    char* at;
    std::size_t size;
};

// Blocks of every size a subtitle may take, each filled with its own byte.
std::vector<Block> fill_blocks(int count) {
    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i) {
        const std::size_t size = 1 + static_cast<std::size_t>(i * 37) % TextSlab::MAX_BLOCK;
        char* at = static_cast<char*>(TextSlab::allocate(size));
        if (!at) break;
        std::memset(at, i & 0x7F, size);
        blocks.push_back({at, size});
    }
    return blocks;
}

TEST(TextSlab, BlocksAreSeparateAlignedAndOnlyOfSlabSizes) {
    EXPECT_EQ(TextSlab::allocate(0), nullptr);
    EXPECT_EQ(TextSlab::allocate(TextSlab::MAX_BLOCK + 1), nullptr);
    const std::vector<Block> blocks = fill_blocks(5000);  // a few hundred chunks' worth
    ASSERT_EQ(blocks.size(), 5000u);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].at) % 4, 0u);
        // Nothing written later reached this block.
        for (std::size_t k = 0; k < blocks[i].size; ++k) {
            if (blocks[i].at[k] != static_cast<char>(i & 0x7F)) {
                ADD_FAILURE() << "block " << i << " changed at " << k;
                break;
            }
        }
    }
    for (const Block& b : blocks) TextSlab::release(b.at, b.size);
}

// The chunk this thread carves stays counted; made sure of before counting.
void start_carving() {
    TextSlab::release(TextSlab::allocate(1), 1);
}

TEST(TextSlab, ChunksGoWithTheirLastBlockWhateverThreadReleasesIt) {
    start_carving();
    const std::size_t before = TextSlab::bytes_in_use();
    std::vector<Block> blocks;
    // Carved by a thread that ends before its blocks are released here.
    std::thread carver([&] { blocks = fill_blocks(3000); });
    carver.join();
    ASSERT_EQ(blocks.size(), 3000u);
    EXPECT_GT(TextSlab::bytes_in_use(), before);
    for (const Block& b : blocks) TextSlab::release(b.at, b.size);
    EXPECT_EQ(TextSlab::bytes_in_use(), before);
}

TEST(TextSlab, SubtitlesMovedBetweenThreadsKeepTheirTexts) {
    // Subtitles packed on one thread, copied, changed and destroyed on others, as a document
    // read by the network thread is shown and edited on the user-interface thread.
    start_carving();
    const std::size_t before = TextSlab::bytes_in_use();
    {
        std::vector<Subtitle> subs(2000);
        std::thread reader([&] {
            for (std::size_t i = 0; i < subs.size(); ++i) {
                const std::string text = "line " + std::to_string(i);
                subs[i].replace_texts(text, text, PaintSpan());
            }
        });
        reader.join();
        std::vector<Subtitle> copies;
        std::thread copier([&] { copies = subs; });
        copier.join();
        for (std::size_t i = 0; i < subs.size(); i += 2) subs[i].open().source_text += "!";
        for (Subtitle& s : subs) s.pack();
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const std::string text = "line " + std::to_string(i);
            EXPECT_EQ(copies[i].source_text(), text);
            EXPECT_EQ(subs[i].source_text(), i % 2 ? text : text + "!");
            EXPECT_EQ(subs[i].display_text(), text);
        }
    }
    EXPECT_EQ(TextSlab::bytes_in_use(), before);
}

}  // namespace
