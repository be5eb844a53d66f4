#include "model/medit.h"

void SimpleMEdit::shift_other(MEdit& other) const {
    other.move_by(position, growth());
}

void SimpleMEdit::shift_paints(PaintList& runs) const {
    const int end = position + length;
    const int delta = growth();
    for (Paint& run : runs) {
        if (run.position >= end) run.position += delta;
    }
}

void SimpleMEdit::apply(std::string& text) const {
    // An edit that does not fit the text changes nothing rather than corrupting it.
    if (position < 0 || length < 0 || static_cast<std::size_t>(position) > text.size()) return;
    text.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(length), replacement);
}

void SimpleMEdit::unshift_paints(PaintList& runs) const {
    const int size = static_cast<int>(replacement.size());
    const int threshold = position + length - size;
    for (Paint& run : runs) {
        if (run.position >= threshold) run.position += length - size;
    }
}

void SimpleMEdit::move_by(int threshold, int delta) {
    if (position >= threshold) position += delta;
}

void ComposedMEdit::add(const std::shared_ptr<MEdit>& edit) {
    if (!edit) return;
    if (edit->kind == MEDIT_COMPOSED) {
        // Copy the member list first: the edit may be this one.
        const std::vector<std::shared_ptr<MEdit>> members =
            static_cast<const ComposedMEdit&>(*edit).edits;
        for (const auto& member : members) add(member);
        return;
    }
    shift_other(*edit);
    edits.push_back(edit);
}

void ComposedMEdit::shift_other(MEdit& other) const {
    for (const auto& edit : edits) edit->shift_other(other);
}

void ComposedMEdit::shift_paints(PaintList& runs) const {
    for (const auto& edit : edits) edit->shift_paints(runs);
}

void ComposedMEdit::apply(std::string& text) const {
    for (const auto& edit : edits) edit->apply(text);
}

void ComposedMEdit::unshift_paints(PaintList& runs) const {
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) (*it)->unshift_paints(runs);
}

void ComposedMEdit::move_by(int threshold, int delta) {
    for (const auto& edit : edits) edit->move_by(threshold, delta);
}
