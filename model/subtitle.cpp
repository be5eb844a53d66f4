#include "model/subtitle.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

const char kMarkPrefix[] = "(*)";

// A packed block: this header, then the runs (SmallPaints when they all fit, else Paints), then
// the source text and its zero byte, then the display text and its zero byte unless it shares
// the source's bytes.
struct PackedHeader {
    std::uint32_t source_size;
    std::uint32_t display_size;  // SHARED_DISPLAY: the display text is the source text
    std::uint32_t paint_count;   // with SMALL_RUNS
};

constexpr std::uint32_t SHARED_DISPLAY = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t SMALL_RUNS = 0x80000000u;
// Larger texts or run lists stay unpacked.
constexpr std::size_t PACK_LIMIT = std::numeric_limits<std::uint32_t>::max() / 4;

static_assert(alignof(Paint) <= alignof(PackedHeader), "runs follow the header unaligned");
static_assert(alignof(SmallPaint) <= alignof(PackedHeader), "runs follow the header unaligned");
static_assert(sizeof(SmallPaint) == 8, "a small run takes 8 bytes");
static_assert(sizeof(PackedHeader) % alignof(Paint) == 0, "runs follow the header unaligned");

const PackedHeader* header_of(const void* body) {
    return static_cast<const PackedHeader*>(body);
}

const char* runs_of(const void* body) {
    return static_cast<const char*>(body) + sizeof(PackedHeader);
}

std::size_t run_count(const void* body) {
    return header_of(body)->paint_count & ~SMALL_RUNS;
}

std::size_t runs_size(const void* body) {
    const bool small = (header_of(body)->paint_count & SMALL_RUNS) != 0;
    return run_count(body) * (small ? sizeof(SmallPaint) : sizeof(Paint));
}

PaintSpan runs_view(const void* body) {
    if (header_of(body)->paint_count & SMALL_RUNS)
        return PaintSpan(reinterpret_cast<const SmallPaint*>(runs_of(body)), run_count(body));
    return PaintSpan(reinterpret_cast<const Paint*>(runs_of(body)), run_count(body));
}

const char* source_of(const void* body) {
    return runs_of(body) + runs_size(body);
}

const char* display_of(const void* body) {
    const PackedHeader* h = header_of(body);
    if (h->display_size == SHARED_DISPLAY) return source_of(body);
    return source_of(body) + h->source_size + 1;
}

std::size_t packed_size(const void* body) {
    const PackedHeader* h = header_of(body);
    std::size_t size = sizeof(PackedHeader) + runs_size(body) + h->source_size + 1;
    if (h->display_size != SHARED_DISPLAY) size += h->display_size + 1;
    return size;
}

// A new block holding the texts and runs; null when they are all empty, and `failed` set when
// they are too large or there is no memory for them.
void* make_packed(std::string_view source, std::string_view display, PaintSpan runs, bool& failed) {
    failed = false;
    if (source.empty() && display.empty() && runs.empty()) return nullptr;
    if (source.size() > PACK_LIMIT || display.size() > PACK_LIMIT || runs.size() > PACK_LIMIT) {
        failed = true;
        return nullptr;
    }
    const bool shared = display == source;
    bool small = true;
    for (const Paint& run : runs) small = small && SmallPaint::fits(run);
    std::size_t size = sizeof(PackedHeader) +
                       runs.size() * (small ? sizeof(SmallPaint) : sizeof(Paint)) + source.size() +
                       1;
    if (!shared) size += display.size() + 1;
    void* body = std::malloc(size);
    if (!body) {
        failed = true;
        return nullptr;
    }
    PackedHeader* h = static_cast<PackedHeader*>(body);
    h->source_size = static_cast<std::uint32_t>(source.size());
    h->display_size = shared ? SHARED_DISPLAY : static_cast<std::uint32_t>(display.size());
    h->paint_count = static_cast<std::uint32_t>(runs.size()) | (small ? SMALL_RUNS : 0);
    char* at = static_cast<char*>(body) + sizeof(PackedHeader);
    for (const Paint& run : runs) {
        if (small) {
            const SmallPaint packed{run.position, static_cast<std::int16_t>(run.color),
                                    static_cast<std::uint8_t>(run.values),
                                    static_cast<std::uint8_t>(run.mask)};
            std::memcpy(at, &packed, sizeof packed);
            at += sizeof packed;
        } else {
            std::memcpy(at, &run, sizeof run);
            at += sizeof run;
        }
    }
    char* text = const_cast<char*>(source_of(body));
    if (!source.empty()) std::memcpy(text, source.data(), source.size());
    text[source.size()] = '\0';
    if (!shared) {
        text += source.size() + 1;
        if (!display.empty()) std::memcpy(text, display.data(), display.size());
        text[display.size()] = '\0';
    }
    return body;
}

}  // namespace

Subtitle::Subtitle(const Subtitle& other)
    : flags(other.flags), start(other.start), duration(other.duration) {
    if (!other.body_) return;
    if (!other.open_) {
        const std::size_t size = packed_size(other.body_);
        body_ = std::malloc(size);
        if (body_) {
            std::memcpy(body_, other.body_, size);
            return;
        }
    } else {
        bool failed = false;
        body_ = make_packed(other.source_text(), other.display_text(), other.paints(), failed);
        if (!failed) return;
    }
    // No room for a packed copy (or texts too large for one): an open copy, which throws like
    // any string when memory runs out.
    body_ = new SubtitleTexts{other.source_text().str(), other.display_text().str(),
                              other.paints().to_list()};
    open_ = true;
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
      open_(other.open_),
      body_(other.body_) {
    other.open_ = false;
    other.body_ = nullptr;
}

Subtitle& Subtitle::operator=(Subtitle&& other) noexcept {
    if (this != &other) {
        release();
        flags = other.flags;
        start = other.start;
        duration = other.duration;
        open_ = other.open_;
        body_ = other.body_;
        other.open_ = false;
        other.body_ = nullptr;
    }
    return *this;
}

Subtitle::~Subtitle() {
    release();
}

void Subtitle::release() {
    if (open_) {
        delete static_cast<SubtitleTexts*>(body_);
    } else {
        std::free(body_);
    }
    open_ = false;
    body_ = nullptr;
}

SubText Subtitle::source_text() const {
    if (!body_) return SubText();
    if (open_) return SubText(static_cast<const SubtitleTexts*>(body_)->source_text);
    return SubText(source_of(body_), header_of(body_)->source_size);
}

SubText Subtitle::display_text() const {
    if (!body_) return SubText();
    if (open_) return SubText(static_cast<const SubtitleTexts*>(body_)->display_text);
    const PackedHeader* h = header_of(body_);
    return SubText(display_of(body_),
                   h->display_size == SHARED_DISPLAY ? h->source_size : h->display_size);
}

PaintSpan Subtitle::paints() const {
    if (!body_) return PaintSpan();
    if (open_) return PaintSpan(static_cast<const SubtitleTexts*>(body_)->paints);
    return runs_view(body_);
}

SubtitleTexts& Subtitle::open() {
    if (!open_) {
        SubtitleTexts* texts = new SubtitleTexts;
        if (body_) {
            texts->source_text = source_text();
            texts->display_text = display_text();
            const PaintSpan runs = paints();
            texts->paints.assign(runs.begin(), runs.end());
            std::free(body_);
        }
        body_ = texts;
        open_ = true;
    }
    return *static_cast<SubtitleTexts*>(body_);
}

void Subtitle::pack() {
    if (!open_) return;
    bool failed = false;
    void* packed = make_packed(source_text(), display_text(), paints(), failed);
    if (failed) return;
    delete static_cast<SubtitleTexts*>(body_);
    body_ = packed;
    open_ = false;
}

void Subtitle::replace_texts(std::string_view source, std::string_view display, PaintSpan runs) {
    bool failed = false;
    void* packed = make_packed(source, display, runs, failed);
    if (failed) {
        // Too large for a block, or no memory for one: open texts, which throw like any
        // string when memory runs out.
        SubtitleTexts* texts = new SubtitleTexts{std::string(source), std::string(display),
                                                 PaintList(runs.begin(), runs.end())};
        release();
        body_ = texts;
        open_ = true;
        return;
    }
    release();
    body_ = packed;
}

void Subtitle::reset_display() {
    if (open_) {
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
    if (body_ || open_) open().source_text.clear();
    flags = 0;
    start = UNTIMED;
}

int Subtitle::toggle_mark() {
    const bool was_packed = !open_;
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
