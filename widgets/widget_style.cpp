/*
 * Style objects write a fixed set of attributes into widgets. Each subclass adds label, image or
 * text attributes, which go only to a widget of the matching toolkit type, found by dynamic_cast;
 * any other widget gets the base fields alone. copy_from copies field by field, each level
 * chaining to its parent, and clone makes a polymorphic copy. StyleBook owns one style per id
 * together with a list of attached widgets, and writes styles into those widgets only when apply
 * or apply_all is called.
 */
#include "widgets/widget_style.h"

#include "widgets/quick_image.h"

#include <FL/Fl_Browser_.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Widget.H>

#include <algorithm>

// ---- WidgetStyle

WidgetStyle::WidgetStyle(Fl_Color c, Fl_Boxtype b, Fl_Color sel, Fl_Labeltype lt, bool vf)
    : color(c), selection_color(sel), box(b), label_type(lt), visible_focus(vf) {}

WidgetStyle::~WidgetStyle() = default;

void WidgetStyle::copy_from(const WidgetStyle& o) {
    color = o.color;
    selection_color = o.selection_color;
    box = o.box;
    label_type = o.label_type;
    visible_focus = o.visible_focus;
}

// Focus is either set or cleared, so applying a style always overrides the widget's visible-focus
// flag.
void WidgetStyle::apply_base(Fl_Widget* w) const {
    w->color(color);
    w->selection_color(selection_color);
    w->box(box);
    w->labeltype(label_type);
    if (visible_focus)
        w->set_visible_focus();
    else
        w->clear_visible_focus();
}

void WidgetStyle::apply(Fl_Widget* w) const {
    if (w) apply_base(w);
}

WidgetStyle* WidgetStyle::clone() const {
    return new WidgetStyle(*this);
}

// ---- ButtonStyle

ButtonStyle::ButtonStyle(Fl_Color c, Fl_Boxtype b, Fl_Color sel, Fl_Fontsize size, Fl_Color lcolor,
                         Fl_Font font, bool ndb)
    : WidgetStyle(c, b, sel, FL_NORMAL_LABEL, false),
      no_down_box(ndb),
      label_color(lcolor),
      label_font(font),
      label_size(size) {}

void ButtonStyle::copy_from(const ButtonStyle& o) {
    WidgetStyle::copy_from(o);
    no_down_box = o.no_down_box;
    label_color = o.label_color;
    label_font = o.label_font;
    label_size = o.label_size;
}

void ButtonStyle::apply_label(Fl_Widget* w) const {
    w->labelcolor(label_color);
    w->labelfont(label_font);
    w->labelsize(label_size);
}

// Base fields come first, then the label. The down box is changed only for an Fl_Button when
// no_down_box is set; otherwise it is left as it is.
void ButtonStyle::apply(Fl_Widget* w) const {
    if (!w) return;
    apply_base(w);
    apply_label(w);
    if (no_down_box) {
        if (Fl_Button* b = dynamic_cast<Fl_Button*>(w)) b->down_box(FL_NO_BOX);
    }
}

ButtonStyle* ButtonStyle::clone() const {
    return new ButtonStyle(*this);
}

// ---- ImgBStyle

ImgBStyle::ImgBStyle(Fl_Color c, QuickImage* img, Fl_Boxtype b, Fl_Color sel, Fl_Fontsize size,
                     Fl_Color lcolor, Fl_Align al)
    : ButtonStyle(c, b, sel, size, lcolor, FL_HELVETICA, false),
      align(al),
      image(nullptr),
      inactive_image(nullptr),
      owns_inactive_image(false) {
    // Going through take_image means the greyed inactive copy exists from construction on.
    take_image(img);
}

ImgBStyle::~ImgBStyle() {
    // Only the greyed copy belongs to the style; image does not.
    if (owns_inactive_image) delete inactive_image;
}

// Sets the image and replaces the inactive image with a fresh greyed copy of it.
void ImgBStyle::take_image(QuickImage* img) {
    // A null image leaves no inactive image and nothing owned, so a later call or the destructor
    // deletes nothing.
    QuickImage* grey = nullptr;
    if (img) {
        grey = img->copy(img->w(), img->h());
        grey->desaturate();
    }
    if (owns_inactive_image) delete inactive_image;
    image = img;
    inactive_image = grey;
    owns_inactive_image = grey != nullptr;
}

void ImgBStyle::copy_from(const ImgBStyle& o) {
    // Copying from itself returns at once and keeps the existing greyed copy.
    if (&o == this) return;
    ButtonStyle::copy_from(o);
    align = o.align;
    take_image(o.image);
}

void ImgBStyle::apply(Fl_Widget* w) const {
    if (!w) return;
    apply_base(w);
    apply_label(w);
    // The widget gets the style's own pointers, including the greyed copy that this style deletes
    // in its destructor.
    w->image(image);
    w->deimage(inactive_image);
    w->align(align);
}

ImgBStyle* ImgBStyle::clone() const {
    // The constructor gives the clone its own greyed copy of the same image.
    // ButtonStyle::copy_from then brings over the label font and no_down_box, which the
    // constructor fixes.
    ImgBStyle* s =
        new ImgBStyle(color, image, box, selection_color, label_size, label_color, align);
    s->ButtonStyle::copy_from(*this);
    return s;
}

// ---- InputStyle

InputStyle::InputStyle(Fl_Color c, Fl_Boxtype b, Fl_Color sel, Fl_Color tc)
    : WidgetStyle(c, b, sel, FL_NO_LABEL, true), text_color(tc) {}

void InputStyle::copy_from(const InputStyle& o) {
    WidgetStyle::copy_from(o);
    text_color = o.text_color;
    text_font = o.text_font;
    text_size = o.text_size;
    cursor_color = o.cursor_color;
}

// Text attributes go only to Fl_Input_ widgets.
void InputStyle::apply(Fl_Widget* w) const {
    if (!w) return;
    apply_base(w);
    if (Fl_Input_* in = dynamic_cast<Fl_Input_*>(w)) {
        in->textcolor(text_color);
        in->textfont(text_font);
        in->textsize(text_size);
        in->cursor_color(cursor_color);
    }
}

InputStyle* InputStyle::clone() const {
    return new InputStyle(*this);
}

// ---- BrowserStyle

void BrowserStyle::copy_from(const BrowserStyle& o) {
    WidgetStyle::copy_from(o);
    text_color = o.text_color;
    text_font = o.text_font;
    text_size = o.text_size;
}

void BrowserStyle::apply(Fl_Widget* w) const {
    if (!w) return;
    apply_base(w);
    // Text attributes go only to Fl_Browser_ widgets.
    if (Fl_Browser_* br = dynamic_cast<Fl_Browser_*>(w)) {
        br->textcolor(text_color);
        br->textfont(text_font);
        br->textsize(text_size);
    }
}

BrowserStyle* BrowserStyle::clone() const {
    return new BrowserStyle(*this);
}

// ---- StyleBook

StyleBook::~StyleBook() {
    clear();
}

int StyleBook::add_style(int id, WidgetStyle* s) {
    if (!s) return -1;
    // With ids 0 and 1 taken explicitly and next_auto_id 0, this gives id 2 and leaves
    // next_auto_id at 3. For an id already taken, -1 is returned and the caller still owns s.
    if (id == -1) {
        // Automatic ids step over ids that were taken explicitly.
        while (slots.count(next_auto_id)) ++next_auto_id;
        id = next_auto_id++;
    } else if (slots.count(id)) {
        return -1;
    }
    StyleSlot* slot = new StyleSlot;
    slot->owns_style = true;
    slot->style = s;
    slots[id] = slot;
    return id;
}

bool StyleBook::is_free(int id) const {
    return slots.find(id) == slots.end();
}

WidgetStyle* StyleBook::style(int id) const {
    auto it = slots.find(id);
    return it == slots.end() ? nullptr : it->second->style;
}

int StyleBook::attach(int id, Fl_Widget* w) {
    auto it = slots.find(id);
    if (it == slots.end() || !w) return 0;
    // No duplicate check: a widget attached twice is styled twice on each apply.
    it->second->widgets.push_back(w);
    return 1;
}

int StyleBook::attach_all(int id, Fl_Widget* const* widgets) {
    auto it = slots.find(id);
    if (it == slots.end()) return 0;
    // A null array attaches nothing and still returns 1 for a known id.
    if (widgets)
        for (Fl_Widget* const* p = widgets; *p; ++p) it->second->widgets.push_back(*p);
    return 1;
}

void StyleBook::detach_all_of(Fl_Widget* const* widgets) {
    if (!widgets) return;
    // Each widget is removed from every slot's list, so the cost is widgets × slots × list length.
    for (Fl_Widget* const* p = widgets; *p; ++p) {
        for (auto& entry : slots) {
            std::vector<Fl_Widget*>& v = entry.second->widgets;
            v.erase(std::remove(v.begin(), v.end(), *p), v.end());
        }
    }
}

void StyleBook::detach_everything() {
    for (auto& entry : slots) entry.second->widgets.clear();
}

int StyleBook::apply(int id) {
    auto it = slots.find(id);
    if (it == slots.end()) return -1;
    StyleSlot* slot = it->second;
    // A slot without a style applies nothing but still reports its widget count.
    if (slot->style)
        for (Fl_Widget* w : slot->widgets) slot->style->apply(w);
    return static_cast<int>(slot->widgets.size());
}

int StyleBook::apply_all() {
    // The map keeps ids sorted, so slots apply in ascending id order. The result counts slots, not
    // widgets.
    for (auto& entry : slots) apply(entry.first);
    return static_cast<int>(slots.size());
}

// next_auto_id is not reset, so automatic ids keep counting after a clear.
void StyleBook::clear() {
    for (auto& entry : slots) {
        StyleSlot* slot = entry.second;
        slot->widgets.clear();
        if (slot->owns_style) delete slot->style;
        delete slot;
    }
    slots.clear();
}
