/*
 * Opens the display, then renders a caller's drawing into an offscreen buffer whose pixels are
 * copied into a Canvas before the buffer is deleted.
 */
#include "render_helpers.h"

#include <FL/x.H>

void open_display() {
    fl_open_display();
}

Canvas render(int w, int h, Fl_Color background, const std::function<void()>& draw) {
    fl_open_display();
    Canvas c;
    c.w = w;
    c.h = h;
    Fl_Offscreen off = fl_create_offscreen(w, h);
    fl_begin_offscreen(off);
    fl_color(background);
    fl_rectf(0, 0, w, h);
    draw();
    // A null buffer makes the toolkit allocate one, freed below.
    unsigned char* data = fl_read_image(nullptr, 0, 0, w, h);
    fl_end_offscreen();
    fl_delete_offscreen(off);
    if (data) {
        c.rgb.assign(data, data + w * h * 3);
        delete[] data;
    }
    return c;
}
