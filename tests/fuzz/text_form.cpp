// Any bytes given as a subtitle file either decode to clean UTF-8 text with "\n" line ends
// (which encodes back without loss of a plain UTF-8 file) or fail with an error code.
#include <FL/fl_utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/code_page.h"
#include "model/debug_log.h"
#include "model/string_helpers.h"
#include "model/text_file_format.h"

// Inputs of tens of kilobytes make many diagnostic lines; writing them would take the time
// meant for the code under test.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_debug_log_quiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CodePage> utf8 = CodePage::open("UTF-8");
    static const std::unique_ptr<CodePage> cp1250 = CodePage::open("WINDOWS-1250");
    if (!utf8 || !cp1250) std::abort();
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string input(bytes, size);

    for (const CodePage* page : {utf8.get(), cp1250.get()}) {
        TextFileFormat format;
        std::string text;
        ErrorCode code = decode_text_file(bytes, size, format, text, *page);
        if (code != ERR_OK) {
            if (code != ERR_UNKNOWN_ENCODING) std::abort();
            continue;
        }
        if (text.find('\r') != std::string::npos || text.find('\0') != std::string::npos)
            std::abort();
        if (!text.empty() && fl_utf8test(text.data(), static_cast<unsigned>(text.size())) == 0) {
            std::abort();
        }
        std::string saved;
        if (encode_text_file(text, format, saved, *page) != ERR_OK) std::abort();
        if (format.plain_newlines && saved != input) std::abort();
    }

    std::string host, port;
    if (split_host_port(input, host, port) && host.empty()) std::abort();
    std::size_t open = 0, close = 0, port_start = 0;
    locate_ipv6_host_port(input, open, close, port_start);
    bool ok = false;
    parse_int(input, 0, ok);
    std::string lower;
    utf8_to_lower(input, lower);
    std::string dump;
    hex_dump(dump, data, size < 64 ? size : 64);
    return 0;
}
