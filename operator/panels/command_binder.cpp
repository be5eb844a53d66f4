/*
 * Binds widgets to commands. Each binding is an `Entry` owned by the binder, and its raw pointer
 * is the widget's callback data. The static `run` recovers the entry, calls its command, then the
 * binder's `after`.
 */
#include "operator/panels/command_binder.h"

#include <FL/Fl_Button.H>

void CommandBinder::run(Fl_Widget* w, void* data) {
    auto* e = static_cast<Entry*>(data);
    if (e->command) e->command();
    if (e->value_command) {
        // A widget that is not an `Fl_Button` reports false to a value command.
        auto* b = dynamic_cast<Fl_Button*>(w);
        e->value_command(b && b->value() != 0);
    }
    if (e->owner->after) e->owner->after();
}

void CommandBinder::bind(Fl_Widget* w, std::function<void()> command) {
    // With no command the widget is only deactivated: no entry is made and its callback is left as
    // it was.
    if (!command) {
        w->deactivate();
        return;
    }
    // Each `Entry` is held by a `unique_ptr`, so its address stays fixed while the vector grows;
    // the widget keeps the raw pointer.
    entries_.push_back(std::make_unique<Entry>(Entry{this, std::move(command), nullptr}));
    w->callback(run, entries_.back().get());
}

void CommandBinder::bind_value(Fl_Widget* w, std::function<void(bool on)> command) {
    if (!command) {
        w->deactivate();
        return;
    }
    entries_.push_back(std::make_unique<Entry>(Entry{this, nullptr, std::move(command)}));
    w->callback(run, entries_.back().get());
}
