// The controller's parts that the main window's panel tree serves: the title display, the
// subtitle list view, the row of control panels and the question window inside the main window.
// Joining a root panel wires its keys to the key map and its title clicks to marking and editing;
// leaving takes back only these parts, so whatever the player, the recorder, the list view or the
// network set stays. GUI thread only.
#pragma once

#include "operator/control/dash_part.h"
#include "operator/control/list_part.h"
#include "operator/control/question_part.h"
#include "operator/control/title_part.h"

class EditPanel;
class Heart;
class LangTable;
class TotalPanel;

class RootParts : public TitlePart, public DashPart, public QuestionPart {
public:
    // Serves h over root (both outlive this object) and resets the show state for the
    // document (a rebuild keeps it).
    RootParts(Heart& h, TotalPanel& root, const LangTable* lang);
    ~RootParts() override;
    RootParts(const RootParts&) = delete;
    RootParts& operator=(const RootParts&) = delete;

    // TitlePart
    void set_text(const char* text, const PaintList* runs) override;
    void redraw() override;
    void set_color(unsigned color) override;
    void refresh() override;
    int height() const override;
    // DashPart
    bool visible(DashSlot slot) const override;
    void set_visible(DashSlot slot, bool on) override;
    void set_active(DashSlot slot, bool on) override;
    void set_edit_mode(bool edit) override;
    void apply_controls(const ControlsPlan& plan) override;
    void set_font_target(bool billboard, int reference_height) override;
    void set_font_reference_height(bool billboard, int height) override;
    void set_check(DashCheck check, bool on) override;
    void relayout(bool redraw) override;
    // QuestionPart: the question window against the row of control panels.
    int ask(const char* title, const char* message, const char* spec) override;

private:
    // The list view, with the document it shows.
    class List : public ListPart {
    public:
        List(Heart& h, TotalPanel& root) : heart_(h), root_(root) {}
        void show_mark_indicator(bool on) override;
        void set_first(int index) override;
        void relayout() override;
        void set_document(int first) override;
        void colors_changed() override;

    private:
        Heart& heart_;
        TotalPanel& root_;
    };

    Heart& heart_;
    TotalPanel& root_;
    const LangTable* lang_;
    List list_;
    EditPanel* edit_ = nullptr;  // the row's editor, serving the edit part while it exists
};
