// What the timed player needs of the controller: the document's list, what is shown, the
// cursor, and the showing operations. GUI thread only.
#pragma once

class SubList;

class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    // The current document's list; null without one.
    virtual const SubList* subtitles() const = 0;
    // -2 nothing, -1 free text, 0 or more a subtitle of the list.
    virtual int shown() const = 0;
    // The subtitle "next" shows; may equal the count.
    virtual int cursor() const = 0;
    // Shows subtitle index and puts the cursor behind it; send: the network is told.
    virtual bool show_and_advance(int index, bool send) = 0;
    // Puts the cursor at index; hide: what is shown is hidden without telling the network.
    virtual bool set_cursor(int index, bool hide) = 0;
    // Drops a pending blank and hides what is shown; send: the network is told.
    virtual void hide_shown(bool send) = 0;
    // The clicking panel is usable only while the player is idle.
    virtual void set_clicking_active(bool active) = 0;
};
