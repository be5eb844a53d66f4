// Colour marks in one display text: speaker marks, bracket groups, colour numbers and
// their backslash escapes, read by a small pushdown automaton into candy colour runs and
// the edits that turn the marks into what is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/medit.h"
#include "model/paint.h"

// Candy slot of brackets (no mark character).
constexpr int CANDY_BRACKET_SLOT = 4;

// The slot of a speaker mark byte, or -1 when the byte is no speaker mark.
int speaker_mark_slot(unsigned char c);

class PHSet;
struct CandyParseContext;

// What a handler or a fallback tells the driver.
struct ActionResult {
    std::shared_ptr<PHSet> push;  // state to enter (the current one is stacked), or null
    bool pop = false;             // return to the stacked state first
    std::int32_t skip = 0;        // bytes to advance; 0 allowed
};

class PHandler {
public:
    virtual ~PHandler();
    // Length of what matches at p (0 is a match), or -1.
    virtual std::int32_t match(const char* p, std::int32_t offset, PHSet& state) = 0;
    virtual ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                                PHSet& state) = 0;
};

class PHSet {
public:
    virtual ~PHSet();
    // Asks the handlers in order; the first that matches acts. Otherwise the fallback.
    ActionResult step(const char* p, std::int32_t offset);
    // Used when no handler matches. A state without its own fallback should never be asked:
    // this logs the inconsistency and takes the character as plain text.
    virtual ActionResult fallback(const char* p, std::int32_t offset);

    std::vector<std::shared_ptr<PHandler>> handlers;
    // Bytes at which, past the start of the text, none of the handlers matches and the
    // fallback only steps over the byte: the driver passes them without asking. Null for
    // states that must see every position. Set by the constructor that sets the handlers.
    const bool* quiet_bytes = nullptr;
    // Which of the grammar's classes this state is, so that handlers reach their context
    // without a dynamic_cast at every character.
    enum class Kind : unsigned char { plain, big, end_parenth };
    Kind kind = Kind::plain;
};

class HSEndParenth;

// A state of the grammar: knows the parse context.
class HSBigState : public PHSet {
public:
    explicit HSBigState(CandyParseContext* ctx) : context(ctx) { kind = Kind::big; }
    CandyParseContext* context;
    // The bracket state this one enters when a group opens; null where none opens.
    std::shared_ptr<HSEndParenth> end_parenth;
};

class HSBase : public HSBigState {
public:
    explicit HSBase(CandyParseContext* ctx);
    ActionResult fallback(const char* p, std::int32_t offset) override;
};

class HSMarks : public HSBigState {
public:
    explicit HSMarks(CandyParseContext* ctx);
    ActionResult fallback(const char* p, std::int32_t offset) override;
};

class HSAfterDude : public HSBigState {
public:
    explicit HSAfterDude(CandyParseContext* ctx);
    ActionResult fallback(const char* p, std::int32_t offset) override;
};

class HSEndParenth : public HSBigState {
public:
    explicit HSEndParenth(CandyParseContext* ctx);
    ActionResult fallback(const char* p, std::int32_t offset) override;
    unsigned expected_close = ')';
    bool delete_brackets = false;
};

// The handlers. Actions marked "escapable" first apply the escape rule (take_escape).
class phGenEscape : public PHandler {  // a run of backslashes
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
    std::int32_t last_length = 0;
};
class phPaint : public PHandler {  // |N| (escapable)
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};
class phMarkCondition : public PHandler {  // what opens a mark position
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};
class phDudeParenthMark : public PHandler {  // speaker mark + "(" (escapable)
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};
class phDudeMark : public PHandler {  // speaker mark (escapable)
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};
class phParenthMark : public PHandler {  // "(", "[" or "{" (escapable)
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};
class phEndParenthMark : public PHandler {  // the awaited closing bracket (escapable)
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};
class phSkipSpaces : public PHandler {  // blanks at a mark position
public:
    std::int32_t match(const char* p, std::int32_t offset, PHSet& state) override;
    ActionResult action(const char* p, std::int32_t offset, std::int32_t length,
                        PHSet& state) override;
};

// Working state of one parse.
struct CandyParseContext {
    explicit CandyParseContext(std::int32_t carried);
    std::int32_t escape_position = -1;
    std::int32_t current_color;
    std::int32_t restore_color;
    std::vector<Paint> runs;
    RecordedEdits edits;
    bool record_edits = true;  // false: only the runs and the colours are wanted
    std::shared_ptr<HSMarks> marks_state;
    std::shared_ptr<HSAfterDude> after_mark_state;
};

struct CandyParseResult {
    std::int32_t end_color = 0;
    std::vector<Paint> runs;  // at offsets of the text as given
    ComposedMEdit edits;      // to be applied by the caller
};

// The escape rule: when the byte before offset is an escaping backslash, records its
// deletion and returns true (the matched text is then plain text).
bool take_escape(std::int32_t offset, PHSet& state);

// Runs the automaton over the zero-terminated text from the initial state.
void drive_parser(const char* text, std::shared_ptr<PHSet> initial);

// A parser kept for many texts: its states are built once and the room of its runs and edits
// is reused, so that parsing a subtitle allocates nothing once the room suffices.
class CandyParser {
public:
    CandyParser();
    ~CandyParser();
    CandyParser(const CandyParser&) = delete;
    CandyParser& operator=(const CandyParser&) = delete;

    // Parses one text, up to its first zero byte. Until the next parse, context() holds its runs
    // (with the start run), its edits (none without with_edits) and, in current_color, the end
    // colour.
    void parse(const char* text, std::int32_t carried_color, bool with_edits);
    // The same for a text of `size` bytes followed by a zero byte (the walk still ends at the
    // first zero byte), without measuring it first.
    void parse(const char* text, std::size_t size, std::int32_t carried_color, bool with_edits);
    void parse(const std::string& text, std::int32_t carried_color, bool with_edits) {
        parse(text.c_str(), text.size(), carried_color, with_edits);
    }
    // Parses the text and performs its edits at once: returns the text as shown, which lasts
    // until the next call, and leaves in context() the runs at its offsets (with the start
    // run, in order) and the end colour; no edits.
    std::string_view render(const char* text, std::size_t size, std::int32_t carried_color);
    // The same through the handler tables and drive_parser, the automaton's definition;
    // parse walks it in a loop of its own, a few times faster, with the same results.
    void parse_by_tables(const std::string& text, std::int32_t carried_color, bool with_edits);
    // Gives up the room of the runs and edits when either holds more than this many.
    void release_room_above(std::size_t count) {
        if (context_.runs.capacity() > count || shown_.size() > count || !context_.edits.empty()) {
            release_room(count);
        }
    }
    const CandyParseContext& context() const { return context_; }
    CandyParseContext& context() { return context_; }

private:
    void start(std::int32_t carried_color, bool with_edits);
    void release_room(std::size_t count);
    void finish(std::int32_t carried_color);

    CandyParseContext context_;
    std::shared_ptr<HSBase> base_;
    std::string shown_;  // render's room
};

CandyParseResult CandyParse(const std::string& text, std::int32_t carried_color);
// The same without the edits (the result's edits stay empty), for a pass that only counts
// colours: the runs and the end colour are those of the full parse.
CandyParseResult CandyParse(const std::string& text, std::int32_t carried_color, bool with_edits);
