// What the controller asks of the subtitle list view. GUI thread only.
#pragma once

class ListPart {
public:
    virtual ~ListPart() = default;
    virtual void show_mark_indicator(bool /*on*/) {}
    // First index, then its rows laid out, the scrollbar updated and a redraw.
    virtual void set_first(int /*index*/) {}
    virtual void relayout() {}
    // The document's list was replaced (first index 0, or -1 without subtitles).
    virtual void set_document(int /*first*/) {}
    // The colour table is loaded again and the rows redrawn.
    virtual void colors_changed() {}
};
