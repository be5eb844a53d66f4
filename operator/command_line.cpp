/*
 * Parses the arguments with Boost.Program_options into options when constructed, keeping any parse
 * error as text. process then reports that error, prints the help table, or copies the given
 * values into the fields and checks the protocol version.
 */
#include "operator/command_line.h"

#include <cstdio>
#include <ostream>
#include <utility>


namespace po = boost::program_options;

namespace {

// Text options may be given several times; the first value counts.
po::typed_value<std::vector<std::string>>* texts() { return po::value<std::vector<std::string>>(); }

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv, std::vector<std::uint32_t> palette_in,
                         std::uint32_t default_color_in, std::ostream& out, std::ostream& err)
    : table("Lumora", 80, 40), palette(std::move(palette_in)), default_color(default_color_in), out_(out), err_(err) {
    table.add_options()
        ("help", "show usage information")
        ("input-file", texts(), "input file")
        ("output-file", texts(), "output file")
        ("no-fullscreen", "Start in non-fullscreen mode.")
        ("server", texts(), "network server address")
        ("user", texts(), "login user name")
        ("venue", texts(), "network venue name of this instance")
        ("password", texts(), "network password")
        ("protocol", po::value<int>(), "protocol version (1 or 2)");
    po::positional_options_description bare;
    // Every bare argument becomes an input file; -1 allows any number.
    bare.add("input-file", -1);
    try {
        po::store(po::command_line_parser(argc, argv).options(table).positional(bare).run(), options);
        po::notify(options);
    } catch (const po::unknown_option& e) {
        // "--pasword=secret" must not echo the secret.
        std::string name = e.get_option_name();
        // Cuts at the first '=' so a value typed into a misspelt option is not shown.
        name = name.substr(0, name.find('='));
        parse_error_ = "unrecognised option '" + name + "'";
        // Emptied so nothing from a failed parse is used.
        options.clear();
    } catch (const std::exception& e) {
        parse_error_ = e.what();
        if (parse_error_.empty()) parse_error_ = "bad arguments";
        options.clear();
    }
}

int CommandLine::has(const char* name) const { return static_cast<int>(options.count(name)); }

// Returns the first value of a text option, or an empty string when it is absent or has no value.
std::string CommandLine::first(const char* name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::string();
    const auto& values = it->second.as<std::vector<std::string>>();
    return values.empty() ? std::string() : values.front();
}

// Returns 2 after a parse error, 0 after help, and 1 for a bad protocol; -1 means carry on. For
// example, --protocol=3 prints the message, sets end_at_once and returns 1.
int CommandLine::process() {
    if (!parse_error_.empty()) {
        err_ << "Command line not understood: " << parse_error_ << "\nSee --help for the options.\n";
        end_at_once = true;
        return 2;
    }
    if (has("help")) {
        out_ << table << "\n";
        return 0;
    }
    // Bit 1 of flags marks no-fullscreen.
    if (has("no-fullscreen")) flags |= 1u;
    if (has("user")) user = first("user");
    if (has("password")) password = first("password");
    if (has("venue")) venue = first("venue");
    if (has("server")) server = first("server");
    if (!has("protocol")) return -1;
    protocol = options["protocol"].as<int>();
    if (protocol == 1 || protocol == 2) return -1;
    char line[128];
    std::snprintf(line, sizeof line, "Valid protocol versions are 1 and 2, not %i. Sorry, dude!\n", protocol);
    err_ << line;
    end_at_once = true;
    return 1;
}
