// Multi-part subtitles: parts separated by lines "===", each in its own candy colour; and
// the merging of several documents into one whose subtitles hold one part per document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/error_code.h"
#include "model/sub_morph.h"

class SubtitleDoc;

constexpr int MULTI_MAX_PARTS = 8;

class MultiFormat : public SubMorph {
public:
    int morph(Subtitle& sub, ParseErrorList& errors, bool dry) override;
    // More than a tenth of the subtitles have two or more parts.
    bool detect(SubList& list, ParseErrorList& errors) override;
    bool judge() const override;
    void reset() override;

    std::vector<std::int32_t> part_colors{0, 1, 2, 3, 4, 5, 6, 7};
    std::int32_t subtitle_count = 0;
    std::int32_t multi_count = 0;
    std::string separator = "===";
};

// The stored form of one part: reading it back through the chain shows the same text and
// keeps the part whole (empty and blank lines, "===" lines, backslashes, tags and a
// leading mark are escaped). first: the part starts the subtitle's text; comment: the
// text is a comment's, whose leading "#" must stay.
std::string escape_part(const std::string& display_text, bool first, bool comment);

namespace SubtitleFormats {

// Subtitle j of dest gets subtitle j of every source list as its parts. 4 without source
// lists; 104 (and dest unchanged) when their counts differ.
ErrorCode JoinMulti(SubList& dest, const std::vector<const SubList*>& sources);

}  // namespace SubtitleFormats

// A new list (owned by the caller, stored through out) of the documents' subtitles merged
// part by part, with its display texts derived. On an error nothing is stored.
ErrorCode merge_documents(SubList** out, const std::vector<SubtitleDoc*>& documents);
