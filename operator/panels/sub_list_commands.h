// What the subtitle list view asks of the controller. The view never changes the document
// itself; an operation left unset does nothing. GUI thread only.
#pragma once

#include <functional>

struct SubListCommands {
    // Ctrl + left click: put the cursor on subtitle index (hiding what is shown, without
    // telling the network) and show it, so that the cursor goes behind it.
    std::function<void(int index)> show_row;
    // Left click: mark or unmark subtitle index.
    std::function<void(int index)> toggle_mark;
    // Right click: open subtitle index in the editor.
    std::function<void(int index)> edit_row;
    // Mouse wheel: browse by step notches (+1 a notch down).
    std::function<void(int step)> move_cursor;
    // Scrollbar dragged: put the cursor on index, hiding what is shown without telling the
    // network.
    std::function<void(int index)> set_cursor;
};
