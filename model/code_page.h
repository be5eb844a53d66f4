// The platform's "ANSI" code page: on Linux the character set of the LC_CTYPE locale.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "model/error_code.h"

class CodePage {
public:
    virtual ~CodePage() = default;

    // The character set's name as the platform knows it (e.g. "UTF-8", "WINDOWS-1250").
    virtual const std::string& name() const = 0;
    virtual bool is_utf8() const = 0;
    // Bytes of this code page to UTF-8. ERR_UNKNOWN_ENCODING when some bytes cannot be
    // converted; *bad_offset (when given) is then the offset of the first of them.
    virtual ErrorCode to_utf8(const char* bytes, std::size_t length, std::string& out,
                              std::size_t* bad_offset = nullptr) const = 0;
    // UTF-8 text to bytes of this code page. ERR_UNKNOWN_ENCODING when a character has no
    // equivalent (nothing is substituted); *bad_offset is its byte offset in the text.
    virtual ErrorCode from_utf8(const std::string& text, std::string& out,
                                std::size_t* bad_offset = nullptr) const = 0;

    // A code page for a named character set, or null when the platform does not know it.
    // The process locale is not touched.
    static std::unique_ptr<CodePage> open(const std::string& charset);
};

// The code page of the environment's LC_CTYPE locale (read once; the process locale is not
// changed). Falls back to ASCII when the locale cannot be read.
const CodePage& system_code_page();
