// A reader error and the report text of a list of them.
#pragma once

#include <string>
#include <vector>

#include "model/error_code.h"

// Values of ParseError::kind; every value other than 0 and 1 is a location.
constexpr int PARSE_LINE = 0;
constexpr int PARSE_SUBTITLE = 1;
constexpr int PARSE_LOCATION = 2;

struct ParseError {
    ErrorCode code = ERR_OK;
    int number = 0;  // line or subtitle number, as kind says
    int kind = PARSE_LINE;
    std::string detail;  // offending text; empty when there is none
};

typedef std::vector<ParseError> ParseErrorList;

// Appends one line "kind number: text[: "detail"]" per entry, joined by "\n" (no final "\n").
void describe_parse_errors(const ParseErrorList& errors, std::string& out);

// The same report as a new string; empty for an empty list.
std::string parse_errors_to_text(const ParseErrorList& errors);
