/*
 * Implements a colour chooser whose state is one colour held twice: as hue, saturation and value,
 * and as red, green and blue fractions. hsv() and rgb() each set one form, derive the other,
 * refill the three number fields and damage the circle and the bar. The circle and the bar reach
 * the chooser through their parent and turn pointer drags and arrow keys into hsv() calls. They
 * redraw through pixel callbacks that compute each row as it is drawn. The number fields call
 * rgb_cb, which reads them in the units of the current mode; changing the mode refills them in the
 * new units.
 */
#include "widgets/color_chooser.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>

namespace lumo {

namespace {

const double kPi = 3.14159265358979323846;

// Entries follow the order of Mode, so the choice's selected index is the mode value; the empty
// entry ends the menu.
Fl_Menu_Item mode_menu[] = {
    {"rgb", 0, nullptr, nullptr, 0, 0, 0, 0, 0},   {"byte", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"hex", 0, nullptr, nullptr, 0, 0, 0, 0, 0},   {"hsv", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// Every part of the chooser is built as a direct child of the chooser group, so its parent is the
// chooser; the cast relies on that.
Fl_Color_Chooser* chooser_of(Fl_Widget* w) {
    return static_cast<Fl_Color_Chooser*>(w->parent());
}

// Point of the hue circle (fractions of the box) to hue (0..6) and saturation (0..1).
void tohs(double x, double y, double& h, double& s) {
    // The box centre becomes (0, 0), with upward as positive y. The right edge's middle, (1, 0.5),
    // gives s = 1 and h = 0; the top middle, (0.5, 0), gives h = 1.5.
    x = 2 * x - 1;
    y = 1 - 2 * y;
    s = std::sqrt(x * x + y * y);
    // Corners lie outside the circle and are clamped to full saturation.
    if (s > 1.0) s = 1.0;
    // atan2 gives -pi..pi; scaling by 3/pi turns that into sextants, and negative angles are moved
    // up by 6.
    h = (3.0 / kPi) * std::atan2(y, x);
    if (h < 0) h += 6.0;
}

// Marker position of a hue and saturation in a box of inner size w1 x h1 (marker excluded).
void marker_of(double hue, double sat, int w1, int h1, int& X, int& Y) {
    // Inverse of tohs: hue 0 at saturation 1 gives X = w1 and Y = h1 / 2, the middle of the right
    // edge.
    X = int(.5 * (std::cos(hue * (kPi / 3.0)) * sat + 1) * w1);
    Y = int(.5 * (1 - std::sin(hue * (kPi / 3.0)) * sat) * h1);
}

// Row source for fl_draw_image: fills W pixels of row Y from column X, three bytes each, with the
// colour the circle shows there at the chooser's current value, so the whole circle darkens as the
// value falls.
void generate_image(void* vv, int X, int Y, int W, uchar* buf) {
    auto* v = static_cast<Flcc_HueBox*>(vv);
    const int iw = v->w() - Fl::box_dw(v->box());
    const double Yf = double(Y) / (v->h() - Fl::box_dh(v->box()));
    const double V = chooser_of(v)->value();
    for (int x = X; x < X + W; x++) {
        double Xf = double(x) / iw;
        double H, S;
        tohs(Xf, Yf, H, S);
        double r = 0, g = 0, b = 0;
        Fl_Color_Chooser::hsv2rgb(H, S, V, r, g, b);
        *buf++ = uchar(255 * r + .5);
        *buf++ = uchar(255 * g + .5);
        *buf++ = uchar(255 * b + .5);
    }
}

// Data for generate_vimage: the bar box, and the full-value colour of the current hue and
// saturation.
struct ValueBar {
    const Flcc_ValueBox* box;
    double r, g, b;
};

void generate_vimage(void* vv, int X, int Y, int W, uchar* buf) {
    auto* bar = static_cast<ValueBar*>(vv);
    // Rows darken linearly: the top row gets the full colour (scale 255), and the scale falls
    // towards 0 at the bottom. Every pixel of a row is the same.
    const double Yf = 255 * (1.0 - double(Y) / (bar->box->h() - Fl::box_dh(bar->box->box())));
    const uchar r = uchar(bar->r * Yf + .5);
    const uchar g = uchar(bar->g * Yf + .5);
    const uchar b = uchar(bar->b * Yf + .5);
    for (int x = X; x < X + W; x++) {
        *buf++ = r;
        *buf++ = g;
        *buf++ = b;
    }
}

}  // namespace

// Sextant conversion: i picks the sextant and f the position inside it. For H = 1.5, S = 1, V = 1
// this gives f = 0.5, p1 = 0 and p2 = 0.5, so R = 0.5, G = 1, B = 0.
void Fl_Color_Chooser::hsv2rgb(double H, double S, double V, double& R, double& G, double& B) {
    // Near-zero saturation is grey at V, whatever the hue.
    if (S < 5.0e-6) {
        R = G = B = V;
        return;
    }
    int i = int(H);
    double f = H - double(i);
    double p1 = V * (1.0 - S);
    double p2 = V * (1.0 - S * f);
    double p3 = V * (1.0 - S * (1.0 - f));
    switch (i) {
        case 0:
            R = V;
            G = p3;
            B = p1;
            break;
        case 1:
            R = p2;
            G = V;
            B = p1;
            break;
        case 2:
            R = p1;
            G = V;
            B = p3;
            break;
        case 3:
            R = p1;
            G = p2;
            B = V;
            break;
        case 4:
            R = p3;
            G = p1;
            B = V;
            break;
        case 5:
            R = V;
            G = p1;
            B = p2;
            break;
        // An H whose whole part lies outside 0..5 also gives grey at V.
        default:
            R = G = B = V;
            break;
    }
}

// V is the largest component, and S is how far the smallest falls below it; H counts sextants from
// the largest component. For (1, 0.5, 0): V = 1, S = 1, H = 0.5.
void Fl_Color_Chooser::rgb2hsv(double R, double G, double B, double& H, double& S, double& V) {
    double maxv = R > G ? R : G;
    if (B > maxv) maxv = B;
    V = maxv;
    // For black, S and H keep the values they had, and for a grey (max equal to min) H does. rgb()
    // passes the chooser's own fields, so the hue survives a trip through grey.
    if (maxv > 0) {
        double minv = R < G ? R : G;
        if (B < minv) minv = B;
        S = 1.0 - minv / maxv;
        if (maxv > minv) {
            if (maxv == R) {
                H = (G - B) / (maxv - minv);
                // Between magenta and red G - B is negative; adding 6 keeps H in 0..6.
                if (H < 0) H += 6.0;
            } else if (maxv == G) {
                H = 2.0 + (B - R) / (maxv - minv);
            } else {
                H = 4.0 + (R - G) / (maxv - minv);
            }
        }
    }
}

// In hex mode the field shows its whole number as two hex digits after 0x, e.g. 255 as 0xFF; other
// modes, or a field with no parent, keep the valuator's own format.
int Flcc_Value_Input::format(char* buf) {
    auto* c = static_cast<Fl_Color_Chooser*>(parent());
    if (c && c->mode() == Fl_Color_Chooser::M_HEX) return std::sprintf(buf, "0x%02X", int(value()));
    return Fl_Valuator::format(buf);
}

// The three fields hold red, green and blue in the RGB, byte and hex modes, and hue, saturation
// and value in HSV mode. Range and step are set on every call because a mode switch changes them.
void Fl_Color_Chooser::set_valuators() {
    switch (mode()) {
        case M_RGB:
            rvalue.range(0, 1);
            // step(1, 1000) is a step of 0.001.
            rvalue.step(1, 1000);
            rvalue.value(r_);
            gvalue.range(0, 1);
            gvalue.step(1, 1000);
            gvalue.value(g_);
            bvalue.range(0, 1);
            bvalue.step(1, 1000);
            bvalue.value(b_);
            break;
        case M_BYTE:
        case M_HEX:
            rvalue.range(0, 255);
            rvalue.step(1);
            // Fractions become bytes rounded to nearest: 0.5 gives int(128.0) = 128.
            rvalue.value(int(255 * r_ + .5));
            gvalue.range(0, 255);
            gvalue.step(1);
            gvalue.value(int(255 * g_ + .5));
            bvalue.range(0, 255);
            bvalue.step(1);
            bvalue.value(int(255 * b_ + .5));
            break;
        case M_HSV:
            rvalue.range(0, 6);
            rvalue.step(1, 1000);
            rvalue.value(hue_);
            gvalue.range(0, 1);
            gvalue.step(1, 1000);
            gvalue.value(saturation_);
            bvalue.range(0, 1);
            bvalue.step(1, 1000);
            bvalue.value(value_);
            break;
    }
}

int Fl_Color_Chooser::rgb(double R, double G, double B) {
    // Exact equality: the same colour returns 0 without touching the fields, the changed flag or
    // the damage.
    if (R == r_ && G == g_ && B == b_) return 0;
    r_ = R;
    g_ = G;
    b_ = B;
    // The previous HSV is kept only to choose which damage each box gets.
    const double ph = hue_, ps = saturation_, pv = value_;
    rgb2hsv(R, G, B, hue_, saturation_, value_);
    set_valuators();
    set_changed();
    // The circle's colours follow the value, so it repaints whole (SCROLL); the bar keeps its
    // colours and only its marker moves (EXPOSE, which its draw clips to the old marker). A new
    // hue or saturation does the opposite. When both change, each box gets both bits, and draw
    // then repaints everything because damage is no longer exactly EXPOSE.
    if (value_ != pv) {
        huebox.damage(FL_DAMAGE_SCROLL);
        valuebox.damage(FL_DAMAGE_EXPOSE);
    }
    if (hue_ != ph || saturation_ != ps) {
        huebox.damage(FL_DAMAGE_EXPOSE);
        valuebox.damage(FL_DAMAGE_SCROLL);
    }
    return 1;
}

int Fl_Color_Chooser::hsv(double H, double S, double V) {
    // Hue wraps into 0..6 (7 becomes 1, -1 becomes 5), and saturation and value are clamped to
    // 0..1. The no-change test below compares these normalised values.
    H = std::fmod(H, 6.0);
    if (H < 0.0) H += 6.0;
    if (S < 0.0)
        S = 0.0;
    else if (S > 1.0)
        S = 1.0;
    if (V < 0.0)
        V = 0.0;
    else if (V > 1.0)
        V = 1.0;
    if (H == hue_ && S == saturation_ && V == value_) return 0;
    const double ph = hue_, ps = saturation_, pv = value_;
    hue_ = H;
    saturation_ = S;
    value_ = V;
    if (value_ != pv) {
        huebox.damage(FL_DAMAGE_SCROLL);
        valuebox.damage(FL_DAMAGE_EXPOSE);
    }
    if (hue_ != ph || saturation_ != ps) {
        huebox.damage(FL_DAMAGE_EXPOSE);
        valuebox.damage(FL_DAMAGE_SCROLL);
    }
    // RGB comes from the new HSV, while the HSV given is stored as is.
    hsv2rgb(H, S, V, r_, g_, b_);
    set_valuators();
    set_changed();
    return 1;
}

int Flcc_HueBox::handle(int e) {
    // Hue and saturation at the push, for the snapping while dragging.
    static double ih, is;
    Fl_Color_Chooser* c = chooser_of(this);
    switch (e) {
        case FL_PUSH:
            // Clicking a colour leaves the keyboard focus where the operator had it.
            ih = c->hue();
            is = c->saturation();
            /* fall through */
        case FL_DRAG: {
            // Pointer position as a fraction of the box's inner area. A drag outside the box gives
            // fractions beyond 0..1, and tohs clamps the saturation to 1.
            const double Xf =
                (Fl::event_x() - x() - Fl::box_dx(box())) / double(w() - Fl::box_dw(box()));
            const double Yf =
                (Fl::event_y() - y() - Fl::box_dy(box())) / double(h() - Fl::box_dh(box()));
            double H, S;
            tohs(Xf, Yf, H, S);
            // Values within three pixels' worth of those at the push snap back to them. Hue spans
            // 6 over the width, so for w() = 115 it snaps within 18 / 115, about 0.16. Holding
            // Ctrl keeps the hue and changes only the saturation.
            if (std::fabs(H - ih) < 3 * 6.0 / w()) H = ih;
            if (std::fabs(S - is) < 3 * 1.0 / h()) S = is;
            if (Fl::event_state(FL_CTRL)) H = ih;
            // The value is kept, and the chooser's callback runs only when the colour actually
            // changed.
            if (c->hsv(H, S, c->value())) c->do_callback();
            return 1;
        }
        case FL_FOCUS:
        case FL_UNFOCUS:
            // The marker is drawn in the foreground colour while the box has focus, so focus
            // changes redraw it.
            if (Fl::visible_focus()) redraw();
            return 1;
        case FL_KEYBOARD:
            // Only arrow keys are handled; any other key returns 0 so it goes on to other widgets.
            return handle_key(Fl::event_key());
        default:
            return 0;
    }
}

int Flcc_HueBox::handle_key(int key) {
    // Same marker area as draw: the inner size less the 6-pixel marker. The marker moves three
    // pixels there, and its new spot is turned back into hue and saturation.
    const int w1 = w() - Fl::box_dw(box()) - 6;
    const int h1 = h() - Fl::box_dh(box()) - 6;
    Fl_Color_Chooser* c = chooser_of(this);
    int X, Y;
    marker_of(c->hue(), c->saturation(), w1, h1, X, Y);
    switch (key) {
        case FL_Up:
            Y -= 3;
            break;
        case FL_Down:
            Y += 3;
            break;
        case FL_Left:
            X -= 3;
            break;
        case FL_Right:
            X += 3;
            break;
        default:
            return 0;
    }
    double H, S;
    tohs(double(X) / double(w1), double(Y) / double(h1), H, S);
    if (c->hsv(H, S, c->value())) c->do_callback();
    return 1;
}

void Flcc_HueBox::draw() {
    // When damage is exactly EXPOSE (only the marker moved), the image is repainted just under the
    // old marker at px, py, which erases it.
    if (damage() & FL_DAMAGE_ALL) draw_box();
    const int x1 = x() + Fl::box_dx(box());
    const int yy1 = y() + Fl::box_dy(box());
    const int w1 = w() - Fl::box_dw(box());
    const int h1 = h() - Fl::box_dh(box());
    if (damage() == FL_DAMAGE_EXPOSE) fl_push_clip(x1 + px, yy1 + py, 6, 6);
    fl_draw_image(generate_image, this, x1, yy1, w1, h1);
    if (damage() == FL_DAMAGE_EXPOSE) fl_pop_clip();
    Fl_Color_Chooser* c = chooser_of(this);
    int X, Y;
    // The marker's top-left corner ranges over the inner area less the marker size and is clamped
    // into it.
    marker_of(c->hue(), c->saturation(), w1 - 6, h1 - 6, X, Y);
    if (X < 0)
        X = 0;
    else if (X > w1 - 6)
        X = w1 - 6;
    if (Y < 0)
        Y = 0;
    else if (Y > h1 - 6)
        Y = h1 - 6;
    draw_box(FL_UP_BOX, x1 + X, yy1 + Y, 6, 6, Fl::focus() == this ? FL_FOREGROUND_COLOR : FL_GRAY);
    // Remembered so the next EXPOSE redraw knows where to erase.
    px = X;
    py = Y;
}

int Flcc_ValueBox::handle(int e) {
    static double iv;
    Fl_Color_Chooser* c = chooser_of(this);
    switch (e) {
        case FL_PUSH:
            // Unlike the circle, a push here takes the keyboard focus when focus is shown.
            if (Fl::visible_focus()) {
                Fl::focus(this);
                redraw();
            }
            iv = c->value();
            /* fall through */
        case FL_DRAG: {
            // Top of the bar is value 1 and bottom 0. A drag past the ends gives values outside
            // 0..1, which hsv() clamps.
            double Yf =
                1 - (Fl::event_y() - y() - Fl::box_dy(box())) / double(h() - Fl::box_dh(box()));
            // Snaps back to the value at the push within three pixels' worth; hue and saturation
            // are kept.
            if (std::fabs(Yf - iv) < (3 * 1.0 / h())) Yf = iv;
            if (c->hsv(c->hue(), c->saturation(), Yf)) c->do_callback();
            return 1;
        }
        case FL_FOCUS:
        case FL_UNFOCUS:
            if (Fl::visible_focus()) redraw();
            return 1;
        case FL_KEYBOARD:
            return handle_key(Fl::event_key());
        default:
            return 0;
    }
}

int Flcc_ValueBox::handle_key(int key) {
    const int h1 = h() - Fl::box_dh(box()) - 6;
    Fl_Color_Chooser* c = chooser_of(this);
    // Marker position in a range of h1, the inner height less the marker. Up moves it 3 pixels
    // higher, which means a larger value. For h1 = 100 and value 0.5: Y = 50, and Up gives 47 and
    // a value of 0.53.
    int Y = int((1 - c->value()) * h1);
    if (Y < 0)
        Y = 0;
    else if (Y > h1)
        Y = h1;
    switch (key) {
        case FL_Up:
            Y -= 3;
            break;
        case FL_Down:
            Y += 3;
            break;
        default:
            return 0;
    }
    const double Yf = 1 - (double(Y) / double(h1));
    if (c->hsv(c->hue(), c->saturation(), Yf)) c->do_callback();
    return 1;
}

void Flcc_ValueBox::draw() {
    if (damage() & FL_DAMAGE_ALL) draw_box();
    Fl_Color_Chooser* c = chooser_of(this);
    ValueBar bar{this, 0, 0, 0};
    // The bar colour is the current hue and saturation at full value, darkened row by row in
    // generate_vimage, so only hue or saturation changes alter it.
    Fl_Color_Chooser::hsv2rgb(c->hue(), c->saturation(), 1.0, bar.r, bar.g, bar.b);
    const int x1 = x() + Fl::box_dx(box());
    const int yy1 = y() + Fl::box_dy(box());
    const int w1 = w() - Fl::box_dw(box());
    const int h1 = h() - Fl::box_dh(box());
    // Exactly EXPOSE: only the strip under the old marker is repainted.
    if (damage() == FL_DAMAGE_EXPOSE) fl_push_clip(x1, yy1 + py, w1, 6);
    fl_draw_image(generate_vimage, &bar, x1, yy1, w1, h1);
    if (damage() == FL_DAMAGE_EXPOSE) fl_pop_clip();
    // The marker is 6 high and spans the full width; its top sits at (1 - value) * (h1 - 6).
    int Y = int((1 - c->value()) * (h1 - 6));
    if (Y < 0)
        Y = 0;
    else if (Y > h1 - 6)
        Y = h1 - 6;
    draw_box(FL_UP_BOX, x1, yy1 + Y, w1, 6, Fl::focus() == this ? FL_FOREGROUND_COLOR : FL_GRAY);
    // Remembered for the next marker-only redraw.
    py = Y;
}

// Shared by the three fields: it reads all three and sets the colour from them, so editing one
// field keeps the other two.
void Fl_Color_Chooser::rgb_cb(Fl_Widget* o, void*) {
    Fl_Color_Chooser* c = chooser_of(o);
    double R = c->rvalue.value();
    double G = c->gvalue.value();
    double B = c->bvalue.value();
    // In HSV mode the fields are hue, saturation and value.
    if (c->mode() == M_HSV) {
        if (c->hsv(R, G, B)) c->do_callback();
        return;
    }
    if (c->mode() != M_RGB) {
        // Byte and hex fields are divided by 255, e.g. 128 becomes about 0.502.
        R = R / 255;
        G = G / 255;
        B = B / 255;
    }
    if (c->rgb(R, G, B)) c->do_callback();
}

void Fl_Color_Chooser::mode_cb(Fl_Widget* o, void*) {
    Fl_Color_Chooser* c = chooser_of(o);
    // Force the fields to redraw even when a value stays the same.
    c->rvalue.value(-1);
    c->gvalue.value(-1);
    c->bvalue.value(-1);
    c->set_valuators();
}

// Selects the mode in the choice and runs its callback, mode_cb, so the fields are refilled in the
// new units.
void Fl_Color_Chooser::mode(int new_mode) {
    choice.value(new_mode);
    choice.do_callback();
}

// The number fields and the mode choice are built at no size: only the circle and the bar
// are shown.
Fl_Color_Chooser::Fl_Color_Chooser()
    : Fl_Group(0, 0, 140, 115, ""),
      huebox(0, 0, 115, 115),
      valuebox(115, 0, 20, 115),
      choice(0, 0, 0, 0),
      rvalue(0, 0, 0, 0),
      gvalue(0, 0, 0, 0),
      bvalue(0, 0, 0, 0),
      resize_box(0, 0, 115, 115) {
    // Closes the group so widgets created after the chooser do not become its children.
    end();
    // The resize box covers exactly the hue box, so on resize the hue box takes the growth.
    resizable(resize_box);
    resize(0, 0, 200, 100);
    huebox.box(FL_DOWN_FRAME);
    valuebox.box(FL_DOWN_FRAME);
    choice.menu(mode_menu);
    set_valuators();
    // Each field runs rgb_cb when edited; the callbacks find the chooser through the widget's
    // parent.
    rvalue.callback(rgb_cb);
    gvalue.callback(rgb_cb);
    bvalue.callback(rgb_cb);
    choice.callback(mode_cb);
    choice.box(FL_THIN_UP_BOX);
    choice.textfont(FL_HELVETICA_BOLD_ITALIC);
}

// The members are held by value; each takes itself out of the child list when it is
// destroyed, before the group's own destructor runs, so the group deletes none of them.
Fl_Color_Chooser::~Fl_Color_Chooser() {}

}  // namespace lumo
