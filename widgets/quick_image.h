// Line-drawn images: a list of one-colour segments that the toolkit can use as a label image,
// and the stock icons built from small drawing programs.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Image.H>

#include <vector>

// One segment in pixels, relative to the image's top-left corner.
struct QuickLine {
    int kind;  // 1: a line (the only kind made and drawn)
    int x1, y1, x2, y2;
};

// Placement flags of the drawing inside the padded image.
constexpr int QUICK_PAD_TOP = 1;        // starts pad_y pixels from the top
constexpr int QUICK_PAD_TOP_HALF = 2;   // pad_y / 2 from the top
constexpr int QUICK_PAD_LEFT = 4;       // pad_x pixels from the left
constexpr int QUICK_PAD_LEFT_HALF = 8;  // pad_x / 2 from the left

class QuickImage : public Fl_Image {
public:
    // W x H is the whole image, padding included.
    QuickImage(int W, int H, Fl_Color color, int pad_x = 0, int pad_y = 0, int flags = 0,
               int orientation = 0);
    ~QuickImage() override;

    using Fl_Image::copy;
    // A plain QuickImage with the same size, colour, padding, flags, orientation and segments.
    // W and H are ignored: the segments are never rescaled.
    QuickImage* copy(int W, int H) override;
    // Greys the image: its line colour becomes FL_BACKGROUND_COLOR.
    void desaturate() override;
    using Fl_Image::draw;
    // Draws every line segment at (X + cx, Y + cy); W and H do not clip. Keeps the caller's colour.
    void draw(int X, int Y, int W, int H, int cx = 0, int cy = 0) override;

    Fl_Color color;
    std::vector<QuickLine> lines;
    int pad_x;
    int pad_y;
    int flags;
    int orientation;
};

// One record of an icon program; the icons are stored in the unit square (or fitted into it).
struct IconOp {
    int op;  // 0 end, 1 segment (a,b)-(c,d), 2 mirrors, 3 transform, 4 fit
    double a, b, c, d;
};

constexpr int STOCK_ICON_COUNT = 13;
// The icon programs by index, each ended by op 0.
extern const IconOp* const stock_icons[STOCK_ICON_COUNT];

// Stock icon indices.
enum StockIcon {
    ICON_STAR = 0,
    ICON_CROSS = 1,
    ICON_ARROW = 2,
    ICON_FIGURE_A = 3,
    ICON_FIGURE_B = 4,
    ICON_PLUG_CONNECTED = 5,
    ICON_PLUG_CONNECTING = 6,
    ICON_PLUG_DISCONNECTED = 7,
    ICON_PLUG_DISCONNECTING = 8,
    ICON_PLAY = 9,
    ICON_PAUSE = 10,
    ICON_RECORD = 11,
    ICON_HAND = 12,
};

// A stock icon rendered once at inner_w x inner_h, in an image of
// (inner_w + pad_x) x (inner_h + pad_y). An icon index outside the table leaves the image empty
// and writes one diagnostic line.
class StockImage : public QuickImage {
public:
    StockImage(int icon, int inner_w, int inner_h, Fl_Color color, int flags = 0,
               int orientation = 0, int pad_x = 0, int pad_y = 0);
};

// Runs an icon program into pixel segments (appended to out). Display-free.
void build_icon_lines(const IconOp* program, int inner_w, int inner_h, int flags, int orientation,
                      int pad_x, int pad_y, std::vector<QuickLine>& out);
