// Text edits recorded while scanning a display text and performed afterwards, moving the
// style runs along.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/paint.h"

constexpr int MEDIT_SIMPLE = 1;
constexpr int MEDIT_COMPOSED = 2;

class MEdit {
public:
    explicit MEdit(int edit_kind) : kind(edit_kind) {}
    virtual ~MEdit() = default;

    // Moves the other edit by this edit's growth when it lies at or after this one.
    virtual void shift_other(MEdit& other) const = 0;
    // Moves the runs behind this edit by its growth.
    virtual void shift_paints(PaintList& runs) const = 0;
    // Performs the edit on the text.
    virtual void apply(std::string& text) const = 0;
    // The backward move of shift_paints.
    virtual void unshift_paints(PaintList& runs) const = 0;
    // Adds delta to the position when it is at or after threshold.
    virtual void move_by(int threshold, int delta) = 0;

    int kind;
};

// Replaces `length` bytes at `position` by `replacement`.
class SimpleMEdit : public MEdit {
public:
    SimpleMEdit(int at, int len, const std::string& with = std::string())
        : MEdit(MEDIT_SIMPLE), position(at), length(len), replacement(with) {}

    int growth() const { return static_cast<int>(replacement.size()) - length; }

    void shift_other(MEdit& other) const override;
    void shift_paints(PaintList& runs) const override;
    void apply(std::string& text) const override;
    void unshift_paints(PaintList& runs) const override;
    void move_by(int threshold, int delta) override;

    int position;
    int length;
    std::string replacement;
};

// Edits performed one after another; each member's position is in the text left by the
// members before it, which add() establishes. Copies share the member objects.
//
// A recorder adds its edits in increasing position order; each such add, shift_paints and
// apply then cost time linear (n log n for the runs) in the edits, runs and text, where doing
// every member in turn would be quadratic. Other orders give the same results, more slowly.
// Members belong to the composed edit once added: an edit object is added once, and is not
// moved from outside afterwards.
class ComposedMEdit : public MEdit {
public:
    ComposedMEdit() : MEdit(MEDIT_COMPOSED) {}

    // Adds an edit given at a position of the scanned text (edits in increasing position
    // order); a composed edit is flattened into its members.
    void add(const std::shared_ptr<MEdit>& edit);

    void shift_other(MEdit& other) const override;
    void shift_paints(PaintList& runs) const override;
    void apply(std::string& text) const override;
    void unshift_paints(PaintList& runs) const override;
    void move_by(int threshold, int delta) override;

    std::vector<std::shared_ptr<MEdit>> edits;

private:
    // What add() knows of the members without walking them: every member moves a new edit at
    // position p or later (in scanned terms) by the total growth. Valid for the first
    // `summary_count` members; recomputed when the member list was changed from outside.
    void refresh_summary();
    long long summary_reach = 0;   // the largest member position minus the growth before it
    long long summary_growth = 0;  // total growth of the members, in bytes
    long long summary_count = 0;   // members covered; -1 when a member is itself composed
};

// The edits of one scan held flat, without an object per edit: the same results, byte for
// byte, as adding a SimpleMEdit per edit to a ComposedMEdit in the same order. A recorder
// adds them in increasing position order with ranges apart; then shifting runs costs
// R log E with no allocation, and applying edits that never grow the text ahead of the scan
// (deletions, same-length replacements) rewrites the text in place. Any other order is
// still exact, through a ComposedMEdit built for the occasion.
//
// Meant to be kept and cleared between scans, so that its room is reused.
class RecordedEdits {
public:
    // Replaces `length` bytes at `position` of the scanned text by `replacement`.
    void add(int position, int length, const char* replacement = "");
    void add(int position, int length, std::string_view replacement);
    void clear();
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Gives up the room of a scan far larger than usual.
    void release_if_larger(std::size_t count) {
        if (entries_.capacity() > count || replacements_.capacity() > count)
            release_room();
        else if (!entries_.empty())
            clear();
    }

    void shift_paints(PaintList& runs) const;
    void apply(std::string& text) const;
    // Sets out to the text with the edits performed, as a copy of it given to apply would
    // be, reading the text only once when the edits are in order. The text must not view out.
    void apply_to(std::string_view text, std::string& out) const;
    // Adds every edit to the composed edit as a SimpleMEdit, in order.
    void append_to(ComposedMEdit& composed) const;

private:
    void release_room();
    struct Entry {
        std::int32_t scanned;        // position in the scanned text
        std::int32_t length;         // bytes replaced
        std::int32_t growth_before;  // total growth of the edits before this one
        std::uint32_t text_at;       // the replacement: from here in replacements_ up to the
                                     // next edit's (or the end)
    };
    std::uint32_t text_size(std::size_t j) const;
    std::vector<Entry> entries_;
    std::string replacements_;
    std::int64_t end_growth_ = 0;  // total growth of all edits
    bool ordered_ = true;          // increasing and apart, lengths not negative, growth in range
    bool never_ahead_ = true;      // no prefix of the edits grows the text
};
