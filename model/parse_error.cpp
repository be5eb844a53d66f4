/*
 * Turns a list of reader errors into a report, one line per error, each labelled by its kind,
 * number, code text and any quoted detail.
 */
#include "model/parse_error.h"

#include "model/string_helpers.h"

namespace {

const char* kind_name(int kind) {
    if (kind == PARSE_LINE) return "line";
    if (kind == PARSE_SUBTITLE) return "subtitle";
    return "location";
}

}  // namespace

void describe_parse_errors(const ParseErrorList& errors, std::string& out) {
    // Returning here also guarantees that pop_back below has a trailing "\n" to remove.
    if (errors.empty()) return;
    for (const ParseError& error : errors) {
        string_appendf(out, "%s %i: %s", kind_name(error.kind), error.number,
                       error_code_text(error.code));
        if (!error.detail.empty()) {
            out += ": \"";
            out += error.detail;
            out += '"';
        }
        out += '\n';
    }
    // Drops the "\n" after the last line.
    out.pop_back();
}

std::string parse_errors_to_text(const ParseErrorList& errors) {
    std::string out;
    describe_parse_errors(errors, out);
    return out;
}
