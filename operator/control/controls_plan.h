// Which controls the network permission bits and the list's timing allow.
#pragma once

struct ControlsPlan {
    bool open_save = true;  // the "Open Subtitles" and "Save Subtitles" buttons (bit 0x8)
    bool spaces = true;     // the "Spaces" check (bit 0x1)
    bool search = true;
    bool click = true;
    bool play = false;
};

// bits: the network permission bits (15 while disconnected); list_flags: the current list's
// flags (0 without a list).
ControlsPlan plan_controls(unsigned bits, unsigned list_flags);
