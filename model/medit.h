// Text edits recorded while scanning a display text and performed afterwards, moving the
// style runs along.
#pragma once

#include <memory>
#include <string>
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
