// Labelled inputs: a clickable label followed by a framed text input (LumoInput, with a
// masked variant for passwords) or a framed spinner (LumoSpinner), packed in rows so that
// the composite reports its preferred size and lays itself out. The owner hears of both a
// changed value (event 0) and a click on the label (event 1) through one hook.
#pragma once

#include <FL/Fl_Input.H>
#include <FL/Fl_Spinner.H>

#include "widgets/body_pack.h"
#include "widgets/lumo_button.h"

class Skin;

class LumoInput : public BodyPack {
public:
    Fl_Input* input;        // child of input_frame; sized by an MLInputBrain (chars, 1 line)
    LumoButton* label;      // child of input_row
    BodyPack* input_frame;  // child of input_row; holds input
    BodyPack* input_row;    // the only child of the composite; holds label, then input_frame
    int (*hook)(LumoInput* source, int event) = nullptr;
    Skin* skin;  // where the styles come from; not owned, may be null

    // The label text is not copied. With a skin, the parts are attached to its style ids and
    // the label shows as valid; the skin must outlive the composite.
    LumoInput(Skin* skin, int chars, const char* label_text);
    ~LumoInput() override;

    virtual int input_changed();
    virtual int label_clicked();
    virtual bool is_valid();
    // Shows the verdict of is_valid by the label's style and returns it.
    bool validate();

protected:
    // masked: the input is the toolkit's secret input, which shows no typed character.
    LumoInput(Skin* skin, int chars, const char* label_text, bool masked);

private:
    static void input_cb(Fl_Widget* w, void*);
    static void label_cb(Fl_Widget* w, void*);
};

// Accepts only a value with a character other than space, tab, line feed and carriage return.
class LumoInputNonEmpty : public LumoInput {
public:
    LumoInputNonEmpty(Skin* skin, int chars, const char* label_text);
    bool is_valid() override;
};

// A password field: the same layout and styles, the value never shown in clear.
class LumoSecretInput : public LumoInput {
public:
    LumoSecretInput(Skin* skin, int chars, const char* label_text);
};

// True when the text holds a character other than space, tab, line feed and carriage return.
bool has_non_blank(const char* text);

class LumoSpinner : public BodyPack {
public:
    Fl_Spinner* input;  // sized by a SpinnerBrain of 4 characters
    LumoButton* label;
    BodyPack* input_frame;
    BodyPack* input_row;
    int (*hook)(LumoSpinner* source, int event) = nullptr;
    Skin* skin;

    LumoSpinner(Skin* skin, const char* label_text);
    ~LumoSpinner() override;

    virtual int input_changed();
    virtual int label_clicked();

private:
    static void input_cb(Fl_Widget* w, void*);
    static void label_cb(Fl_Widget* w, void*);
};
