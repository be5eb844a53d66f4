// One subtitle of a document, held by value in its SubList.
#pragma once

#include <cstdint>
#include <string>

#include "model/paint.h"

// Subtitle::flags
constexpr std::uint32_t SUB_MARKED = 1;   // the source text begins with "(*)"
constexpr std::uint32_t SUB_COMMENT = 2;  // a comment line, never shown

// Subtitle::start of a subtitle without a time.
constexpr std::int32_t UNTIMED = INT32_MIN;

struct Subtitle {
    std::string source_text;   // as read or typed, with its marks; what is saved and uploaded
    std::string display_text;  // derived by the transformation chain; shown, searched, sent
    std::uint32_t flags = 0;
    std::int32_t start = UNTIMED;  // milliseconds
    std::int32_t duration = 0;     // milliseconds
    PaintList paints;              // style runs of display_text

    void assign(const Subtitle& other) { *this = other; }
    // Readers reuse one record between file records: display text, duration and runs stay.
    void clear();
    // Flips SUB_MARKED and adjusts the "(*)" prefix; returns the new bit (1 or 0).
    int toggle_mark();
    // Makes the "(*)" prefix of source_text follow SUB_MARKED.
    void apply_mark_prefix();

    bool is_marked() const { return (flags & SUB_MARKED) != 0; }
    bool is_comment() const { return (flags & SUB_COMMENT) != 0; }
    bool is_timed() const { return start != UNTIMED; }
};
