#include "model/candy_parse.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/debug_log.h"
#include "model/string_helpers.h"

namespace {

// Byte length of the character at p, never reaching past the terminating NUL. A byte that
// cannot start a well-formed sequence counts as one character of its own, so the walk
// always moves forward.
int char_length(const char* p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    int n;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 1;
    for (int i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Code point of the character at p (a stray byte stands for itself) and its length.
unsigned decode(const char* p, int* length) {
    int n = char_length(p);
    *length = n;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (n == 1) return c;
    return utf8_decode_char(p);
}

HSBigState* big_of(PHSet& state) {
    return state.kind != PHSet::Kind::plain ? static_cast<HSBigState*>(&state) : nullptr;
}

HSEndParenth* group_of(PHSet& state) {
    return state.kind == PHSet::Kind::end_parenth ? static_cast<HSEndParenth*>(&state) : nullptr;
}

CandyParseContext* context_of(PHSet& state) {
    HSBigState* big = big_of(state);
    return big ? big->context : nullptr;
}

ActionResult plain(std::int32_t skip) {
    ActionResult r;
    r.skip = skip;
    return r;
}

// An action that found nothing it can handle: logged, the character stays plain text.
ActionResult inconsistent(const char* label, const char* what, const char* p) {
    debug_log(label, DBG_COLOR, "%s\n", what);
    return plain(*p ? char_length(p) : 0);
}

const std::int32_t kDefaultColor = 255;

// Appends a colour run, written in place: a Paint built aside and copied costs a stall in
// this loop, which runs for every subtitle of a load.
void add_color_run(std::vector<Paint>& runs, std::int32_t position, std::int32_t color) {
    runs.emplace_back();
    Paint& run = runs.back();
    run.position = position;
    run.mask = PAINT_COLOR;
    run.color = color;
}

// What phPaint, phMarkCondition and phSkipSpaces match, for the handlers and the direct walk.
std::int32_t paint_length(const char* p) {
    if (p[0] != '|') return -1;
    std::int32_t i = 1;
    while (p[i] >= '0' && p[i] <= '9') ++i;
    return p[i] == '|' ? i + 1 : -1;
}

std::int32_t mark_condition_length(const char* p, std::int32_t offset) {
    if (offset == 0) return 0;
    if (p[0] == '\n') return 1;
    if ((p[0] == '.' || p[0] == '?' || p[0] == '!' || p[0] == ':') && p[1] == ' ') return 2;
    // The horizontal ellipsis, U+2026.
    if (p[0] == '\xE2' && p[1] == '\x80' && p[2] == '\xA6' && p[3] == ' ') return 4;
    return -1;
}

std::int32_t blank_length(const char* p) {
    std::int32_t total = 0;
    while (p[total]) {
        // Of the ASCII characters only tab and space are blanks.
        const unsigned char b = static_cast<unsigned char>(p[total]);
        if (b < 0x80) {
            if (b != ' ' && b != '\t') break;
            ++total;
            continue;
        }
        int length;
        const unsigned c = decode(p + total, &length);
        if (!is_unicode_space(c)) break;
        total += length;
    }
    return total > 0 ? total : -1;
}

// HSBase's handlers act only on backslashes, colour numbers, line ends, sentence ends and
// (through the ellipsis) the byte 0xE2; its fallback steps over one character. A multi-byte
// character passed byte by byte ends in the same place, since continuation bytes are quiet
// too.
struct BaseQuietBytes {
    bool table[256];
    BaseQuietBytes() {
        for (int c = 0; c < 256; ++c) table[c] = true;
        for (unsigned char c : {'\0', '\\', '|', '\n', '.', '?', '!', ':'}) table[c] = false;
        table[0xE2] = false;
    }
};
const BaseQuietBytes kBaseQuiet;

// Inside brackets only backslashes, colour numbers and the awaited closing bracket (always
// ASCII) act; the fallback steps over one character.
struct EndParenthQuietBytes {
    bool table[3][256];
    EndParenthQuietBytes() {
        const unsigned char closers[3] = {')', ']', '}'};
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 256; ++c) table[k][c] = true;
            for (unsigned char c : {'\0', '\\', '|'}) table[k][c] = false;
            table[k][closers[k]] = false;
        }
    }
};
const EndParenthQuietBytes kEndParenthQuiet;

const bool* end_parenth_quiet(unsigned close) {
    return kEndParenthQuiet.table[close == ')' ? 0 : close == ']' ? 1 : 2];
}

// Skips the quiet bytes of a table from p on, up to end, where a zero byte lies. Sixteen bytes
// at a time where the processor allows: between two marks a text is mostly quiet. Stops is the
// number of bytes that are not quiet; a table with another number is walked byte by byte.
template <int Stops>
class QuietSkipper {
public:
    explicit QuietSkipper(const bool* quiet) : quiet_(quiet) {
#if defined(__SSE2__)
        int count = 0;
        for (int c = 0; c < 256; ++c) {
            if (quiet[c]) continue;
            if (count < Stops) stops_[count] = _mm_set1_epi8(static_cast<char>(c));
            ++count;
        }
        wide_ = count == Stops;
#endif
    }

    // The text runs from begin to end; p lies inside it.
    const char* skip(const char* p, const char* begin, const char* end) const {
#if defined(__SSE2__)
        if (wide_) {
            while (end - p >= 16) {
                const int mask = stops_in(p);
                if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
                p += 16;
            }
            // The last sixteen bytes of the text, those before p left out: most texts are
            // short, and most walks end there.
            if (end - begin >= 16 && p < end) {
                const char* const last = end - 16;
                const unsigned mask = static_cast<unsigned>(stops_in(last)) &
                                      (0xFFFFu << static_cast<unsigned>(p - last));
                return mask ? last + __builtin_ctz(mask) : end;
            }
        }
#endif
        (void)begin;
        (void)end;
        while (quiet_[static_cast<unsigned char>(*p)]) ++p;
        return p;
    }

private:
#if defined(__SSE2__)
    // Bit i set: byte i of the sixteen at p is not quiet.
    int stops_in(const char* p) const {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_cmpeq_epi8(chunk, stops_[0]);
#pragma GCC unroll 16
        for (int i = 1; i < Stops; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, stops_[i]));
        return _mm_movemask_epi8(hit);
    }
#endif

    const bool* quiet_;
#if defined(__SSE2__)
    __m128i stops_[Stops];
    bool wide_ = false;
#endif
};

// The base state stops at nine bytes, a bracket group at four.
const QuietSkipper<9> kBaseSkipper(kBaseQuiet.table);
const QuietSkipper<4> kEndParenthSkippers[3] = {QuietSkipper<4>(kEndParenthQuiet.table[0]),
                                                QuietSkipper<4>(kEndParenthQuiet.table[1]),
                                                QuietSkipper<4>(kEndParenthQuiet.table[2])};

const QuietSkipper<4>& end_parenth_skipper(unsigned close) {
    return kEndParenthSkippers[close == ')' ? 0 : close == ']' ? 1 : 2];
}

}  // namespace

namespace {

// The slot of every byte, looked up at every mark position.
struct MarkSlots {
    signed char slot[256];
    MarkSlots() {
        for (int c = 0; c < 256; ++c) slot[c] = -1;
        const char marks[] = "*@+-\x04~^`";  // by slot; 4 is the brackets' slot
        for (int i = 0; i < 8; ++i) {
            if (i != CANDY_BRACKET_SLOT)
                slot[static_cast<unsigned char>(marks[i])] = static_cast<signed char>(i);
        }
    }
};
const MarkSlots kMarkSlots;

}  // namespace

int speaker_mark_slot(unsigned char c) {
    return kMarkSlots.slot[c];
}

PHandler::~PHandler() = default;
PHSet::~PHSet() = default;

ActionResult PHSet::step(const char* p, std::int32_t offset) {
    for (const auto& h : handlers) {
        const std::int32_t length = h->match(p, offset, *this);
        if (length >= 0) return h->action(p, offset, length, *this);
    }
    return fallback(p, offset);
}

ActionResult PHSet::fallback(const char* p, std::int32_t) {
    return inconsistent("PHSet::fallback", "no handler matches.", p);
}

CandyParseContext::CandyParseContext(std::int32_t carried)
    : current_color(carried), restore_color(carried) {}

namespace {

void record_edit(CandyParseContext& ctx, std::int32_t at, std::int32_t length,
                 std::string_view replacement = std::string_view()) {
    if (ctx.record_edits) ctx.edits.add(at, length, replacement);
}

// The escape rule on the context itself.
bool escaped(CandyParseContext& ctx, std::int32_t offset) {
    if (ctx.escape_position != -1 && ctx.escape_position == offset - 1) {
        record_edit(ctx, offset - 1, 1);
        ctx.escape_position = -1;
        return true;
    }
    return false;
}

// The colour of the colour number of `length` bytes at p. A number too large for a colour
// value means the default colour.
std::int32_t color_number_value(const char* p, std::int32_t length) {
    std::int64_t n = 0;
    for (std::int32_t i = 1; i < length - 1; ++i) {
        n = n * 10 + (p[i] - '0');
        if (n > INT32_MAX) break;
    }
    return n > INT32_MAX ? kDefaultColor : static_cast<std::int32_t>(n);
}

// phPaint's action on an unescaped colour number of `length` bytes.
void take_color_number(CandyParseContext& ctx, const char* p, std::int32_t offset,
                       std::int32_t length) {
    const std::int32_t color = color_number_value(p, length);
    add_color_run(ctx.runs, offset, color);
    record_edit(ctx, offset, length);
    ctx.current_color = color;
}

}  // namespace

bool take_escape(std::int32_t offset, PHSet& state) {
    CandyParseContext* ctx = context_of(state);
    return ctx && escaped(*ctx, offset);
}

// ---- handlers

std::int32_t phGenEscape::match(const char* p, std::int32_t, PHSet&) {
    std::int32_t k = 0;
    while (p[k] == '\\') ++k;
    return k > 0 ? k : -1;
}

ActionResult phGenEscape::action(const char*, std::int32_t offset, std::int32_t length,
                                 PHSet& state) {
    last_length = length;
    CandyParseContext* ctx = context_of(state);
    if (ctx && (length % 2) == 1) ctx->escape_position = offset + length - 1;
    return plain(length);
}

std::int32_t phPaint::match(const char* p, std::int32_t, PHSet&) {
    return paint_length(p);
}

ActionResult phPaint::action(const char* p, std::int32_t offset, std::int32_t length,
                             PHSet& state) {
    if (take_escape(offset, state)) return plain(length);
    CandyParseContext* ctx = context_of(state);
    if (ctx) take_color_number(*ctx, p, offset, length);
    return plain(length);
}

std::int32_t phMarkCondition::match(const char* p, std::int32_t offset, PHSet&) {
    return mark_condition_length(p, offset);
}

ActionResult phMarkCondition::action(const char*, std::int32_t, std::int32_t length, PHSet& state) {
    ActionResult r = plain(length);
    CandyParseContext* ctx = context_of(state);
    if (ctx) r.push = ctx->marks_state;
    return r;
}

std::int32_t phDudeParenthMark::match(const char* p, std::int32_t, PHSet&) {
    return speaker_mark_slot(static_cast<unsigned char>(p[0])) >= 0 && p[1] == '(' ? 2 : -1;
}

ActionResult phDudeParenthMark::action(const char* p, std::int32_t offset, std::int32_t length,
                                       PHSet& state) {
    if (take_escape(offset, state)) return plain(length);
    CandyParseContext* ctx = context_of(state);
    const int slot = speaker_mark_slot(static_cast<unsigned char>(p[0]));
    if (!ctx || slot < 0 || p[1] != '(') {
        return inconsistent("phDudeParenthMark::action",
                            "phDudeParenthMark::action called on something weird!", p);
    }
    ctx->current_color = slot;
    add_color_run(ctx->runs, offset, slot);
    record_edit(*ctx, offset, 1);
    ActionResult r = plain(2);
    r.pop = true;
    return r;
}

std::int32_t phDudeMark::match(const char* p, std::int32_t, PHSet&) {
    return speaker_mark_slot(static_cast<unsigned char>(p[0])) >= 0 ? 1 : -1;
}

ActionResult phDudeMark::action(const char* p, std::int32_t offset, std::int32_t length,
                                PHSet& state) {
    if (take_escape(offset, state)) return plain(length);
    CandyParseContext* ctx = context_of(state);
    const int slot = speaker_mark_slot(static_cast<unsigned char>(p[0]));
    if (!ctx || slot < 0) {
        return inconsistent("phDudeMark::action", "phDudeMark::action called on something weird!",
                            p);
    }
    ctx->current_color = slot;
    add_color_run(ctx->runs, offset, slot);
    record_edit(*ctx, offset, 1, "-");
    ActionResult r = plain(1);
    r.pop = true;
    r.push = ctx->after_mark_state;
    return r;
}

std::int32_t phParenthMark::match(const char* p, std::int32_t, PHSet&) {
    return p[0] == '(' || p[0] == '[' || p[0] == '{' ? 1 : -1;
}

ActionResult phParenthMark::action(const char* p, std::int32_t offset, std::int32_t length,
                                   PHSet& state) {
    if (take_escape(offset, state)) return plain(length);
    HSBigState* big = big_of(state);
    if (!big || !big->context || !big->end_parenth) {
        return inconsistent("phParenthMark::action", "no bracket state to enter.", p);
    }
    CandyParseContext* ctx = big->context;
    HSEndParenth& group = *big->end_parenth;
    group.expected_close = p[0] == '(' ? ')' : p[0] == '[' ? ']' : '}';
    group.delete_brackets = p[0] == '{';
    group.quiet_bytes = end_parenth_quiet(group.expected_close);
    add_color_run(ctx->runs, offset, CANDY_BRACKET_SLOT);
    if (group.delete_brackets) record_edit(*ctx, offset, 1);
    ctx->restore_color = ctx->current_color;
    ActionResult r = plain(1);
    r.pop = true;
    r.push = big->end_parenth;
    return r;
}

std::int32_t phEndParenthMark::match(const char* p, std::int32_t, PHSet& state) {
    HSEndParenth* group = group_of(state);
    if (!group) return -1;
    int length;
    const unsigned c = decode(p, &length);
    return c == group->expected_close ? length : -1;
}

ActionResult phEndParenthMark::action(const char* p, std::int32_t offset, std::int32_t length,
                                      PHSet& state) {
    if (take_escape(offset, state)) return plain(length);
    HSEndParenth* group = group_of(state);
    CandyParseContext* ctx = context_of(state);
    if (!group || !ctx) {
        return inconsistent("phEndParenthMark::action", "not inside brackets.", p);
    }
    add_color_run(ctx->runs, offset + length, ctx->restore_color);
    if (group->delete_brackets) record_edit(*ctx, offset, length);
    ActionResult r = plain(length);
    r.pop = true;
    r.push = ctx->marks_state;
    return r;
}

std::int32_t phSkipSpaces::match(const char* p, std::int32_t, PHSet&) {
    return blank_length(p);
}

ActionResult phSkipSpaces::action(const char*, std::int32_t, std::int32_t length, PHSet&) {
    return plain(length);
}

// ---- states

HSBase::HSBase(CandyParseContext* ctx) : HSBigState(ctx) {
    handlers = {std::make_shared<phGenEscape>(), std::make_shared<phPaint>(),
                std::make_shared<phMarkCondition>()};
    quiet_bytes = kBaseQuiet.table;
}

ActionResult HSBase::fallback(const char* p, std::int32_t) {
    return plain(char_length(p));
}

HSMarks::HSMarks(CandyParseContext* ctx) : HSBigState(ctx) {
    end_parenth = std::make_shared<HSEndParenth>(ctx);
    handlers = {std::make_shared<phGenEscape>(),       std::make_shared<phPaint>(),
                std::make_shared<phDudeParenthMark>(), std::make_shared<phDudeMark>(),
                std::make_shared<phParenthMark>(),     std::make_shared<phSkipSpaces>()};
}

ActionResult HSMarks::fallback(const char* p, std::int32_t) {
    ActionResult r = plain(char_length(p));
    r.pop = true;
    return r;
}

HSAfterDude::HSAfterDude(CandyParseContext* ctx) : HSBigState(ctx) {
    end_parenth = std::make_shared<HSEndParenth>(ctx);
    handlers = {std::make_shared<phGenEscape>(), std::make_shared<phParenthMark>()};
}

ActionResult HSAfterDude::fallback(const char*, std::int32_t) {
    ActionResult r;
    r.pop = true;
    return r;
}

HSEndParenth::HSEndParenth(CandyParseContext* ctx) : HSBigState(ctx) {
    kind = Kind::end_parenth;
    quiet_bytes = end_parenth_quiet(expected_close);
    handlers = {std::make_shared<phGenEscape>(), std::make_shared<phEndParenthMark>(),
                std::make_shared<phPaint>()};
}

ActionResult HSEndParenth::fallback(const char* p, std::int32_t) {
    return plain(char_length(p));
}

// ---- driver

namespace {

// The driver's stack, kept per thread so that a parse allocates none; a nested parse
// (none happens today) falls back to a stack of its own.
struct DriverStack {
    std::vector<std::shared_ptr<PHSet>> states;
    bool busy = false;
};
thread_local DriverStack driver_stack;

void drive_with(const char* text, std::shared_ptr<PHSet> initial,
                std::vector<std::shared_ptr<PHSet>>& stack) {
    std::shared_ptr<PHSet> current = std::move(initial);
    const char* p = text;
    while (*p && current) {
        if (const bool* quiet = current->quiet_bytes) {
            if (p != text) {
                while (quiet[static_cast<unsigned char>(*p)]) ++p;
                if (!*p) break;
            }
        }
        ActionResult r = current->step(p, static_cast<std::int32_t>(p - text));
        if (r.pop) {
            if (stack.empty()) {
                current = nullptr;
            } else {
                current = std::move(stack.back());
                stack.pop_back();
            }
        }
        if (r.push) {
            if (current) stack.push_back(std::move(current));
            current = std::move(r.push);
        }
        // Never step back or past the end of the text.
        for (std::int32_t i = 0; i < r.skip && *p; ++i) ++p;
    }
    stack.clear();
}

}  // namespace

void drive_parser(const char* text, std::shared_ptr<PHSet> initial) {
    if (driver_stack.busy) {
        std::vector<std::shared_ptr<PHSet>> stack;
        drive_with(text, std::move(initial), stack);
        return;
    }
    driver_stack.busy = true;
    drive_with(text, std::move(initial), driver_stack.states);
    driver_stack.busy = false;
}

CandyParser::CandyParser() : context_(0) {
    context_.marks_state = std::make_shared<HSMarks>(&context_);
    context_.after_mark_state = std::make_shared<HSAfterDude>(&context_);
    base_ = std::make_shared<HSBase>(&context_);
}

CandyParser::~CandyParser() {
    // The states point back at the context.
    context_.marks_state.reset();
    context_.after_mark_state.reset();
}

void CandyParser::start(std::int32_t carried_color, bool with_edits) {
    CandyParseContext& ctx = context_;
    ctx.escape_position = -1;
    ctx.current_color = carried_color;
    ctx.restore_color = carried_color;
    ctx.runs.clear();
    if (!ctx.edits.empty()) ctx.edits.clear();
    ctx.record_edits = with_edits;
}

void CandyParser::finish(std::int32_t carried_color) {
    CandyParseContext& ctx = context_;
    std::vector<Paint>& runs = ctx.runs;
    if (runs.empty() || runs.front().position > 0) {
        // The few runs move up by hand and the start run is written in place.
        runs.emplace_back();
        for (std::size_t i = runs.size() - 1; i > 0; --i) runs[i] = runs[i - 1];
        runs.front() = Paint();
        runs.front().mask = PAINT_COLOR;
        runs.front().color = carried_color;
    }
}

void CandyParser::parse_by_tables(const std::string& text, std::int32_t carried_color,
                                  bool with_edits) {
    start(carried_color, with_edits);
    for (HSBigState* state : {static_cast<HSBigState*>(context_.marks_state.get()),
                              static_cast<HSBigState*>(context_.after_mark_state.get())}) {
        state->end_parenth->expected_close = ')';
        state->end_parenth->delete_brackets = false;
        state->end_parenth->quiet_bytes = end_parenth_quiet(')');
    }
    drive_parser(text.c_str(), base_);
    finish(carried_color);
}

namespace {

// Where the direct walk puts what it finds. The recorder keeps the edits for the caller, the
// runs at offsets of the text as given.
struct EditRecorder {
    CandyParseContext& ctx;
    std::int32_t at(std::int32_t offset) const { return offset; }
    // Replaces `length` bytes at `position` by a dash or by nothing.
    void edit(std::int32_t position, std::int32_t length, bool dash) {
        if (ctx.record_edits) ctx.edits.add(position, length, dash ? "-" : std::string_view());
    }
    void finish(std::size_t) {}
};

// The renderer writes the edited text as the walk goes, the runs at its offsets. The walk's
// edits come in order and apart (each starts at or after the end of the one before), and none
// makes the text longer, so the text's own size is room enough.
struct TextRenderer {
    const char* text;
    char* out;
    std::int32_t written = 0;  // bytes of out
    std::int32_t taken = 0;    // bytes of text read into out or skipped
    // Where the byte at offset lands; a run at the start of an edit asks before the edit, one
    // at its end after.
    std::int32_t at(std::int32_t offset) const { return written + (offset - taken); }
    void edit(std::int32_t position, std::int32_t length, bool dash) {
        const std::int32_t keep = position - taken;
        if (keep > 0) std::memcpy(out + written, text + taken, static_cast<std::size_t>(keep));
        written += keep;
        if (dash) out[written++] = '-';
        taken = position + length;
    }
    void finish(std::size_t size) {
        const std::int32_t keep = static_cast<std::int32_t>(size) - taken;
        if (keep > 0) std::memcpy(out + written, text + taken, static_cast<std::size_t>(keep));
        written += keep;
    }
};

// The same automaton as the tables walked by drive_parser, written out with a label per state:
// the stack never holds more than the base state, so the state alone says where the walk is,
// and each step goes straight on to the next state's code instead of a virtual call per
// handler. Every decision below
// is the handler of the same name's, in the order the state asks them. The text is `size`
// bytes followed by a zero byte; the walk ends at the first zero byte.
template <class Out>
void walk(CandyParseContext& ctx, const char* const text, std::size_t size, Out& out) {
    const char* const end = text + size;
    unsigned close = ')';  // the bracket group's expected_close and delete_brackets
    bool delete_brackets = false;
    const char* p = text;
    // The start run, in the colour carried in, is there from the outset; the first run found
    // takes its place when it too starts the text.
    std::vector<Paint>& runs = ctx.runs;
    add_color_run(runs, 0, ctx.current_color);
    bool start_run_only = true;
    auto add_run = [&](std::int32_t position, std::int32_t color) __attribute__((always_inline)) {
        if (start_run_only) {
            start_run_only = false;
            if (position == 0) {
                runs.front().color = color;
                return;
            }
        }
        add_color_run(runs, position, color);
    };
    // The escape rule (escaped), walked here with the output's edits.
    auto escaped_at = [&](std::int32_t offset) __attribute__((always_inline)) {
        if (ctx.escape_position != -1 && ctx.escape_position == offset - 1) {
            out.edit(offset - 1, 1, false);
            ctx.escape_position = -1;
            return true;
        }
        return false;
    };
    // phGenEscape, first in every state: the run of backslashes at p.
    auto backslashes = [&](std::int32_t offset) __attribute__((always_inline)) {
        std::int32_t k = 1;
        while (p[k] == '\\') ++k;
        if (k % 2 == 1) ctx.escape_position = offset + k - 1;
        p += k;
    };
    // phPaint, in every state but the one after a mark; it comes before the other handlers
    // (in a group after the closing bracket, which is never "|"). True when it took p.
    auto color_number = [&](std::int32_t offset) __attribute__((always_inline)) {
        if (*p != '|') return false;
        const std::int32_t length = paint_length(p);
        if (length < 0) return false;
        if (!escaped_at(offset)) {
            const std::int32_t color = color_number_value(p, length);
            add_run(out.at(offset), color);
            out.edit(offset, length, false);
            ctx.current_color = color;
        }
        p += length;
        return true;
    };
    // phParenthMark, in the mark states, at an opening bracket: true when the group opens.
    auto open_group = [&](std::int32_t offset, char c) __attribute__((always_inline)) {
        p += 1;
        if (escaped_at(offset)) return false;
        close = c == '(' ? ')' : c == '[' ? ']' : '}';
        delete_brackets = c == '{';
        add_run(out.at(offset), CANDY_BRACKET_SLOT);
        if (delete_brackets) out.edit(offset, 1, false);
        ctx.restore_color = ctx.current_color;
        return true;
    };

    // Each state is a label, and each step goes straight to the state it leaves the walk in.
    // The base state and a bracket group pass their quiet bytes first, except at the very
    // start of the text, where the base state's mark condition holds.
    if (!*p) goto done;
    goto base_at_start;

base:
    p = kBaseSkipper.skip(p, text, end);
    if (!*p) goto done;
base_at_start : {
    const std::int32_t offset = static_cast<std::int32_t>(p - text);
    if (*p == '\\') {
        backslashes(offset);
        goto base;
    }
    if (color_number(offset)) goto base;
    const std::int32_t length = mark_condition_length(p, offset);
    if (length >= 0) {
        p += length;
        goto marks;
    }
    p += char_length(p);
    goto base;
}

marks : {
    if (!*p) goto done;
    const std::int32_t offset = static_cast<std::int32_t>(p - text);
    const char c = *p;
    if (c == '\\') {
        backslashes(offset);
        goto marks;
    }
    if (color_number(offset)) goto marks;
    const int slot = speaker_mark_slot(static_cast<unsigned char>(c));
    if (slot >= 0) {
        if (p[1] == '(') {  // phDudeParenthMark
            p += 2;
            if (escaped_at(offset)) goto marks;
            ctx.current_color = slot;
            add_run(out.at(offset), slot);
            out.edit(offset, 1, false);
            goto base;
        }
        p += 1;  // phDudeMark
        if (escaped_at(offset)) goto marks;
        ctx.current_color = slot;
        add_run(out.at(offset), slot);
        out.edit(offset, 1, true);
        goto after_mark;
    }
    if (c == '(' || c == '[' || c == '{') {
        if (open_group(offset, c)) goto group;
        goto marks;
    }
    // phSkipSpaces: only a tab, a space or a character past ASCII can be a blank.
    const unsigned char lead = static_cast<unsigned char>(c);
    if (lead == ' ' || lead == '\t' || lead >= 0x80) {
        const std::int32_t blanks = blank_length(p);
        if (blanks > 0) {
            p += blanks;
            goto marks;
        }
    }
    p += char_length(p);  // the fallback pops and steps over the character
    goto base;
}

after_mark : {
    if (!*p) goto done;
    const std::int32_t offset = static_cast<std::int32_t>(p - text);
    const char c = *p;
    if (c == '\\') {
        backslashes(offset);
        goto after_mark;
    }
    if (c == '(' || c == '[' || c == '{') {
        if (open_group(offset, c)) goto group;
        goto after_mark;
    }
    goto base;  // the fallback pops without moving
}

group:
    p = end_parenth_skipper(close).skip(p, text, end);
    if (!*p) goto done;
    {
        const std::int32_t offset = static_cast<std::int32_t>(p - text);
        if (*p == '\\') {
            backslashes(offset);
            goto group;
        }
        if (color_number(offset)) goto group;
        if (static_cast<unsigned char>(*p) == close) {  // phEndParenthMark
            p += 1;
            if (escaped_at(offset)) goto group;
            if (delete_brackets) out.edit(offset, 1, false);
            add_run(out.at(offset + 1), ctx.restore_color);
            goto marks;
        }
        p += char_length(p);
        goto group;
    }

done:
    // The walk stops at the first zero byte; what follows it is kept as it is.
    out.finish(size);
}

}  // namespace

void CandyParser::parse(const char* text, std::int32_t carried_color, bool with_edits) {
    parse(text, std::strlen(text), carried_color, with_edits);
}

void CandyParser::parse(const char* const text, std::size_t size, std::int32_t carried_color,
                        bool with_edits) {
    start(carried_color, with_edits);
    EditRecorder out{context_};
    walk(context_, text, size, out);
}

std::string_view CandyParser::render(const char* text, std::size_t size,
                                     std::int32_t carried_color) {
    start(carried_color, false);
    // Grown, never shrunk below its use, so that no call pays for clearing the room.
    if (shown_.size() < size + 1) shown_.resize(size + 1);
    TextRenderer out{text, &shown_[0]};
    walk(context_, text, size, out);
    return std::string_view(shown_.data(), static_cast<std::size_t>(out.written));
}

void CandyParser::release_room(std::size_t count) {
    if (context_.runs.capacity() > count) std::vector<Paint>().swap(context_.runs);
    if (shown_.size() > count) std::string().swap(shown_);
    context_.edits.release_if_larger(count);
}

CandyParseResult CandyParse(const std::string& text, std::int32_t carried_color) {
    return CandyParse(text, carried_color, true);
}

CandyParseResult CandyParse(const std::string& text, std::int32_t carried_color, bool with_edits) {
    CandyParser parser;
    parser.parse_by_tables(text, carried_color, with_edits);
    const CandyParseContext& ctx = parser.context();
    CandyParseResult result;
    result.end_color = ctx.current_color;
    result.runs = ctx.runs;
    ctx.edits.append_to(result.edits);
    return result;
}
