/*
 * Maps each error code to its fixed text by a linear search of a static table.
 */
#include "model/error_code.h"

namespace {

struct CodeText {
    int code;
    const char* text;
};

// Lookup does not depend on order, except that ERR_OK must stay first: error_code_text returns
// entry 0 for it without searching.
const CodeText kCodeTexts[] = {
    {ERR_OK, "Ok"},
    {ERR_FAILED, "Failed"},
    {ERR_NO_MEMORY, "Out of memory"},
    {ERR_ASSERTION, "An assertion failed"},
    {ERR_NO_DATA, "No data"},
    {ERR_FILE_NOT_FOUND, "Can't find file"},
    {ERR_FILE_OPEN, "Can't open file"},
    {ERR_FILE_READ, "Can't read file"},
    {ERR_FILE_WRITE, "Can't write to file"},
    {ERR_COUNT_MISMATCH, "Found a different number of some things than expected"},
    {ERR_UNKNOWN_ENCODING, "Unknown encoding"},
    {ERR_UNKNOWN_FORMAT, "Unknown subtitle format"},
    {ERR_NONSENSE, "This makes no sense"},
    {ERR_BAD_TIMING, "Timing not understood"},
    {ERR_TIME_RANGE, "Subtitle time out of range"},
    {ERR_NUMBER_RANGE, "Subtitle number out of range"},
};

}  // namespace

const char* error_code_text(int code) {
    if (code == ERR_OK) return kCodeTexts[0].text;
    // Negative codes are answered before the search; a code absent from the table falls through to
    // the last text.
    if (code < 0) return "8-? Bad (negative) error code!";
    for (const CodeText& entry : kCodeTexts) {
        if (entry.code == code) return entry.text;
    }
    return "8-/ Bad (non-existent) error code!";
}
