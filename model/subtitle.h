// One subtitle of a document, held by value in its SubList.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/paint.h"
#include "model/subtitle_block.h"

// Subtitle::flags
constexpr std::uint32_t SUB_MARKED = 1;   // the source text begins with "(*)"
constexpr std::uint32_t SUB_COMMENT = 2;  // a comment line, never shown

// Subtitle::start of a subtitle without a time.
constexpr std::int32_t UNTIMED = INT32_MIN;

// A read-only view of one text of a subtitle, valid until that subtitle changes. A zero byte
// follows the text, so c_str() may be handed to C-style callers.
class SubText : public std::string_view {
public:
    SubText() : std::string_view("", 0) {}
    SubText(const char* text, std::size_t size) : std::string_view(text, size) {}
    explicit SubText(const std::string& text) : std::string_view(text) {}
    SubText(const SubText&) = default;
    // Only named views are assigned, so that writing through an accessor fails to compile.
    SubText& operator=(const SubText&) & = default;

    const char* c_str() const { return data(); }
    std::string str() const { return std::string(data(), size()); }
};

// The texts and runs of a subtitle while they are changed in place.
struct SubtitleTexts {
    std::string source_text;   // as read or typed, with its marks; what is saved and uploaded
    std::string display_text;  // derived by the transformation chain; shown, searched, sent
    PaintList paints;          // style runs of display_text
};

// A document holds its subtitles for the whole show, so a subtitle keeps its texts and runs
// packed in one heap block (the display text shares the source's bytes when they are equal).
// open() unpacks them into a SubtitleTexts for changes in place, as the readers and the stages
// of the transformation chain make them; pack() folds them back. A copy is always packed.
struct Subtitle {
    std::uint32_t flags = 0;
    std::int32_t start = UNTIMED;  // milliseconds
    std::int32_t duration = 0;     // milliseconds

    Subtitle() = default;
    Subtitle(const Subtitle& other);
    Subtitle& operator=(const Subtitle& other);
    Subtitle(Subtitle&& other) noexcept;
    Subtitle& operator=(Subtitle&& other) noexcept;
    // Inline, since a moved-from subtitle (as readers leave them) has nothing to give back.
    ~Subtitle() {
        if (body_) release();
    }

    // Views of the texts and runs, valid until the subtitle changes, is opened or is packed.
    // Inline: the chain's stages ask for them several times per subtitle.
    SubText source_text() const {
        if (!body_) return SubText();
        if (kind_ == OPEN) return SubText(static_cast<const SubtitleTexts*>(body_)->source_text);
        return SubText(SubtitleBlock::source_of(body_),
                       SubtitleBlock::header_of(body_)->source_size);
    }
    SubText display_text() const {
        if (!body_) return SubText();
        if (kind_ == OPEN) return SubText(static_cast<const SubtitleTexts*>(body_)->display_text);
        const SubtitleBlock::PackedHeader* h = SubtitleBlock::header_of(body_);
        return SubText(
            SubtitleBlock::display_of(body_),
            h->display_size == SubtitleBlock::SHARED_DISPLAY ? h->source_size : h->display_size);
    }
    PaintSpan paints() const {
        if (!body_) return PaintSpan();
        if (kind_ == OPEN) return PaintSpan(static_cast<const SubtitleTexts*>(body_)->paints);
        return SubtitleBlock::runs_view(body_);
    }

    // The texts and runs for changes in place; they stay open until pack().
    SubtitleTexts& open();
    // Folds open texts back into one block (nothing happens when they are packed already, or
    // when there is no memory for the block: they stay open then).
    void pack();
    bool is_open() const { return kind_ == OPEN; }
    // Replaces the texts and runs with packed copies of these (which may view this subtitle's
    // own texts).
    void replace_texts(std::string_view source, std::string_view display, PaintSpan runs);
    // The display text becomes the source text, without runs (the chain starts from there).
    void reset_display();

    void assign(const Subtitle& other) { *this = other; }
    // Readers reuse one record between file records: display text, duration and runs stay.
    void clear();
    // Flips SUB_MARKED and adjusts the "(*)" prefix; returns the new bit (1 or 0). A packed
    // subtitle is packed again afterwards.
    int toggle_mark();
    // Makes the "(*)" prefix of source_text follow SUB_MARKED; opens the texts.
    void apply_mark_prefix();

    bool is_marked() const { return (flags & SUB_MARKED) != 0; }
    bool is_comment() const { return (flags & SUB_COMMENT) != 0; }
    bool is_timed() const { return start != UNTIMED; }

private:
    // What body_ is: a packed block (subtitle.cpp) from the general allocator (or null, for a
    // subtitle with empty texts and no runs), a packed block from the text slab, or open texts.
    enum Kind : std::uint8_t { HEAP, SLAB, OPEN };

    void release();
    void take_block(void* block, bool slab);

    Kind kind_ = HEAP;
    void* body_ = nullptr;
};
