#include <FL/filename.H>

#include <string.h>
#include <algorithm>
#include <climits>
#include <cstring>

#include "model/debug_log.h"
#include "model/srt_format.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "model/text_file_format.h"
#include "model/text_sink.h"

namespace {

// The format guess judges the first six subtitles only.
constexpr int GUESS_LIMIT = 5;

}  // namespace

namespace SubtitleFormats {

namespace {

void report_reader_error(ErrorCode code, const ParseErrorList& errors) {
    debug_log("SubtitleFormats::Parse", DBG_FILE, "File parser error: \"%s\",\n%s\n",
              error_code_text(code), parse_errors_to_text(errors).c_str());
}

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
    if (code != ERR_OK) report_reader_error(code, errors);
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

PieceParser::PieceParser(SubList& list, const ParseOptions& options, bool cap_overlaps,
                         ContentHasher* hasher)
    : list_(list),
      options_(options),
      started_empty_(list.begin() == list.end()),
      hasher_(started_empty_ ? hasher : nullptr) {
    list_.flags &= ~(LIST_TIMED | LIST_ALL_TIMED);
    progress_.cap_overlaps = cap_overlaps;
    progress_.hasher = hasher_;
}

namespace {

// The offset just after the last empty line of text whose line end lies at or after `from`
// (an empty line is a "\n" at the text's start or right after another one), or 0.
std::size_t after_last_empty_line(const std::string& text, std::size_t from) {
    std::size_t end = text.size();
    while (end > from) {
        const void* found = memrchr(text.data() + from, '\n', end - from);
        if (!found) return 0;
        const std::size_t nl =
            static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (nl == 0 || text[nl - 1] == '\n') return nl + 1;
        end = nl;
    }
    return 0;
}

}  // namespace

bool PieceParser::choose_format(const std::string& text, bool at_end) {
    if (format_ != FORMAT_GUESS || options_.format != FORMAT_GUESS) {
        if (format_ == FORMAT_GUESS) format_ = options_.format;
    } else if (at_end) {
        format_ = GuessFormat(text.c_str());
    } else {
        // The start of the text decides once it shows a bad line or enough subtitles. Asked
        // again only when the text has doubled, so a huge first subtitle costs linear time.
        if (text.size() < 2 * guessed_at_) return false;
        guessed_at_ = text.size();
        const std::size_t cut = after_last_empty_line(text, 0);
        if (cut == 0) return false;
        std::string start(text, 0, cut);
        bool decided = false;
        const bool clean = srt_start_reads_cleanly(start.c_str(), GUESS_LIMIT, decided);
        if (!decided) return false;
        format_ = clean ? FORMAT_SRT : FORMAT_TXT;
    }
    if (format_ == FORMAT_SRT) list_.flags |= LIST_TIMED;
    return true;
}

void PieceParser::take(std::string& text, bool at_end) {
    if (!started_) {
        if (text.size() < 3 && !at_end) return;
        text.erase(0, utf8_bom_length(text.c_str()));
        started_ = true;
    }
    if (!choose_format(text, at_end)) return;
    std::size_t cut = text.size();
    if (!at_end) {
        cut = after_last_empty_line(text, searched_);
        searched_ = text.size();
        if (cut == 0) return;
    }
    if (format_ == FORMAT_TXT || format_ == FORMAT_SRT) {
        // The piece is read in place, ended by a zero byte put over the first byte after it.
        const char kept = text[cut];
        text[cut] = '\0';
        if (format_ == FORMAT_TXT) {
            read_txt_piece(text.c_str(), list_, hasher_, txt_writer_);
        } else {
            code_ = read_srt_piece(text.c_str(), errors_, list_, progress_);
        }
        text[cut] = kept;
    }
    text.erase(0, cut);
    searched_ = text.size();
}

ErrorCode PieceParser::finish() {
    if (format_ != FORMAT_TXT && format_ != FORMAT_SRT) return ERR_UNKNOWN_FORMAT;
    if (format_ == FORMAT_SRT) {
        srt_hash_held(progress_);
        // The reader kept track: no walk over the list for it.
        if (!started_empty_) {
            list_.update_all_timed();
        } else if (progress_.all_timed) {
            list_.flags |= LIST_ALL_TIMED;
        }
    }
    if (code_ != ERR_OK) {
        report_reader_error(code_, errors_);
        return code_;
    }
    return run_chain(list_, options_, errors_);
}

bool PieceParser::saved_form_hash(unsigned char out[4]) const {
    if (!hasher_ || progress_.hash_failed) return false;
    if (list_.begin() == list_.end()) {
        std::memset(out, 0, 4);  // the hash of an empty list
    } else {
        hasher_->finish(out);
    }
    return true;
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
    return (first.flags & SUB_COMMENT) && first.source_text() == CANDY_HEADER;
}

CandyMode CandyParseFromPrefs(int pref) {
    if (pref >= CANDY_OFF && pref <= CANDY_STRICT) return pref;
    debug_log("SubtitleFormats::CandyParseFromPrefs", DBG_ODD,
              "BAD candy pref (%i). Defaulting to STRICT.\n", pref);
    return CANDY_STRICT;
}

}  // namespace SubtitleFormats
