#include "model/subtitle.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "model/small_copy.h"
#include "model/text_slab.h"

namespace {

const char kMarkPrefix[] = "(*)";

using namespace SubtitleBlock;

// Larger texts or run lists stay unpacked.
constexpr std::size_t PACK_LIMIT = std::numeric_limits<std::uint32_t>::max() / 4;

std::size_t packed_size(const void* body) {
    const PackedHeader* h = header_of(body);
    std::size_t size = sizeof(PackedHeader) + runs_size(body) + h->source_size + 1;
    if (h->display_size != SHARED_DISPLAY) size += h->display_size + 1;
    return size;
}

// Room for a block of size bytes: from the slab when it is small (slab set), else from the
// general allocator.
void* new_block(std::size_t size, bool& slab) {
    void* block = TextSlab::allocate(size);
    slab = block != nullptr;
    return slab ? block : std::malloc(size);
}

// A new block holding the texts and runs; null when they are all empty, and `failed` set when
// they are too large or there is no memory for them.
void* make_packed(std::string_view source, std::string_view display, PaintSpan runs, bool& failed,
                  bool& slab) {
    failed = false;
    slab = false;
    if (source.empty() && display.empty() && runs.empty()) return nullptr;
    if (source.size() > PACK_LIMIT || display.size() > PACK_LIMIT || runs.size() > PACK_LIMIT) {
        failed = true;
        return nullptr;
    }
    const bool shared = display == source;
    // Runs viewed in a packed block are small already; a list's are looked at in place.
    const SmallPaint* small_runs = runs.small_data();
    const Paint* full_runs = runs.full_data();
    const std::size_t count = runs.size();
    bool small = true;
    if (!small_runs) {
        for (std::size_t i = 0; i < count && small; ++i) small = SmallPaint::fits(full_runs[i]);
    }
    std::size_t size = sizeof(PackedHeader) +
                       runs.size() * (small ? sizeof(SmallPaint) : sizeof(Paint)) + source.size() +
                       1;
    if (!shared) size += display.size() + 1;
    void* body = new_block(size, slab);
    if (!body) {
        failed = true;
        return nullptr;
    }
    PackedHeader* h = static_cast<PackedHeader*>(body);
    h->source_size = static_cast<std::uint32_t>(source.size());
    h->display_size = shared ? SHARED_DISPLAY : static_cast<std::uint32_t>(display.size());
    h->paint_count = static_cast<std::uint32_t>(runs.size()) | (small ? SMALL_RUNS : 0);
    char* at = static_cast<char*>(body) + sizeof(PackedHeader);
    if (small_runs) {
        if (count) std::memcpy(at, small_runs, count * sizeof(SmallPaint));
    } else if (small) {
        for (std::size_t i = 0; i < count; ++i, at += sizeof(SmallPaint)) {
            const Paint& run = full_runs[i];
            const SmallPaint packed{run.position, static_cast<std::int16_t>(run.color),
                                    static_cast<std::uint8_t>(run.values),
                                    static_cast<std::uint8_t>(run.mask)};
            std::memcpy(at, &packed, sizeof packed);
        }
    } else if (count) {
        std::memcpy(at, full_runs, count * sizeof(Paint));
    }
    char* text = const_cast<char*>(source_of(body));
    copy_bytes(text, source.data(), source.size());
    text[source.size()] = '\0';
    if (!shared) {
        text += source.size() + 1;
        copy_bytes(text, display.data(), display.size());
        text[display.size()] = '\0';
    }
    return body;
}

// Open texts come from a small stock kept for each thread: the chain opens and packs every
// subtitle it changes, and reusing the room of the strings and runs spares the allocator three
// or four requests each time. Texts that grew large go back to the system.
class TextsStock {
public:
    ~TextsStock() {
        for (std::size_t i = 0; i < count_; ++i) delete items_[i];
    }
    SubtitleTexts* take() { return count_ > 0 ? items_[--count_] : new SubtitleTexts; }
    void give_back(SubtitleTexts* texts) {
        if (count_ == CAPACITY || texts->source_text.capacity() > ROOM ||
            texts->display_text.capacity() > ROOM || texts->paints.capacity() > ROOM / 16) {
            delete texts;
            return;
        }
        texts->source_text.clear();
        texts->display_text.clear();
        texts->paints.clear();
        items_[count_++] = texts;
    }

private:
    static constexpr std::size_t CAPACITY = 4;
    static constexpr std::size_t ROOM = 4096;
    SubtitleTexts* items_[CAPACITY];
    std::size_t count_ = 0;
};

TextsStock& texts_stock() {
    thread_local TextsStock stock;
    return stock;
}

}  // namespace

Subtitle::Subtitle(const Subtitle& other)
    : flags(other.flags), start(other.start), duration(other.duration) {
    if (!other.body_) return;
    bool slab = false;
    if (other.kind_ != OPEN) {
        const std::size_t size = packed_size(other.body_);
        void* block = new_block(size, slab);
        if (block) {
            std::memcpy(block, other.body_, size);
            take_block(block, slab);
            return;
        }
    } else {
        bool failed = false;
        void* block =
            make_packed(other.source_text(), other.display_text(), other.paints(), failed, slab);
        if (!failed) {
            take_block(block, slab);
            return;
        }
    }
    // No room for a packed copy (or texts too large for one): an open copy, which throws like
    // any string when memory runs out.
    body_ = new SubtitleTexts{other.source_text().str(), other.display_text().str(),
                              other.paints().to_list()};
    kind_ = OPEN;
}

Subtitle& Subtitle::operator=(const Subtitle& other) {
    if (this != &other) {
        Subtitle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Subtitle::Subtitle(Subtitle&& other) noexcept
    : flags(other.flags),
      start(other.start),
      duration(other.duration),
      kind_(other.kind_),
      body_(other.body_) {
    other.kind_ = HEAP;
    other.body_ = nullptr;
}

Subtitle& Subtitle::operator=(Subtitle&& other) noexcept {
    if (this != &other) {
        release();
        flags = other.flags;
        start = other.start;
        duration = other.duration;
        kind_ = other.kind_;
        body_ = other.body_;
        other.kind_ = HEAP;
        other.body_ = nullptr;
    }
    return *this;
}

void Subtitle::release() {
    if (!body_) return;
    switch (kind_) {
        case OPEN:
            texts_stock().give_back(static_cast<SubtitleTexts*>(body_));
            break;
        case SLAB:
            TextSlab::release(body_, TextSlab::USES_SIZES ? packed_size(body_) : 0);
            break;
        case HEAP:
            std::free(body_);
            break;
    }
    kind_ = HEAP;
    body_ = nullptr;
}

void Subtitle::take_block(void* block, bool slab) {
    release();
    body_ = block;
    kind_ = slab ? SLAB : HEAP;
}

SubtitleTexts& Subtitle::open() {
    if (kind_ != OPEN) {
        SubtitleTexts* texts = texts_stock().take();
        if (body_) {
            const SubText source = source_text(), display = display_text();
            texts->source_text.assign(source.data(), source.size());
            texts->display_text.assign(display.data(), display.size());
            const PaintSpan runs = paints();
            texts->paints.assign(runs.begin(), runs.end());
        }
        release();
        body_ = texts;
        kind_ = OPEN;
    }
    return *static_cast<SubtitleTexts*>(body_);
}

void Subtitle::pack() {
    if (kind_ != OPEN) return;
    bool failed = false, slab = false;
    void* packed = make_packed(source_text(), display_text(), paints(), failed, slab);
    if (failed) return;
    take_block(packed, slab);
}

void Subtitle::replace_texts(std::string_view source, std::string_view display, PaintSpan runs) {
    bool failed = false, slab = false;
    void* packed = make_packed(source, display, runs, failed, slab);
    if (failed) {
        // Too large for a block, or no memory for one: open texts, which throw like any
        // string when memory runs out.
        SubtitleTexts* texts = new SubtitleTexts{std::string(source), std::string(display),
                                                 PaintList(runs.begin(), runs.end())};
        release();
        body_ = texts;
        kind_ = OPEN;
        return;
    }
    take_block(packed, slab);
}

void Subtitle::reset_display() {
    if (kind_ == OPEN) {
        SubtitleTexts* texts = static_cast<SubtitleTexts*>(body_);
        texts->display_text = texts->source_text;
        texts->paints.clear();
        return;
    }
    if (!body_) return;
    PackedHeader* h = static_cast<PackedHeader*>(body_);
    if (run_count(body_) == 0 && (h->display_size == SHARED_DISPLAY || h->display_size == 0)) {
        // As a reader packs it: the empty display text's byte is left over.
        h->display_size = SHARED_DISPLAY;
        return;
    }
    replace_texts(source_text(), source_text(), PaintSpan());
}

void Subtitle::clear() {
    if (body_ || kind_ == OPEN) open().source_text.clear();
    flags = 0;
    start = UNTIMED;
}

int Subtitle::toggle_mark() {
    const bool was_packed = kind_ != OPEN;
    flags ^= SUB_MARKED;
    apply_mark_prefix();
    if (was_packed) pack();
    return is_marked() ? 1 : 0;
}

void Subtitle::apply_mark_prefix() {
    const bool has_prefix = source_text().compare(0, 3, kMarkPrefix) == 0;
    if (has_prefix && !is_marked()) {
        open().source_text.erase(0, 3);
    } else if (!has_prefix && is_marked()) {
        open().source_text.insert(0, kMarkPrefix);
    }
}
