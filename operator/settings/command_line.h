// The program's command line: the options, the usage text, the protocol check and the batch
// conversion of colour marks into .srt tags.
#pragma once

#include <boost/program_options.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class LangTable;
class SubList;

class CommandLine {
public:
    // Builds the option table and parses the arguments; every bare argument is an input file.
    // palette: the eight candy colours as RGB; default_color: the title text colour. Both
    // serve only the batch conversion. lang: the option descriptions and the messages in the
    // interface language (null: English).
    CommandLine(int argc, const char* const* argv, std::vector<std::uint32_t> palette,
                std::uint32_t default_color, std::ostream& out, std::ostream& err,
                const LangTable* lang = nullptr);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Non-zero when the option was given.
    int has(const char* name) const;

    // -1: start the user interface. 0 or more: the program ends with that exit code: 0 after
    // the usage text or a successful conversion, 1 when the conversion failed. When
    // end_at_once is set afterwards (a bad protocol version, a command line that could not
    // be parsed) the program must end before anything else happens, settings untouched.
    int process();

    // Set by process for a run that must end before anything else (see above).
    bool end_at_once = false;

    unsigned flags = 0;  // bit 0: "no-fullscreen"
    boost::program_options::variables_map options;
    boost::program_options::options_description table;
    std::string user;
    std::string venue;
    std::string password;
    std::string server;
    int protocol = 2;
    std::vector<std::uint32_t> palette;
    std::uint32_t default_color;

private:
    // The first value of a text option, empty when not given.
    std::string first(const char* name) const;
    const char* tr(const char* english) const;

    std::string parse_error_;  // empty when the arguments parsed
    std::ostream& out_;
    std::ostream& err_;
    const LangTable* lang_;
};

// The batch conversion: loads input (format from the text, marks always coloured), turns the
// marks into .srt tags and saves to output ("out.txt" when empty; the extension follows the
// timing). The count of subtitles saved, or minus an ErrorCode; load and save failures are
// written to err.
int convert_file_to_srt_tags(const std::string& input, const CommandLine& cmd,
                             const std::string& output, std::ostream& err);

// Replaces the source text of every subtitle that is not a comment line by its display text
// with .srt tags. Each subtitle starts with no style of its own. With release_display the
// display texts and runs of the converted subtitles are emptied (the batch saves only the
// source texts). Returns 0.
int convert_marks_to_srt_tags(const CommandLine& cmd, SubList& list, bool release_display = false);
