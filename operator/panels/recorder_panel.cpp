/*
 * Builds the recorder's panel. Its buttons call SubRecorder actions, and the recorder calls back
 * through the RecorderView overrides to update the clock, the count, the record button's look and
 * whether Save and Clear are enabled. One SimpLE layout holds six cells on a 16-column grid, plus
 * the close button added outside the grid. Callbacks find the panel as each button's parent. The
 * constructor styles first, then shows the recorder's state, and only then registers as its view.
 */
#include "operator/panels/recorder_panel.h"

#include "model/subtitle.h"
#include "operator/panels/panel_context.h"
#include "operator/panels/panel_unit.h"
#include "operator/player/sub_recorder.h"
#include "operator/settings/lang_table.h"
#include "widgets/skin.h"

namespace {

// Both enable bits together: bit 0 is Save and bit 1 is Clear, in the order the constructor adds
// them.
constexpr unsigned SAVE_AND_CLEAR = 3;

RecorderPanel* panel_of(Fl_Widget* w) {
    return static_cast<RecorderPanel*>(w->parent());
}

void record_cb(Fl_Widget* w, void*) {
    RecorderPanel* p = panel_of(w);
    if (p->recorder) p->recorder->clicked_record();
}

// Saving may change can_save, so the enables are refreshed right after.
void save_cb(Fl_Widget* w, void*) {
    RecorderPanel* p = panel_of(w);
    if (p->recorder) p->recorder->clicked_save();
    // The panel may have been rebuilt meanwhile only with the window; it is still here.
    p->update_buttons();
}

void clear_cb(Fl_Widget* w, void*) {
    RecorderPanel* p = panel_of(w);
    if (p->recorder) p->recorder->clicked_reset();
}

void rewind_cb(Fl_Widget* w, void*) {
    RecorderPanel* p = panel_of(w);
    if (p->recorder) p->recorder->clicked_rewind();
}

// With no on_close set, the close button does nothing.
void close_cb(Fl_Widget* w, void*) {
    RecorderPanel* p = panel_of(w);
    if (p->on_close) p->on_close();
}

void attach(Skin* skin, int id, Fl_Widget* w) {
    if (skin && skin->book) skin->book->attach(id, w);
}

void apply(const WidgetStyle* style, Fl_Widget* w) {
    if (style) style->apply(w);
    w->redraw();
}

}  // namespace

RecorderPanel::RecorderPanel(Skin* skin_, const LangTable* lang, SubRecorder* recorder_)
    : ControlPanel("RECORDER", skin_, 0, 0), recorder(recorder_), lang_(lang) {
    time_text[0] = '\0';
    time_display = new LumoButton(0, 0, time_text);
    record = new LumoButton(0, 0, tr(lang, "Rec"));
    count_display = new LumoButton(0, 0, nullptr);
    save = new LumoButton(0, 0, tr(lang, "Save"));
    clear = new LumoButton(0, 0, tr(lang, "Clear"));
    rewind = new LumoButton(0, 0, "\xE2\x97\xBB");  // U+25FB, a square
    close = new LumoButton(0, 0, nullptr);
    end();
    count_display->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    record->tooltip(tr(lang, "Start or pause recording timed subtitles."));
    save->tooltip(tr(lang, "Save recorded timed subtitles."));
    clear->tooltip(tr(lang, "Forget what's been recorded."));
    count_display->tooltip(tr(lang, "Number of recorded subtitles."));
    rewind->tooltip(tr(lang, "Reset the timecode to 00:00:00,000."));

    record->callback(record_cb);
    save->callback(save_cb);
    clear->callback(clear_cb);
    rewind->callback(rewind_cb);
    close->callback(close_cb);

    // On the 16-column grid, record takes a 4 by 4 block at top left, the clock and rewind share
    // the top of the remaining 12 columns, the count is under them, and Save and Clear split the
    // bottom row 8 and 8.
    struct Cell {
        Fl_Widget* w;
        int col, row, colspan, rowspan;
    };
    for (const Cell& c :
         {Cell{time_display, 4, 0, 8, 2}, Cell{rewind, 12, 0, 2, 2}, Cell{record, 0, 0, 4, 4},
          Cell{count_display, 4, 2, 12, 2}, Cell{save, 0, 4, 8, 2}, Cell{clear, 8, 4, 8, 2}})
        layout_.add_cell(c.w, c.col, c.row, c.colspan, c.rowspan, 16, 6, 5, 5, 0, 0, 1, 1, 4, 2, 10,
                         10);
    // The close button goes in through add, not add_cell, so it takes no grid cell.
    layout_.add(close, -21, 0, 1, 0, 0, 0, 0, 0, 21, 21);

    // The record button takes its look from set_recording alone, so a restyle keeps it.
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(time_display), static_cast<Fl_Widget*>(save),
                         static_cast<Fl_Widget*>(clear), static_cast<Fl_Widget*>(rewind)})
        attach(skin, STYLE_RECORDER_BUTTON, w);
    attach(skin, STYLE_PLAYER_LABEL, count_display);
    attach(skin, STYLE_RECORDER_CLOSE, close);
    // The add order sets the bits: save first as bit 0, clear second as bit 1.
    enables.add(save, EnableSet::ACTIVATE);
    enables.add(clear, EnableSet::ACTIVATE);

    // restyle runs before set_recording so the record button ends with the look set_recording
    // applies. With a null recorder the panel shows paused, a count of 0, and disabled Save and
    // Clear.
    restyle();
    set_recording(recorder && recorder->is_recording());
    show_time(UNTIMED);
    show_count(recorder ? recorder->recorded_count() : 0);
    if (recorder) recorder->set_view(this);
    update_buttons();
    relayout();
}

RecorderPanel::~RecorderPanel() {
    if (recorder && recorder->view() == this) recorder->set_view(nullptr);
}

// Rewind is available only while paused.
void RecorderPanel::set_recording(bool recording) {
    if (recording) {
        record->label(tr(lang_, "Pause"));
        apply(skin ? skin->record_pause_button : nullptr, record);
        rewind->deactivate();
    } else {
        record->label(tr(lang_, "Rec"));
        apply(skin ? skin->record_button : nullptr, record);
        rewind->activate();
    }
}

// The text lives in a member, so the label's pointer stays valid after return; with the English
// table, n = 12 gives "Recorded: 12".
void RecorderPanel::show_count(int n) {
    count_text = tr(lang_, "Recorded:");
    count_text += " " + std::to_string(n);
    count_display->label(count_text.c_str());
    count_display->redraw();
}

void RecorderPanel::show_time(int ms) {
    format_tape_time(ms, time_text);
    time_display->label(time_text);
    time_display->redraw();
}

void RecorderPanel::update_buttons() {
    // Save and Clear are enabled only when a recorder exists and reports can_save.
    enables.apply(SAVE_AND_CLEAR, recorder && recorder->can_save());
    redraw();
}

void RecorderPanel::relayout() {
    layout_.layout_from(this);
    redraw();
}

// A fixed 18 by 6 units of the panel unit.
bool RecorderPanel::preferred_size(int* w, int* h) {
    const int u = panel_unit(skin);
    *w = 18 * u;
    *h = 6 * u;
    return true;
}

ControlPanel* make_recorder_panel(const PanelContext& ctx) {
    // Without a recorder in the context no panel is made.
    if (!ctx.recorder) return nullptr;
    RecorderPanel* p = new RecorderPanel(ctx.skin, ctx.lang, ctx.recorder);
    p->on_close = ctx.close_recorder;
    return p;
}
