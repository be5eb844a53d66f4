// Subtitle file formats: the parsing entry, the format choice, the readers and writers of
// plain text and SubRip, and the transformation chain that derives display texts.
#pragma once

#include <cstddef>
#include <string>

#include "model/error_code.h"
#include "model/parse_error.h"
#include "model/plain_text_format.h"
#include "model/srt_format.h"

class ContentHasher;
class SubList;
class TextSink;

// How to read a subtitle text.
typedef int SubtitleFileFormat;
constexpr SubtitleFileFormat FORMAT_GUESS = 0;  // sniffed from the content
constexpr SubtitleFileFormat FORMAT_TXT = 1;    // plain text
constexpr SubtitleFileFormat FORMAT_SRT = 2;    // SubRip

// When candy colouring is turned on for a list.
typedef int CandyMode;
constexpr CandyMode CANDY_OFF = 0;
constexpr CandyMode CANDY_ALWAYS = 1;
constexpr CandyMode CANDY_AUTO = 2;    // the candy header, or detected colour marks
constexpr CandyMode CANDY_STRICT = 3;  // only the candy header

struct ParseOptions {
    SubtitleFileFormat format = FORMAT_GUESS;
    CandyMode candy_mode = CANDY_OFF;
};

// The source text of the comment that, as a list's first subtitle, turns candy colouring on.
constexpr const char* CANDY_HEADER = "#*@+-";

namespace SubtitleFormats {

// UTF-8 text ("\n" line ends, zero-terminated) to a finished list: reader, then the chain.
// Returns 0 or the first error code; what was read stays in the list. A null text gives 4.
ErrorCode Parse(const char* text, SubList& list, const ParseOptions& options);
// The same over text from byte `from` on, emptying text (and giving back its memory) once the
// reader is done with it, before the chain runs: a load then holds the file's text and the
// derived texts of the subtitles not both at once.
ErrorCode ParseReleasing(std::string& text, std::size_t from, SubList& list,
                         const ParseOptions& options);

// Parse over a text that arrives piece by piece, as a file is read and decoded, without ever
// holding it whole: each time, the subtitles complete in what has arrived (up to its last
// empty line) are read and that text is dropped. The result is Parse's over the whole text.
class PieceParser {
public:
    // cap_overlaps: SubRip durations are capped as SubList::cap_overlaps does, as they are
    // read. hasher: the list's saved form is hashed into it as it is read (when the list
    // starts empty). list: empty, or the time flags are found by walking it at the end.
    PieceParser(SubList& list, const ParseOptions& options, bool cap_overlaps = false,
                ContentHasher* hasher = nullptr);
    // text: what has arrived and was not taken yet, more of it appended since the last call
    // (a byte-order mark at the very start is skipped). Reads what is complete and removes it
    // from the front of text; at_end: the whole rest, the text is complete.
    void take(std::string& text, bool at_end);
    // After take(text, true): the reader's code, or the chain's over the list, as Parse.
    ErrorCode finish();
    // After a finish that returned 0, with a hasher: the content hash of the list as
    // SubtitleDoc::compute_hash finds it (the chain changes no source text or time). False
    // when the hash was not kept.
    bool saved_form_hash(unsigned char out[4]) const;

private:
    bool choose_format(const std::string& text, bool at_end);

    SubList& list_;
    ParseOptions options_;
    SubtitleFileFormat format_ = FORMAT_GUESS;
    bool started_ = false;
    std::size_t guessed_at_ = 0;  // text size of the last undecided guess
    std::size_t searched_ = 0;    // text before this holds no empty line still to be found
    ErrorCode code_ = ERR_OK;
    ParseErrorList errors_;
    SrtProgress progress_;
    bool started_empty_;
    ContentHasher* hasher_;
    TxtSubtitleWriter txt_writer_;
};

// 1 for ".txt"/".TXT", 2 for ".srt"/".SRT", 0 for anything else.
SubtitleFileFormat FormatFromExtension(const char* file_name);

// 2 when the first six subtitles read as SubRip without an error, otherwise 1.
SubtitleFileFormat GuessFormat(const char* text);

// The list's first subtitle is a comment whose source text is exactly CANDY_HEADER.
bool HasCandyHeader(const SubList& list);

// The candy mode of a preference value; an unknown value is logged and gives strict.
CandyMode CandyParseFromPrefs(int pref);

// Plain text: appends the subtitles of the text; never fails.
ErrorCode ReadTxt(const char* text, SubList& list);
// Appends the plain-text form of the list's source texts; reading it back gives the same
// subtitles. Returns 0.
ErrorCode WriteTxt(const SubList& list, std::string& out);
// The same into a sink.
ErrorCode WriteTxt(const SubList& list, TextSink& out);

// SubRip: appends the blocks, collecting every bad line in errors; returns the first code.
// Stops before the first line read once more than limit subtitles were appended.
ErrorCode ReadSrt(const char* text, ParseErrorList& errors, SubList& list, int limit);
// Appends the blocks of the list; 0 or the first time that cannot be written (303).
ErrorCode WriteSrt(const SubList& list, std::string& out);
// The same into a sink; after a failure it holds the blocks before the bad one.
ErrorCode WriteSrt(const SubList& list, TextSink& out);

// Runs the transformation chain over the list: display texts, runs, mark and comment bits,
// and the list's candy flag. 0 on success.
ErrorCode Morph(SubList& list, const ParseOptions& options, ParseErrorList& errors);

}  // namespace SubtitleFormats
