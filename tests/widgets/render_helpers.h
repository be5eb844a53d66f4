// Test helpers: draw into an offscreen buffer and read its pixels back.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct Canvas {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    unsigned rgb_at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
        const unsigned char* p = &rgb[(y * w + x) * 3];
        return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    }
    bool is(int x, int y, unsigned want) const { return rgb_at(x, y) == want; }
    // Pixels of the colour inside [x0, x1) x [y0, y1).
    int count(unsigned want, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = w;
        if (y1 < 0) y1 = h;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += rgb_at(x, y) == want;
        return n;
    }
    // Rows that hold at least one pixel that is not the background.
    std::vector<int> inked_rows(unsigned background) const {
        std::vector<int> rows;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rgb_at(x, y) != background) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    // Writes a binary PPM that a person can look at.
    void save(const std::string& name) const {
        std::string path = std::string(LUMO_TEST_OUT) + "/" + name + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", w, h);
            std::fwrite(rgb.data(), 1, rgb.size(), f);
            std::fclose(f);
        }
    }
};

// The RGB value the toolkit uses for a colour (palette index or 0xRRGGBB00).
inline unsigned toolkit_rgb(Fl_Color c) {
    unsigned char r, g, b;
    Fl::get_color(c, r, g, b);
    return (unsigned(r) << 16) | (unsigned(g) << 8) | b;
}

// The rectangle x, y, w, h of the window as it is on the screen.
inline Canvas read_window(Fl_Window* win, int x, int y, int w, int h) {
    Canvas c;
    c.w = w;
    c.h = h;
    c.rgb.assign(static_cast<size_t>(w * h * 3), 0);
    win->make_current();
    fl_read_image(c.rgb.data(), x, y, w, h);
    return c;
}

// Opens the connection to the display (Xvfb under the tests).
void open_display();

// Fills a w x h offscreen buffer with the background, runs draw() into it and reads it back.
Canvas render(int w, int h, Fl_Color background, const std::function<void()>& draw);
