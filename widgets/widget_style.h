// Widget styles (colours, box, label and text attributes, focus) and the style book that maps
// style ids to a style and the widgets attached to it.
#pragma once

#include <FL/Enumerations.H>

#include <map>
#include <vector>

class Fl_Widget;
class QuickImage;

class WidgetStyle {
public:
    WidgetStyle() = default;
    WidgetStyle(Fl_Color color, Fl_Boxtype box, Fl_Color selection_color, Fl_Labeltype label_type,
                bool visible_focus);
    virtual ~WidgetStyle();

    // Copies the five base fields.
    virtual void copy_from(const WidgetStyle& other);
    // Writes the style into the widget; every other attribute stays. Does not redraw.
    virtual void apply(Fl_Widget* w) const;
    virtual WidgetStyle* clone() const;

    Fl_Color color = FL_BLACK;
    Fl_Color selection_color = FL_SELECTION_COLOR;
    Fl_Boxtype box = FL_FLAT_BOX;
    Fl_Labeltype label_type = FL_NO_LABEL;
    bool visible_focus = false;

protected:
    void apply_base(Fl_Widget* w) const;
};

class ButtonStyle : public WidgetStyle {
public:
    ButtonStyle(Fl_Color color, Fl_Boxtype box, Fl_Color selection_color, Fl_Fontsize label_size,
                Fl_Color label_color, Fl_Font label_font, bool no_down_box);

    using WidgetStyle::copy_from;
    // Base and button fields.
    virtual void copy_from(const ButtonStyle& other);
    void apply(Fl_Widget* w) const override;
    ButtonStyle* clone() const override;

    bool no_down_box;
    Fl_Color label_color = FL_WHITE;
    Fl_Font label_font = FL_HELVETICA;
    Fl_Fontsize label_size = 16;

protected:
    void apply_label(Fl_Widget* w) const;
};

// An image button style. It owns a greyed copy of its image for the inactive widget, so no two
// styles share one.
class ImgBStyle : public ButtonStyle {
public:
    ImgBStyle(Fl_Color color, QuickImage* image, Fl_Boxtype box, Fl_Color selection_color,
              Fl_Fontsize label_size, Fl_Color label_color, Fl_Align align);
    ImgBStyle(const ImgBStyle&) = delete;
    ImgBStyle& operator=(const ImgBStyle&) = delete;
    ~ImgBStyle() override;

    using ButtonStyle::copy_from;
    // Button fields, alignment, image and a fresh greyed copy of the image.
    virtual void copy_from(const ImgBStyle& other);
    void apply(Fl_Widget* w) const override;
    ImgBStyle* clone() const override;

    Fl_Align align;
    QuickImage* image;           // not owned
    QuickImage* inactive_image;  // greyed copy of image, or null
    bool owns_inactive_image;

private:
    void take_image(QuickImage* img);
};

class InputStyle : public WidgetStyle {
public:
    InputStyle(Fl_Color color, Fl_Boxtype box, Fl_Color selection_color, Fl_Color text_color);

    using WidgetStyle::copy_from;
    virtual void copy_from(const InputStyle& other);
    void apply(Fl_Widget* w) const override;
    InputStyle* clone() const override;

    Fl_Color text_color = FL_WHITE;
    Fl_Font text_font = FL_HELVETICA;
    Fl_Fontsize text_size = 16;
    Fl_Color cursor_color = FL_WHITE;
};

class BrowserStyle : public WidgetStyle {
public:
    BrowserStyle() = default;

    using WidgetStyle::copy_from;
    virtual void copy_from(const BrowserStyle& other);
    void apply(Fl_Widget* w) const override;
    BrowserStyle* clone() const override;

    Fl_Color text_color = FL_WHITE;
    Fl_Font text_font = FL_HELVETICA;
    Fl_Fontsize text_size = 16;
};

struct StyleSlot {
    std::vector<Fl_Widget*> widgets;  // in attach order; duplicates allowed
    bool owns_style = true;
    WidgetStyle* style = nullptr;
};

// Style ids to styles and their widgets. It keeps raw widget pointers: detach a widget before
// deleting it.
class StyleBook {
public:
    StyleBook() = default;
    StyleBook(const StyleBook&) = delete;
    StyleBook& operator=(const StyleBook&) = delete;
    ~StyleBook();

    // Registers and takes over the style. Id -1 picks the next free automatic id. Returns the id,
    // or -1 when the id is taken or the style is null (the style is then not taken over).
    int add_style(int id, WidgetStyle* style);
    bool is_free(int id) const;
    // The style of an id, or null.
    WidgetStyle* style(int id) const;
    // 1, or 0 when the id has no slot (or the widget is null).
    int attach(int id, Fl_Widget* w);
    // Attaches each widget of a null-terminated array. 1, or 0 when the id has no slot.
    int attach_all(int id, Fl_Widget* const* widgets);
    // Removes every occurrence of each widget of a null-terminated array from every slot.
    void detach_all_of(Fl_Widget* const* widgets);
    // Empties every widget list; the styles stay registered.
    void detach_everything();
    // Applies the id's style to its widgets in attach order: their number, or -1 for an unknown id.
    int apply(int id);
    // Applies every slot in ascending id order; the number of slots.
    int apply_all();
    // Deletes every slot (and the styles it owns).
    void clear();

    std::map<int, StyleSlot*> slots;
    int next_auto_id = 0;
};
