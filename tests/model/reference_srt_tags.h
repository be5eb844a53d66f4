// The first .srt tag parser: every tag's run inserted into the run list at once and every
// run checked against every tag, quadratic in the number of tags. Kept as the reference that
// the linear parser must match byte for byte.
#pragma once

#include <algorithm>
#include <boost/regex.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/debug_log.h"
#include "model/paint.h"
#include "model/srt_tags.h"
#include "reference_medit.h"

namespace reference {

struct SrtTagSyntax {
    static const boost::regex& tag_pattern() {
        static const boost::regex re(R"re(<(/)?([ibsu](?=>)|font(?=[\s>]))([^>]*)>)re",
                                     boost::regex::perl);
        return re;
    }
    static Paint make_run(std::int32_t position, std::int32_t values, std::int32_t mask,
                          std::int32_t color) {
        Paint run;
        run.position = position;
        run.values = values;
        run.mask = mask;
        run.color = color;
        return run;
    }

    inline bool parse(const std::string& text, const std::vector<Paint>& existing) {
        runs = existing;
        edits = ComposedMEdit();
        open_fonts.clear();
        const auto begin = text.begin();
        // No tag reaches past the last ">".
        const std::size_t last_close = text.rfind('>');
        if (last_close == std::string::npos) return true;
        const auto end = begin + static_cast<std::ptrdiff_t>(last_close + 1);
        auto p = begin;
        boost::smatch m;
        while (p != end) {
            try {
                if (!boost::regex_search(p, end, m, tag_pattern())) break;
            } catch (const std::exception& e) {
                // The rest of the text stays as it is.
                debug_log("SrtTagSyntax::parse", DBG_COLOR, "Tags not understood: %s\n", e.what());
                break;
            }
            // Backslashes in front of the tag, from where this search started.
            auto b = m[0].first;
            while (b != p && *(b - 1) == '\\') --b;
            const std::ptrdiff_t k = m[0].first - b;
            if (k % 2 == 1) {
                // An escaped tag stays text; its escaping backslash goes.
                edits.add(std::make_shared<SimpleMEdit>(
                    static_cast<std::int32_t>(m[0].first - begin) - 1, 1));
                p = m[0].second;
                continue;
            }
            // An even run stays for the collapser and the tag takes effect.
            const std::int32_t t = static_cast<std::int32_t>(m[0].first - begin);
            const std::int32_t length = static_cast<std::int32_t>(m[0].length());
            const bool closing = m[1].matched;
            const std::string name = m[2].str();

            // Runs that fall inside the removed tag take effect where the tag stood.
            for (Paint& run : runs) {
                if (run.position > t && run.position < t + length) run.position = t;
            }

            bool have_run = false;
            Paint run;
            bool opens_font = false;
            if (name != "font") {
                std::int32_t bit = 0;
                switch (name[0]) {
                    case 'b':
                        bit = PAINT_BOLD;
                        break;
                    case 'i':
                        bit = PAINT_ITALIC;
                        break;
                    case 'u':
                        bit = PAINT_UNDERLINE;
                        break;
                    default:
                        bit = PAINT_STRIKE;
                        break;
                }
                run = make_run(t, closing ? 0 : bit, bit, 0);
                have_run = true;
            } else if (!closing) {
                std::int32_t color = 0;
                if (parse_font_color(m[3].str(), color)) {
                    run = make_run(t, PAINT_COLOR, PAINT_COLOR, color);
                    have_run = true;
                    opens_font = true;
                } else {
                    debug_log("SrtTagSyntax::parse", DBG_COLOR, "Bad or no font color: %s!\n",
                              m[3].str().c_str());
                }
            } else if (!open_fonts.empty()) {
                const std::size_t i = open_fonts.back();
                open_fonts.pop_back();
                std::int32_t back_to = PAINT_DEFAULT_COLOR;
                for (std::size_t j = std::min(i, runs.size()); j-- > 0;) {
                    if (runs[j].mask & PAINT_COLOR) {
                        back_to = runs[j].color;
                        break;
                    }
                }
                run = make_run(t, PAINT_COLOR, PAINT_COLOR, back_to);
                have_run = true;
            }

            if (have_run) {
                auto at = std::upper_bound(
                    runs.begin(), runs.end(), t,
                    [](std::int32_t pos, const Paint& r) { return pos < r.position; });
                const std::size_t index = static_cast<std::size_t>(at - runs.begin());
                runs.insert(at, run);
                if (opens_font) open_fonts.push_back(index);
            }
            edits.add(std::make_shared<SimpleMEdit>(t, length));
            p = m[0].second;
        }
        return true;
    }

    std::vector<Paint> runs;
    ComposedMEdit edits;
    std::vector<std::size_t> open_fonts;
};

}  // namespace reference
