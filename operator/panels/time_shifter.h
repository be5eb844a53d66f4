// Time shifters: Paddles (a label over "-" and "+" buttons), TimePaddles (paddles carrying a
// time step), TSPaddles (time paddles reporting to a shifter) and TimeShifter (a row of three
// of them: 0.1, 1 and 5 seconds). "+" shifts by the step and "-" by minus the step; the steps
// are negative, so "+" moves the playback forward. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <vector>

#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class LangTable;
class Skin;

class Paddles : public Fl_Group {
public:
    // At 0,0 with no size; the label is translated (lang null: English) and not copied. The
    // parts are attached to the skin's styles (skin null: none); the owner restyles.
    Paddles(Skin* skin, const LangTable* lang, const char* label);
    ~Paddles() override;
    Paddles(const Paddles&) = delete;
    Paddles& operator=(const Paddles&) = delete;

    void resize(int x, int y, int w, int h) override;
    // A press of "+" (up) or "-"; the base does nothing.
    virtual void clicked(bool up, void* user);

    void* user = nullptr;  // passed back on every click
    SimpLE layout;
    LumoButton* plus;
    LumoButton* minus;
    LumoButton* label_button;
};

class TimePaddles : public Paddles {
public:
    TimePaddles(Skin* skin, const LangTable* lang, const char* label, double step);
    void clicked(bool up, void* user) override;
    // seconds: the step for "+", minus the step for "-"; the base does nothing.
    virtual void shift_by(double seconds);

    double step;  // seconds
};

class TimeShifter;

class TSPaddles : public TimePaddles {
public:
    TSPaddles(Skin* skin, const LangTable* lang, const char* label, double step,
              TimeShifter* shifter);
    void shift_by(double seconds) override;

    TimeShifter* shifter;  // not owned
};

class TimeShifter : public Fl_Group {
public:
    TimeShifter(Skin* skin, const LangTable* lang);
    ~TimeShifter() override;
    TimeShifter(const TimeShifter&) = delete;
    TimeShifter& operator=(const TimeShifter&) = delete;

    void resize(int x, int y, int w, int h) override;
    // A paddle was pressed; the base does nothing.
    virtual void shift(double seconds);

    SimpLE layout;
    std::vector<TSPaddles*> paddles;  // children: 0.1 s, 1 s, 5 s
};
