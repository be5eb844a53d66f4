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

// The scaffolding both labelled fields share: the rows, the label, the callbacks that find
// the composite through the structure as built, the owner's hook, and the parts leaving the
// style book before they are destroyed. In: the input's class; Self: the composite's.
template <class In, class Self>
class LumoLabelled : public BodyPack {
public:
    In* input = nullptr;    // child of input_frame
    LumoButton* label;      // child of input_row
    BodyPack* input_frame;  // child of input_row; holds input
    BodyPack* input_row;    // the only child of the composite; holds label, then input_frame
    int (*hook)(Self* source, int event) = nullptr;
    Skin* skin;  // where the styles come from; not owned, may be null

    ~LumoLabelled() override;

    virtual int input_changed() { return hook ? hook(static_cast<Self*>(this), 0) : 0; }
    virtual int label_clicked() { return hook ? hook(static_cast<Self*>(this), 1) : 0; }

protected:
    // Builds the rows and the label (its text is not copied). With a skin, the rows are
    // attached to their style ids; the skin must outlive the composite.
    LumoLabelled(Skin* skin, const char* label_text);
    // Creates the input outside every group, moves it into its frame and wires its callback.
    template <class Made>
    Made* make_input() {
        Fl_Group* saved = Fl_Group::current();
        Fl_Group::current(nullptr);
        Made* made = new Made(0, 0, 0, 0);
        Fl_Group::current(saved);
        input_frame->add(made);
        made->callback(input_cb);
        input = made;
        return made;
    }

private:
    static void input_cb(Fl_Widget* w, void*);
    static void label_cb(Fl_Widget* w, void*);
};

class LumoInput;
class LumoSpinner;
extern template class LumoLabelled<Fl_Input, LumoInput>;
extern template class LumoLabelled<Fl_Spinner, LumoSpinner>;

// A labelled text input, sized by an MLInputBrain (chars, 1 line).
class LumoInput : public LumoLabelled<Fl_Input, LumoInput> {
public:
    // With a skin, the input is attached to its style id and the label shows as valid.
    LumoInput(Skin* skin, int chars, const char* label_text);

    virtual bool is_valid();
    // Shows the verdict of is_valid by the label's style and returns it.
    bool validate();

protected:
    // masked: the input is the toolkit's secret input, which shows no typed character.
    LumoInput(Skin* skin, int chars, const char* label_text, bool masked);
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

// A labelled spinner, sized by a SpinnerBrain of 4 characters; the label has the network
// label's style.
class LumoSpinner : public LumoLabelled<Fl_Spinner, LumoSpinner> {
public:
    LumoSpinner(Skin* skin, const char* label_text);
};
