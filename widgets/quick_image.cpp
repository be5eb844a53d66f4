/*
 * Draws small line icons without pixel data. StockImage runs one of the fixed icon programs
 * through build_icon_lines, which turns unit-square records into pixel segments stored in the
 * image. QuickImage::draw replays those segments in one colour. Mirror, transform and fit records
 * only change the segment records that follow them, so their order within a program matters.
 * Orientation and padding are applied once, when the segments are built.
 */
#include "widgets/quick_image.h"

#include "model/debug_log.h"

#include <FL/fl_draw.H>

#include <cmath>

// The image holds no pixels of its own; its look comes only from lines and color.
QuickImage::QuickImage(int W, int H, Fl_Color c, int px, int py, int fl, int orient)
    : Fl_Image(W, H, 4), color(c), pad_x(px), pad_y(py), flags(fl), orientation(orient) {}

QuickImage::~QuickImage() = default;

QuickImage* QuickImage::copy(int, int) {
    // The segment vector is copied element by element, so the copy and this image can be changed
    // or deleted independently.
    QuickImage* img = new QuickImage(w(), h(), color, pad_x, pad_y, flags, orientation);
    img->lines = lines;
    return img;
}

void QuickImage::desaturate() {
    color = FL_BACKGROUND_COLOR;
}

void QuickImage::draw(int X, int Y, int, int, int cx, int cy) {
    Fl_Color before = fl_color();
    fl_color(color);
    for (const QuickLine& l : lines) {
        if (l.kind != 1) continue;
        fl_line(X + cx + l.x1, Y + cy + l.y1, X + cx + l.x2, Y + cy + l.y2);
    }
    fl_color(before);
}

namespace {

// Record builders: SEG is op 1, MIRROR op 2, FIT op 4 and END op 0, with the four numbers filling
// a, b, c and d in order.
#define SEG(a, b, c, d) \
    { 1, a, b, c, d }
#define MIRROR(a, b, c, d) \
    { 2, a, b, c, d }
#define FIT \
    { 4, 0, 0, 0, 0 }
#define END \
    { 0, 0, 0, 0, 0 }

// Given directly in the unit square, without FIT. On a 16 x 16 inner area, (0.5, 0)-(0.5, 1)
// becomes the pixel line (8, 0)-(8, 16).
const IconOp icon_star[] = {SEG(0.1, 0.1, 0.9, 0.9), SEG(0.9, 0.1, 0.1, 0.9), SEG(0.5, 0, 0.5, 1),
                            SEG(0, 0.5, 1, 0.5), END};

const IconOp icon_cross[] = {SEG(0.1, 0.1, 0.9, 0.9), SEG(0.9, 0.1, 0.1, 0.9), END};

// Only the top-to-bottom mirror is on, so each segment after it is drawn twice. For example, (0.1,
// 0.3)-(0.4, 0.3) also gives (0.1, 0.7)-(0.4, 0.7), and the tip meets its copy at (0.9, 0.5).
const IconOp icon_arrow[] = {MIRROR(1, 0, 0, 0),      SEG(0.1, 0.5, 0.1, 0.3),
                             SEG(0.1, 0.3, 0.4, 0.3), SEG(0.4, 0.3, 0.4, 0.1),
                             SEG(0.4, 0.1, 0.9, 0.5), END};

// No widget shows the two figure drawings; they stay empty.
const IconOp icon_figure_a[] = {END};
const IconOp icon_figure_b[] = {END};

// Given in their own large coordinates; the leading FIT scales each plug into the unit square, so
// only proportions count.
const IconOp icon_plug_connected[] = {FIT,
                                      SEG(125.38, 248.75, 140.25, 248.88),
                                      SEG(110.38, 241.5, 125.62, 241.62),
                                      SEG(125.62, 241.62, 125.5, 255.38),
                                      SEG(125.5, 255.38, 109.38, 255.5),
                                      SEG(110.25, 251.12, 110.25, 245.38),
                                      SEG(110.25, 245.38, 121.62, 245.38),
                                      SEG(121.62, 245.38, 121.5, 251.12),
                                      SEG(121.5, 251.12, 110.25, 251.12),
                                      SEG(90.25, 248.5, 121.25, 248.5),
                                      END};

const IconOp icon_plug_connecting[] = {FIT,
                                       SEG(183.25, 248.5, 190.09, 248.73),
                                       SEG(190.25, 251.12, 190.25, 245.38),
                                       SEG(190.25, 245.38, 201.62, 245.38),
                                       SEG(201.62, 245.38, 201.5, 251.12),
                                       SEG(201.5, 251.12, 190.25, 251.12),
                                       SEG(218.38, 248.75, 233.25, 248.88),
                                       SEG(203.38, 241.5, 218.62, 241.62),
                                       SEG(218.62, 241.62, 218.5, 255.38),
                                       SEG(218.5, 255.38, 202.38, 255.5),
                                       END};

const IconOp icon_plug_disconnected[] = {FIT,
                                         SEG(270.18, 249.64, 290.73, 249.64),
                                         SEG(290.73, 249.64, 290.75, 253.12),
                                         SEG(290.75, 253.12, 279.25, 252.88),
                                         SEG(279.25, 252.88, 279.25, 246.38),
                                         SEG(279.25, 246.38, 290.5, 246.25),
                                         SEG(290.5, 246.25, 290.62, 249.62),
                                         SEG(303, 256.38, 318.62, 256.38),
                                         SEG(318.62, 256.38, 318.5, 242.12),
                                         SEG(318.5, 242.12, 303.5, 242.25),
                                         SEG(324.5, 249.75, 318.5, 249.62),
                                         END};

const IconOp icon_plug_disconnecting[] = {FIT,
                                          SEG(369.12, 248.62, 389.26, 248.43),
                                          SEG(389.26, 248.43, 389.22, 245.35),
                                          SEG(389.22, 245.35, 378.12, 245.5),
                                          SEG(378.12, 245.5, 378.12, 251),
                                          SEG(378.12, 251, 389.3, 251.09),
                                          SEG(389.3, 251.09, 389.22, 248.65),
                                          SEG(385.22, 255.48, 400.39, 255.43),
                                          SEG(400.39, 255.43, 400.3, 241.35),
                                          SEG(400.3, 241.35, 385.48, 241.43),
                                          SEG(406.52, 248.87, 400.39, 248.87),
                                          END};

const IconOp icon_play[] = {SEG(0.1, 0.1, 0.9, 0.5), SEG(0.9, 0.5, 0.1, 0.9),
                            SEG(0.1, 0.9, 0.1, 0.1), END};

// The left-to-right mirror redraws the bar between u = 0.2 and 0.4 between 0.8 and 0.6, making the
// second bar.
const IconOp icon_pause[] = {MIRROR(0, 1, 0, 0),      SEG(0.2, 0.1, 0.2, 0.9),
                             SEG(0.4, 0.1, 0.4, 0.9), SEG(0.2, 0.1, 0.4, 0.1),
                             SEG(0.2, 0.9, 0.4, 0.9), END};

// Each mirror acts on the original segment, not on another mirror's copy, so every segment is
// drawn four times. For example, (0.1, 0.3) also lands at (0.1, 0.7), (0.9, 0.3) and (0.7, 0.9).
const IconOp icon_record[] = {MIRROR(1, 1, 1, 0), SEG(0.1, 0.5, 0.1, 0.3), SEG(0.1, 0.3, 0.3, 0.1),
                              SEG(0.3, 0.1, 0.5, 0.1), END};

// A raised open hand, palm towards the viewer, thumb to the left: one closed outline.
const IconOp icon_hand[] = {FIT,
                            SEG(35, 100, 30, 72),   // wrist, left edge of the palm
                            SEG(30, 72, 10, 52),    // thumb, outer side
                            SEG(10, 52, 16, 46),    // thumb tip
                            SEG(16, 46, 36, 58),    // thumb, inner side
                            SEG(36, 58, 36, 18),    // index finger, left
                            SEG(36, 18, 44, 16),    // index tip
                            SEG(44, 16, 48, 40),    // index finger, right
                            SEG(48, 40, 50, 10),    // middle finger, left
                            SEG(50, 10, 58, 10),    // middle tip
                            SEG(58, 10, 61, 40),    // middle finger, right
                            SEG(61, 40, 64, 14),    // ring finger, left
                            SEG(64, 14, 72, 16),    // ring tip
                            SEG(72, 16, 74, 44),    // ring finger, right
                            SEG(74, 44, 78, 28),    // little finger, left
                            SEG(78, 28, 86, 30),    // little tip
                            SEG(86, 30, 84, 68),    // little finger and palm, right
                            SEG(84, 68, 80, 86),    // heel of the hand
                            SEG(80, 86, 74, 100),   // wrist, right
                            SEG(74, 100, 35, 100),  // wrist
                            END};

#undef SEG
#undef MIRROR
#undef FIT
#undef END

// A unit-square point: u runs left to right, v top to bottom.
struct Point {
    double u, v;
};

// Case 1 is a quarter turn clockwise on screen, taking (0.1, 0.5) to (0.5, 0.1). Case 2 is a half
// turn, giving (0.9, 0.5). Case 3 reflects across the anti-diagonal, giving (0.5, 0.9). Any other
// value leaves the point unchanged.
Point orient(Point p, int orientation) {
    switch (orientation) {
        case 1:
            return {1 - p.v, p.u};
        case 2:
            return {1 - p.u, 1 - p.v};
        case 3:
            return {1 - p.v, 1 - p.u};
        default:
            return p;
    }
}

}  // namespace

// Entry i must be the program for StockIcon value i. An entry left without an initializer would be
// null, which build_icon_lines treats as an empty drawing.
const IconOp* const stock_icons[STOCK_ICON_COUNT] = {icon_star,
                                                     icon_cross,
                                                     icon_arrow,
                                                     icon_figure_a,
                                                     icon_figure_b,
                                                     icon_plug_connected,
                                                     icon_plug_connecting,
                                                     icon_plug_disconnected,
                                                     icon_plug_disconnecting,
                                                     icon_play,
                                                     icon_pause,
                                                     icon_record,
                                                     icon_hand};

void build_icon_lines(const IconOp* program, int inner_w, int inner_h, int flags, int orientation,
                      int pad_x, int pad_y, std::vector<QuickLine>& out) {
    if (!program) return;
    // The full pad wins when both flags are set. With pad_x 6 and only QUICK_PAD_LEFT_HALF, every
    // x shifts by 3. With neither flag, the drawing touches the left edge and the padding lies to
    // its right.
    const int x_off = (flags & QUICK_PAD_LEFT)        ? pad_x
                      : (flags & QUICK_PAD_LEFT_HALF) ? pad_x / 2
                                                      : 0;
    const int y_off = (flags & QUICK_PAD_TOP)        ? pad_y
                      : (flags & QUICK_PAD_TOP_HALF) ? pad_y / 2
                                                     : 0;
    const double iw = inner_w, ih = inner_h;
    double off_x = 0, off_y = 0, scale_x = 1, scale_y = 1;
    // The state starts as the identity with no mirrors, so a program without op 3 or 4 is taken as
    // already in the unit square.
    bool mirror_tb = false, mirror_lr = false, mirror_anti = false, mirror_diag = false;

    // Orientation is applied to every mirrored copy too, and coordinates are truncated, not
    // rounded. With an inner width of 20, u = 0.47 gives trunc(9.4) = 9 before x_off, and u = 1
    // gives exactly 20.
    auto emit = [&](Point p, Point q) {
        p = orient(p, orientation);
        q = orient(q, orientation);
        out.push_back({1, static_cast<int>(std::trunc(p.u * iw)) + x_off,
                       static_cast<int>(std::trunc(p.v * ih)) + y_off,
                       static_cast<int>(std::trunc(q.u * iw)) + x_off,
                       static_cast<int>(std::trunc(q.v * ih)) + y_off});
    };

    // The end record is the loop's only stop, so every program must end in op 0.
    for (const IconOp* r = program; r->op != 0; ++r) {
        switch (r->op) {
            case 1: {
                // Scale and offset come first, so the mirrors flip about the centre of the unit
                // square, not of the raw coordinates.
                Point p{r->a * scale_x + off_x, r->b * scale_y + off_y};
                Point q{r->c * scale_x + off_x, r->d * scale_y + off_y};
                emit(p, q);
                if (mirror_tb) emit({p.u, 1 - p.v}, {q.u, 1 - q.v});
                if (mirror_lr) emit({1 - p.u, p.v}, {1 - q.u, q.v});
                if (mirror_anti) emit({1 - p.v, 1 - p.u}, {1 - q.v, 1 - q.u});
                if (mirror_diag) emit({p.v, p.u}, {q.v, q.u});
                break;
            }
            case 2:
                // A value of 1 or more turns a mirror on and anything lower turns it off, so each
                // MIRROR record replaces all four settings.
                mirror_tb = r->a >= 1;
                mirror_lr = r->b >= 1;
                mirror_anti = r->c >= 1;
                mirror_diag = r->d >= 1;
                break;
            case 3:
                off_x = r->a;
                off_y = r->b;
                scale_x = r->c;
                scale_y = r->d;
                break;
            // Looks ahead over the remaining segment records for their bounding box. It then
            // scales by the smaller factor, so the shape fits the square undistorted with its
            // top-left corner at (0, 0). For icon_hand, x spans 10 to 86 and y 10 to 100, so s =
            // 1/90. The point (10, 52) becomes (0, 0.467), and the hand fills 76/90 of the width.
            case 4: {
                double min_x = 10000, min_y = 10000, max_x = -10000, max_y = -10000;
                for (const IconOp* s = r + 1; s->op != 0; ++s) {
                    if (s->op != 1) continue;
                    min_x = std::fmin(min_x, std::fmin(s->a, s->c));
                    max_x = std::fmax(max_x, std::fmax(s->a, s->c));
                    min_y = std::fmin(min_y, std::fmin(s->b, s->d));
                    max_y = std::fmax(max_y, std::fmax(s->b, s->d));
                }
                const double span_x = max_x - min_x, span_y = max_y - min_y;
                // A zero span, as for a single horizontal or vertical line, keeps factor 1 in that
                // direction instead of dividing by zero.
                const double fx = span_x == 0 ? 1 : 1 / span_x;
                const double fy = span_y == 0 ? 1 : 1 / span_y;
                const double s = std::fmin(fx, fy);
                scale_x = scale_y = s;
                off_x = -min_x * s;
                off_y = -min_y * s;
                break;
            }
            default:
                break;
        }
    }
}

StockImage::StockImage(int icon, int inner_w, int inner_h, Fl_Color c, int fl, int orient, int px,
                       int py)
    : QuickImage(inner_w + px, inner_h + py, c, px, py, fl, orient) {
    if (icon < 0 || icon >= STOCK_ICON_COUNT) {
        debug_log("StockImage::StockImage", DBG_STATE,
                  "There is no stock icon %i (only 0 to %i); the image stays empty\n", icon,
                  STOCK_ICON_COUNT - 1);
        return;
    }
    // The segments are built once, here; changing orientation, flags or padding on the object
    // later does not rebuild them.
    build_icon_lines(stock_icons[icon], inner_w, inner_h, fl, orient, px, py, lines);
}
