/*
 * Supplies the first-run candy palette, one colour per slot.
 */
#include "model/candy_palette.h"

std::vector<std::uint32_t> default_candy_palette() {
    // All eight are below 256, so each indexes the colour map.
    return {63, 95, 223, 255, 49, 248, 88, 216};
}
