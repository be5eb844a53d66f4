// The transformation chain: each stage walks a subtitle list once and derives display texts,
// style runs and flag bits from the source texts.
#pragma once

#include <memory>
#include <string>

#include "model/paint.h"
#include "model/parse_error.h"

struct Subtitle;
class SubList;

// Base of every stage of the chain. A stage keeps its statistics and carried state between the
// subtitles of one walk; the chain creates its stages afresh for every run.
class SubMorph {
public:
    virtual ~SubMorph() = default;

    // Transforms one subtitle; 0 on success. With dry set, only statistics and carried state
    // are gathered and the subtitle is not changed.
    virtual int morph(Subtitle& sub, ParseErrorList& errors, bool dry);

    // Runs morph over the list in order, stopping at the first non-zero result, which it
    // returns (0 for an empty list). With reset set, every display text starts again from
    // its source text and loses its runs first.
    virtual int apply(SubList& list, ParseErrorList& errors, bool dry, bool reset);

    // Decides from a dry walk whether this stage applies to the list.
    virtual bool detect(SubList& list, ParseErrorList& errors);

    // The decision from the statistics of the dry walk made so far (after reset() and a dry
    // morph of each subtitle, as detect makes them), so that one walk may gather them for
    // several stages; false for a stage that decides otherwise.
    virtual bool judge() const;

    // Clears statistics and carried state.
    virtual void reset();
};

// Mark prefix "(*)", comment lines "#" and the escapes that keep either from taking effect.
class BaseFormat : public SubMorph {
public:
    int morph(Subtitle& sub, ParseErrorList& errors, bool dry) override;
    // Every list has a base format.
    bool detect(SubList& list, ParseErrorList& errors) override;
};

// Halves every run of backslashes (rounded down); the last stage of the chain.
class BSlashCollapser : public SubMorph {
public:
    int morph(Subtitle& sub, ParseErrorList& errors, bool dry) override;
    // What the stage does to a display text and its runs.
    static void collapse(std::string& text, PaintList& runs);
};

// The stages between the base format and the backslash collapser. Each factory returns the
// stage of a fresh chain run, or null when this build has no such stage; a missing stage
// is skipped (it detects nothing and changes nothing). They live in model/multi_format.cpp,
// model/candy_format.cpp and model/srt_tags.cpp.
std::unique_ptr<SubMorph> make_multi_format();    // "===" parts
std::unique_ptr<SubMorph> make_candy_format();    // colour marks into candy colours
std::unique_ptr<SubMorph> make_srt_tag_format();  // .srt style tags into runs
