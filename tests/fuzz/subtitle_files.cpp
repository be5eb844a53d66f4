// Arbitrary bytes through the whole subtitle-file path: text form, format guess, both
// readers, the chain and both writers. A text that parses must write and read back as the
// same subtitles, and the bytes read piece by piece as a load reads them must give what the
// whole bytes give.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/debug_log.h"
#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "model/text_file_format.h"
#include "model/text_sink.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "round trip broken: %s\n", what);
        std::abort();
    }
}

void check_same(const SubList& a, const SubList& b, bool timed) {
    check(a.count() == b.count(), "subtitle count");
    auto j = b.begin();
    for (const Subtitle& s : a) {
        check(s.source_text() == j->source_text(), "source text");
        check(s.display_text() == j->display_text(), "display text");
        check(s.flags == j->flags, "flags");
        if (timed) {
            check(s.start == j->start, "start");
            check(s.duration == j->duration, "duration");
        }
        ++j;
    }
}

void round_trip(const std::string& text, SubtitleFileFormat format, CandyMode candy) {
    SubList list;
    if (SubtitleFormats::Parse(text.c_str(), list, ParseOptions{format, candy}) != ERR_OK) return;
    std::string out;
    const int count = serialize_subtitles(list, out);
    check(count == list.count(), "serialise");
    SubList again;
    check(SubtitleFormats::Parse(out.c_str(), again, ParseOptions{format, candy}) == ERR_OK,
          "reparse");
    check_same(list, again, format == FORMAT_SRT);
}

// The file's bytes as a load takes them, decoded and parsed piece by piece (pieces of
// `step` bytes), against the whole bytes decoded and parsed at once: the same subtitles,
// times, runs, flags, code and content hash.
void pieces_as_whole(const char* bytes, std::size_t size, std::size_t step, CandyMode candy) {
    TextFileFormat whole_form;
    std::string text;
    const bool decoded = decode_text_file(bytes, size, whole_form, text) == ERR_OK;
    const bool plain = decoded && whole_form.is_utf8;
    SubList pieces;
    std::string arrived;
    TextFileDecoder decoder(arrived);
    ContentHasher hasher;
    const ParseOptions options{FORMAT_GUESS, candy};
    SubtitleFormats::PieceParser parser(pieces, options, true, &hasher);
    for (std::size_t at = 0; at < size && !decoder.failed(); at += step) {
        decoder.put(bytes + at, std::min(step, size - at));
        if (!decoder.failed()) parser.take(arrived, false);
    }
    TextFileFormat form;
    check(decoder.finish(form) == plain, "decoder refusal");
    if (!plain) return;
    check(form.newline == whole_form.newline && form.plain_newlines == whole_form.plain_newlines,
          "line-end form");
    parser.take(arrived, true);
    const ErrorCode code = parser.finish();
    SubList whole;
    const ErrorCode whole_code =
        SubtitleFormats::Parse(text.c_str() + utf8_bom_length(text.c_str()), whole, options);
    check(code == whole_code, "parse code");
    if (code != ERR_OK) return;
    whole.cap_overlaps();
    check(pieces.flags == whole.flags, "list flags");
    check_same(pieces, whole, true);
    auto j = whole.begin();
    for (const Subtitle& s : pieces) {
        check(s.paints().size() == j->paints().size(), "runs");
        ++j;
    }
    unsigned char kept[4], expected[4] = {0, 0, 0, 0};
    if (parser.saved_form_hash(kept)) {
        std::string saved;
        if (serialize_subtitles(whole, saved) > 0) content_hash(saved, expected);
        check(std::memcmp(kept, expected, 4) == 0, "content hash");
    }
}

}  // namespace

// Inputs of tens of kilobytes make many diagnostic lines; writing them would take the time
// meant for the code under test.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_debug_log_quiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const uint8_t candy = size ? data[0] % 4 : 0;

    // The readers also take raw, undecoded text (carriage returns and all).
    const std::string raw(bytes, strnlen(bytes, size));
    round_trip(raw, FORMAT_TXT, candy);
    round_trip(raw, FORMAT_SRT, candy);

    pieces_as_whole(bytes, size, 1 + (size > 1 ? data[1] % 97 : 0), candy);

    TextFileFormat form;
    std::string text;
    if (decode_text_file(bytes, size, form, text) != ERR_OK) return 0;
    SubtitleFormats::GuessFormat(text.c_str());
    round_trip(text, FORMAT_TXT, candy);
    round_trip(text, FORMAT_SRT, candy);

    SubtitleDoc doc;
    if (doc.set_from_utf8(text.c_str(), "fuzz", ParseOptions{FORMAT_GUESS, candy}) >= 0) {
        std::string saved;
        if (serialize_subtitles(*doc.subs, saved) >= 0) {
            doc.text_form = form;
            std::string encoded;
            encode_text_file(saved, form, encoded);
        }
        doc.has_unsaved_changes();
    }
    return 0;
}
