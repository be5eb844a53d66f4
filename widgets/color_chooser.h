// The hue-saturation-value colour chooser of the font and colour panels: a hue and saturation
// circle whose colours follow the current value, and a value bar. The mode choice and the
// number fields exist but take no room. The toolkit's library defines classes of the same
// names in the global namespace, so these live in namespace lumo.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Value_Input.H>

namespace lumo {

class Flcc_HueBox : public Fl_Widget {
public:
    int px = 0, py = 0;  // marker position inside the box
    Flcc_HueBox(int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H) {}
    int handle(int e) override;

protected:
    void draw() override;

private:
    int handle_key(int key);
};

class Flcc_ValueBox : public Fl_Widget {
public:
    int py = 0;
    Flcc_ValueBox(int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H) {}
    int handle(int e) override;

protected:
    void draw() override;

private:
    int handle_key(int key);
};

class Flcc_Value_Input : public Fl_Value_Input {
public:
    Flcc_Value_Input(int X, int Y, int W, int H) : Fl_Value_Input(X, Y, W, H) {}
    int format(char* buf) override;
};

class Fl_Color_Chooser : public Fl_Group {
public:
    enum Mode { M_RGB, M_BYTE, M_HEX, M_HSV };

    Flcc_HueBox huebox;
    Flcc_ValueBox valuebox;
    Fl_Choice choice;
    Flcc_Value_Input rvalue;
    Flcc_Value_Input gvalue;
    Flcc_Value_Input bvalue;
    Fl_Box resize_box;

    // At (0, 0), 200 x 100, black; the owning panel places and sizes it.
    Fl_Color_Chooser();
    ~Fl_Color_Chooser() override;

    int mode() const { return choice.value(); }
    void mode(int new_mode);

    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double value() const { return value_; }
    double r() const { return r_; }
    double g() const { return g_; }
    double b() const { return b_; }

    // Set the colour: 0 when it is unchanged, otherwise 1 (valuators updated, changed set).
    int hsv(double H, double S, double V);
    int rgb(double R, double G, double B);

    static void hsv2rgb(double H, double S, double V, double& R, double& G, double& B);
    static void rgb2hsv(double R, double G, double B, double& H, double& S, double& V);

private:
    double hue_ = 0, saturation_ = 0, value_ = 0;
    double r_ = 0, g_ = 0, b_ = 0;
    void set_valuators();
    static void rgb_cb(Fl_Widget* o, void*);
    static void mode_cb(Fl_Widget* o, void*);
};

}  // namespace lumo
