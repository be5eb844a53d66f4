#include <FL/filename.H>

#include <algorithm>
#include <climits>
#include <cstring>

#include "model/debug_log.h"
#include "model/srt_format.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"

namespace {

// The format guess judges the first six subtitles only.
constexpr int GUESS_LIMIT = 5;

}  // namespace

namespace SubtitleFormats {

namespace {

// The reader of the chosen format; 0 or its first code, reported.
ErrorCode read_text(const char* text, SubList& list, const ParseOptions& options,
                    ParseErrorList& errors) {
    list.flags &= ~(LIST_TIMED | LIST_ALL_TIMED);
    SubtitleFileFormat format = options.format;
    if (format == FORMAT_GUESS) format = GuessFormat(text);
    ErrorCode code;
    if (format == FORMAT_TXT) {
        code = ReadTxt(text, list);
    } else if (format == FORMAT_SRT) {
        list.flags |= LIST_TIMED;
        code = ReadSrt(text, errors, list, INT_MAX);
        list.update_all_timed();
    } else {
        return ERR_UNKNOWN_FORMAT;
    }
    if (code != ERR_OK) {
        debug_log("SubtitleFormats::Parse", DBG_FILE, "File parser error: \"%s\",\n%s\n",
                  error_code_text(code), parse_errors_to_text(errors).c_str());
    }
    return code;
}

// The transformation chain over what the reader appended; 0 or its code, reported.
ErrorCode run_chain(SubList& list, const ParseOptions& options, ParseErrorList& errors) {
    ErrorCode code = Morph(list, options, errors);
    if (code != ERR_OK) {
        debug_log("SubtitleFormats::Parse", DBG_FILE, "Subtitle parser error: \"%s\",\n%s\n",
                  error_code_text(code), parse_errors_to_text(errors).c_str());
        return code;
    }
    // The document is held for the whole show: no room beyond what its texts need.
    list.shrink_to_fit();
    return ERR_OK;
}

}  // namespace

ErrorCode Parse(const char* text, SubList& list, const ParseOptions& options) {
    if (!text) return ERR_NO_DATA;
    ParseErrorList errors;
    ErrorCode code = read_text(text, list, options, errors);
    return code != ERR_OK ? code : run_chain(list, options, errors);
}

ErrorCode ParseReleasing(std::string& text, std::size_t from, SubList& list,
                         const ParseOptions& options) {
    ParseErrorList errors;
    ErrorCode code = read_text(text.c_str() + std::min(from, text.size()), list, options, errors);
    std::string().swap(text);
    return code != ERR_OK ? code : run_chain(list, options, errors);
}

SubtitleFileFormat FormatFromExtension(const char* file_name) {
    if (!file_name) return FORMAT_GUESS;
    const char* ext = fl_filename_ext(file_name);
    if (!ext) return FORMAT_GUESS;
    if (!std::strcmp(ext, ".txt") || !std::strcmp(ext, ".TXT")) return FORMAT_TXT;
    if (!std::strcmp(ext, ".srt") || !std::strcmp(ext, ".SRT")) return FORMAT_SRT;
    return FORMAT_GUESS;
}

SubtitleFileFormat GuessFormat(const char* text) {
    return srt_reads_cleanly(text, GUESS_LIMIT) ? FORMAT_SRT : FORMAT_TXT;
}

bool HasCandyHeader(const SubList& list) {
    // Not through the index: after a reader it would be built just for this look.
    if (list.begin() == list.end()) return false;
    const Subtitle& first = *list.begin();
    return (first.flags & SUB_COMMENT) && first.source_text == CANDY_HEADER;
}

CandyMode CandyParseFromPrefs(int pref) {
    if (pref >= CANDY_OFF && pref <= CANDY_STRICT) return pref;
    debug_log("SubtitleFormats::CandyParseFromPrefs", DBG_ODD,
              "BAD candy pref (%i). Defaulting to STRICT.\n", pref);
    return CANDY_STRICT;
}

}  // namespace SubtitleFormats
