// The eight candy colours that colour marks refer to (slots 0 to 7), as toolkit colours:
// below 256 an index into the toolkit's colour map, otherwise 0xRRGGBB00. The settings hold
// the operator's own; these are their first-run values.
#pragma once

#include <cstdint>
#include <vector>

constexpr int CANDY_SLOTS = 8;

// 63, 95, 223, 255, 49, 248, 88, 216.
std::vector<std::uint32_t> default_candy_palette();

// The default text colour of the main title (yellow).
constexpr std::uint32_t DEFAULT_TITLE_COLOR = 0xFFFF0000u;
