/*
 * Wraps iconv in CodePage objects that convert between a named character set and UTF-8.
 * CodePage::open accepts a set only when iconv can open it in both directions, and each
 * IconvCodePage conversion then goes through the shared convert routine. system_code_page reads
 * the environment's LC_CTYPE character set once into a static page, falling back to the ASCII
 * set's name.
 */
#include "model/code_page.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <new>

namespace {

// Drops '-' and '_' and upper-cases the rest, so "utf-8", "UTF8" and "utf_8" all become "UTF8";
// this only decides is_utf8.
std::string normalized(const std::string& charset) {
    std::string out;
    for (char c : charset) {
        if (c != '-' && c != '_')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Runs one whole conversion; a fresh descriptor per call keeps it safe on any thread.
ErrorCode convert(const std::string& from, const std::string& to, const char* bytes,
                  std::size_t length, std::string& out, std::size_t* bad_offset) {
    // iconv_open takes the target set first, then the source.
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (bad_offset) *bad_offset = 0;
        return ERR_UNKNOWN_ENCODING;
    }
    std::string result;
    ErrorCode code = ERR_OK;
    try {
        char* in = const_cast<char*>(bytes);
        std::size_t in_left = length;
        char chunk[4096];
        while (in_left > 0) {
            char* o = chunk;
            std::size_t out_left = sizeof chunk;
            std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
            result.append(chunk, static_cast<std::size_t>(o - chunk));
            if (r == static_cast<std::size_t>(-1)) {
                // E2BIG only means the chunk filled up: its bytes are already appended and in has
                // advanced, so the loop goes on with a fresh chunk.
                if (errno == E2BIG) continue;
                // EILSEQ: no equivalent or invalid input; EINVAL: cut short at the end.
                if (bad_offset) *bad_offset = static_cast<std::size_t>(in - bytes);
                code = ERR_UNKNOWN_ENCODING;
                break;
            }
            // iconv's return counts irreversible conversions, so a nonzero count on the final pass
            // rejects the whole text, with offset 0.
            if (r > 0 && in_left == 0) {
                // Some iconv implementations count substitutions here; none are allowed.
                if (bad_offset) *bad_offset = 0;
                code = ERR_UNKNOWN_ENCODING;
            }
        }
        if (code == ERR_OK) {
            // Flush any shift state.
            char* o = chunk;
            std::size_t out_left = sizeof chunk;
            // Null input asks iconv to write any closing shift sequence into the chunk.
            iconv(cd, nullptr, nullptr, &o, &out_left);
            result.append(chunk, static_cast<std::size_t>(o - chunk));
        }
    } catch (const std::bad_alloc&) {
        code = ERR_NO_MEMORY;
    }
    iconv_close(cd);
    // out changes only on success; on failure it keeps its old content and the partial result is
    // dropped.
    if (code == ERR_OK) out.swap(result);
    return code;
}

class IconvCodePage : public CodePage {
public:
    explicit IconvCodePage(const std::string& charset)
        : charset_(charset), utf8_(normalized(charset) == "UTF8") {}

    const std::string& name() const override { return charset_; }
    bool is_utf8() const override { return utf8_; }

    ErrorCode to_utf8(const char* bytes, std::size_t length, std::string& out,
                      std::size_t* bad_offset) const override {
        return convert(charset_, "UTF-8", bytes, length, out, bad_offset);
    }

    ErrorCode from_utf8(const std::string& text, std::string& out,
                        std::size_t* bad_offset) const override {
        return convert("UTF-8", charset_, text.data(), text.size(), out, bad_offset);
    }

private:
    std::string charset_;
    bool utf8_;
};

// Both directions are required because to_utf8 and from_utf8 each open their own descriptor.
bool iconv_knows(const std::string& charset) {
    iconv_t there = iconv_open("UTF-8", charset.c_str());
    if (there == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(there);
    iconv_t back = iconv_open(charset.c_str(), "UTF-8");
    if (back == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(back);
    return true;
}

std::string locale_charset() {
    std::string charset;
    // newlocale with "" reads LC_CTYPE from the environment into a separate locale object, so
    // setlocale's process locale is neither read nor changed.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
        const char* name = nl_langinfo_l(CODESET, loc);
        if (name && *name) charset = name;
        freelocale(loc);
    }
    if (charset.empty() || !iconv_knows(charset)) charset = "ANSI_X3.4-1968";
    return charset;
}

}  // namespace

std::unique_ptr<CodePage> CodePage::open(const std::string& charset) {
    if (charset.empty() || !iconv_knows(charset)) return nullptr;
    return std::unique_ptr<CodePage>(new IconvCodePage(charset));
}

const CodePage& system_code_page() {
    // A function-local static, so the locale is read on the first call only, and C++11 makes that
    // initialization thread-safe.
    static const IconvCodePage page(locale_charset());
    return page;
}
