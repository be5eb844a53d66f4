// Binds a panel's widgets to plain commands: the widget's callback runs its command and then
// the binder's `after` (the keys back to the root panel). A widget bound to no command is
// deactivated, so that nothing pretends to work. The binder owns the bindings; it must outlive
// the widgets' last callback (make it a member of the panel). GUI thread only.
#pragma once

#include <FL/Fl_Widget.H>

#include <functional>
#include <memory>
#include <vector>

class CommandBinder {
public:
    std::function<void()> after;

    void bind(Fl_Widget* w, std::function<void()> command);
    // Checks and toggles: the command gets the widget's new value (true when set).
    void bind_value(Fl_Widget* w, std::function<void(bool on)> command);

private:
    struct Entry {
        CommandBinder* owner;
        std::function<void()> command;
        std::function<void(bool)> value_command;
    };
    static void run(Fl_Widget* w, void* data);
    std::vector<std::unique_ptr<Entry>> entries_;
};
