// Sinks of the styled-text walk, and the one that writes .srt style tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/candy_palette.h"
#include "model/paint.h"

// Receives, line by line, the style in force and then each segment's text.
class RainbowConverter {
public:
    virtual ~RainbowConverter();
    virtual void text(const char* segment);
    // A segment that need not end in a NUL; by default a copy is handed to text().
    virtual void text_bytes(const char* segment, std::size_t length);
    virtual void style(const Paint& style);
    virtual void clear();
    virtual void newline();
    virtual void end_line();
};

// Turns the walk into <b>, <i>, <u>, <s> and <font color="#rrggbb"> tags. Every output line
// is self-contained: end_line closes what is open and the next line's first style opens it
// again.
class SrtTagsRC : public RainbowConverter {
public:
    // palette: the candy colours that Paint colours 0-7 stand for; default_color: what colour
    // 255 stands for. Both are toolkit colours.
    explicit SrtTagsRC(std::vector<std::uint32_t> palette = default_candy_palette(),
                       std::uint32_t default_color = DEFAULT_TITLE_COLOR);

    void text(const char* segment) override;
    void text_bytes(const char* segment, std::size_t length) override;
    void style(const Paint& style) override;
    void clear() override;
    void newline() override;
    void end_line() override;

    // Six lower-case hex digits of the RGB value that a Paint colour stands for. Toolkit
    // index colours (below 256) are looked up in the toolkit's colour map.
    std::string srt_color_text(std::int32_t color) const;

    std::string output;
    std::vector<std::uint32_t> palette;
    std::uint32_t default_color;
    Paint state;  // the tags that are open
};
