/*
 * Parses the arguments with Boost.Program_options into the variables map and keeps a failure as
 * text instead of throwing. process() then chooses, from the map alone, between the error message,
 * the usage text, the batch conversion and the interface start, filling in the login fields and
 * flags for that start. The batch conversion loads a document, rewrites each non-comment
 * subtitle's source text as its display text with .srt tags, and saves it. Option descriptions and
 * the missing-input note go through the language table.
 */
#include "operator/settings/command_line.h"

#include <cstdio>
#include <new>
#include <ostream>
#include <string_view>
#include <utility>

#include "model/error_code.h"
#include "model/paint.h"
#include "model/rainbow.h"
#include "model/sub_list.h"
#include "model/subtitle.h"
#include "model/subtitle_doc.h"
#include "operator/settings/lang_table.h"
#include "widgets/styled_text_visit.h"

namespace po = boost::program_options;

namespace {

// Text options may be given several times; the first value counts.
po::typed_value<std::vector<std::string>>* texts() {
    // A vector value takes repeated occurrences of the option without a parse error; first() reads
    // only the front.
    return po::value<std::vector<std::string>>();
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv, std::vector<std::uint32_t> palette_in,
                         std::uint32_t default_color_in, std::ostream& out, std::ostream& err,
                         const LangTable* lang)
    : table("Lumora", 80, 40),
      palette(std::move(palette_in)),
      default_color(default_color_in),
      out_(out),
      err_(err),
      lang_(lang) {
    table.add_options()("help", tr("show usage information"))(
        "input-file", texts(), tr("input file"))("output-file", texts(), tr("output file"))(
        "to-srt-tags",
        tr("Convert the color marks (*@+-~^`) in the input file to tags used in .srt."))(
        "no-fullscreen", tr("Start in non-fullscreen mode."))(
        "server", texts(), tr("network server address"))("user", texts(), tr("login user name"))(
        "venue", texts(), tr("network venue name of this instance"))(
        "password", texts(), tr("network password"))("protocol", po::value<int>(),
                                                     tr("protocol version (1 or 2)"));
    po::positional_options_description bare;
    // -1 sends every bare argument, however many, to "input-file".
    bare.add("input-file", -1);
    try {
        po::store(po::command_line_parser(argc, argv).options(table).positional(bare).run(),
                  options);
        po::notify(options);
    } catch (const po::unknown_option& e) {
        // "--pasword=secret" must not echo the secret.
        std::string name = e.get_option_name();
        // find returns npos when there is no '=', and substr then keeps the whole name.
        name = name.substr(0, name.find('='));
        parse_error_ = "unrecognised option '" + name + "'";
        // With the map cleared, has() reports no option after a failure, so nothing half-parsed is
        // used.
        options.clear();
    } catch (const std::exception& e) {
        parse_error_ = e.what();
        // An exception with an empty message still leaves a non-empty error, which is what
        // process() tests for.
        if (parse_error_.empty()) parse_error_ = "bad arguments";
        options.clear();
    }
}

const char* CommandLine::tr(const char* english) const {
    return ::tr(lang_, english);
}

int CommandLine::has(const char* name) const {
    return static_cast<int>(options.count(name));
}

std::string CommandLine::first(const char* name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::string();
    const auto& values = it->second.as<std::vector<std::string>>();
    return values.empty() ? std::string() : values.front();
}

int CommandLine::process() {
    // A parse error wins over every option, --help included: exit code 2 and end_at_once.
    if (!parse_error_.empty()) {
        err_ << "Command line not understood: " << parse_error_
             << "\nSee --help for the options.\n";
        end_at_once = true;
        return 2;
    }
    if (has("help")) {
        out_ << table << "\n";
        return 0;
    }
    if (has("to-srt-tags")) {
        // Batch conversion; "protocol" does not matter here.
        const std::string input = first("input-file");
        // A missing input only prints the note; the conversion still runs with an empty name, and
        // its load error decides the exit code.
        if (input.empty()) out_ << tr("No input file.") << "\n";
        const std::string output = first("output-file");
        int result = convert_file_to_srt_tags(input, *this, output, err_);
        // Any negative result (minus an error code) gives exit code 1; a count of zero or more
        // gives 0.
        return result < 0 ? 1 : 0;
    }
    if (has("no-fullscreen")) flags |= 1u;
    if (has("user")) user = first("user");
    if (has("password")) password = first("password");
    if (has("venue")) venue = first("venue");
    if (has("server")) server = first("server");
    // Without --protocol the default of 2 stays and the interface starts.
    if (!has("protocol")) return -1;
    protocol = options["protocol"].as<int>();
    // Example: --protocol=3 writes the message, sets end_at_once and returns 1.
    if (protocol == 1 || protocol == 2) return -1;
    char line[128];
    std::snprintf(line, sizeof line, "Valid protocol versions are 1 and 2, not %i. Sorry, dude!\n",
                  protocol);
    err_ << line;
    end_at_once = true;
    return 1;
}

int convert_marks_to_srt_tags(const CommandLine& cmd, SubList& list, bool release_display) {
    // One writer serves every subtitle; clear and newline before each visit keep one subtitle's
    // output out of the next.
    SrtTagsRC writer(cmd.palette, cmd.default_color);
    for (Subtitle& sub : list) {
        if (sub.is_comment()) continue;
        // Bold, italic, underline and strike-through never reach into the next subtitle on
        // screen, so they must not in the tags either. Colours carried over by the candy
        // colouring are runs of the display text itself and stay.
        Paint style;
        // Each subtitle starts from this plain paint: position 0, no style bits set, the default
        // colour.
        style.position = 0;
        style.values = 0;
        style.mask = 0;
        style.color = PAINT_DEFAULT_COLOR;
        writer.clear();
        writer.newline();
        styled_text_visit_lines(sub.display_text().c_str(), sub.paints(), style, writer);
        if (release_display) {
            // Given back subtitle by subtitle: the tagged text takes the room of all three.
            sub.replace_texts(writer.output, std::string_view(), PaintSpan());
        } else {
            // The current display text and runs are handed back, so only the source text is
            // replaced.
            sub.replace_texts(writer.output, sub.display_text(), sub.paints());
        }
    }
    return 0;
}

int convert_file_to_srt_tags(const std::string& input, const CommandLine& cmd,
                             const std::string& output, std::ostream& err) {
    // With nothrow, a failed allocation returns -2 instead of throwing.
    SubtitleDoc* doc = new (std::nothrow) SubtitleDoc;
    if (!doc) return -2;
    ParseOptions parse;
    parse.format = FORMAT_GUESS;
    parse.candy_mode = CANDY_ALWAYS;
    int result = doc->load_file(input.c_str(), parse);
    if (result < 0) {
        // load_file reports failure as minus an ErrorCode, so the code is negated for its text.
        err << "Tried to open subtitles but: " << error_code_text(-result) << "\n";
        delete doc;
        return result;
    }
    // Only the tagged source texts are saved.
    convert_marks_to_srt_tags(cmd, *doc->subs, true);
    // The document is deleted on both paths; the save's result, a count or minus an ErrorCode, is
    // returned.
    result = doc->save_file(output.empty() ? "out.txt" : output.c_str());
    if (result < 0) err << "Tried to save subtitles but: " << error_code_text(-result) << "\n";
    delete doc;
    return result;
}
