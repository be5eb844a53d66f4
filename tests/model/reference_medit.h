// The first, straightforward text edits: every member in turn, quadratic in the number of
// edits. Kept as the reference that the fast composed edit must match byte for byte.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/paint.h"

namespace reference {

// kind is 1 for SimpleMEdit and 2 for ComposedMEdit. ComposedMEdit::add relies on it to tell the
// two apart when it flattens members.
class MEdit {
public:
    explicit MEdit(int edit_kind) : kind(edit_kind) {}
    virtual ~MEdit() = default;
    virtual void shift_other(MEdit& other) const = 0;
    virtual void shift_paints(PaintList& runs) const = 0;
    virtual void apply(std::string& text) const = 0;
    virtual void unshift_paints(PaintList& runs) const = 0;
    virtual void move_by(int threshold, int delta) = 0;
    int kind;
};

class SimpleMEdit : public MEdit {
public:
    SimpleMEdit(int at, int len, const std::string& with = std::string())
        : MEdit(1), position(at), length(len), replacement(with) {}
    // Replacing 3 bytes with "ab" gives -1.
    int growth() const { return static_cast<int>(replacement.size()) - length; }
    void shift_other(MEdit& other) const override { other.move_by(position, growth()); }
    void shift_paints(PaintList& runs) const override {
        // Only runs at or past the end of the replaced span move. Runs before or inside it keep
        // their position.
        const int end = position + length;
        const int delta = growth();
        for (Paint& run : runs) {
            if (run.position >= end) run.position += delta;
        }
    }
    void apply(std::string& text) const override {
        // An out-of-range start is skipped. std::string::replace cuts a length that reaches past
        // the end down to the end.
        if (position < 0 || length < 0 || static_cast<std::size_t>(position) > text.size()) return;
        text.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(length),
                     replacement);
    }
    void unshift_paints(PaintList& runs) const override {
        const int size = static_cast<int>(replacement.size());
        // For position 4, length 3 and replacement "a", threshold is 6, so runs at 6 or later move
        // by +2.
        const int threshold = position + length - size;
        for (Paint& run : runs) {
            if (run.position >= threshold) run.position += length - size;
        }
    }
    void move_by(int threshold, int delta) override {
        if (position >= threshold) position += delta;
    }
    int position;
    int length;
    std::string replacement;
};

class ComposedMEdit : public MEdit {
public:
    ComposedMEdit() : MEdit(2) {}
    // Each simple edit is first moved by every edit already held: one that removes 2 bytes at 5
    // moves a new edit at 10 to 8. Each add walks all held edits, which makes building quadratic.
    void add(const std::shared_ptr<MEdit>& edit) {
        if (!edit) return;
        if (edit->kind == 2) {
            // The members are copied before the recursion, so the loop walks a fixed list even
            // when edit is this same object.
            const std::vector<std::shared_ptr<MEdit>> members =
                static_cast<const ComposedMEdit&>(*edit).edits;
            for (const auto& member : members) add(member);
            return;
        }
        shift_other(*edit);
        edits.push_back(edit);
    }
    void shift_other(MEdit& other) const override {
        for (const auto& edit : edits) edit->shift_other(other);
    }
    void shift_paints(PaintList& runs) const override {
        for (const auto& edit : edits) edit->shift_paints(runs);
    }
    void apply(std::string& text) const override {
        for (const auto& edit : edits) edit->apply(text);
    }
    void unshift_paints(PaintList& runs) const override {
        // Walks the edits last to first, so the last edit applied is undone first.
        for (auto it = edits.rbegin(); it != edits.rend(); ++it) (*it)->unshift_paints(runs);
    }
    void move_by(int threshold, int delta) override {
        for (const auto& edit : edits) edit->move_by(threshold, delta);
    }
    std::vector<std::shared_ptr<MEdit>> edits;
};

}  // namespace reference
