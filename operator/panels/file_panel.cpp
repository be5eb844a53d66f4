/*
 * Builds the file panel: a first row of six widgets always shown, and a second row of four (net,
 * projector, save, recorder) that `FileMoreButton` shows or hides. One callback maps the pressed
 * button to its command, runs it, then gives the keys back to the root panel. Permission changes
 * arrive through `set_enabled`, which also records whether save is allowed. `apply_second_row`
 * combines that flag with the row's visibility, and layout packs either the first 6 or all 10
 * entries of `column_order_`.
 */
#include "operator/panels/file_panel.h"

#include "operator/settings/prefs.h"
#include "widgets/body_pack.h"
#include "widgets/skin.h"

namespace {

// The null ends the label list; state i shows label i.
const char* const kMoreLabels[] = {"+", "-", nullptr};

void show_if(Fl_Widget* w, bool on) {
    if (on)
        w->show();
    else
        w->hide();
}

}  // namespace

FileMoreButton::FileMoreButton(FilePanel* panel) : CycleButton(kMoreLabels), panel_(panel) {}

void FileMoreButton::state_changed(int new_state) {
    // Showing the row changes the panel's size, so the dashboard is asked to lay out again before
    // the keys go back.
    panel_->show_more(new_state != 0);
    const FileCommands& c = panel_->commands();
    if (c.relayout_dash) c.relayout_dash();
    if (panel_->focus_root()) panel_->focus_root()();
}

FilePanel::FilePanel(const PanelContext& ctx)
    : ControlPanel("FILE", ctx.skin, 0, 0),
      commands_(ctx.file),
      focus_root_(ctx.focus_root),
      prefs_(ctx.prefs) {
    open = new LumoButton(0, 0, tr(ctx, "Open Subtitles"));
    save = new LumoButton(0, 0, tr(ctx, "Save Subtitles"));
    quit = new LumoButton(0, 0, tr(ctx, "Quit"));
    text_settings = new LumoButton(0, 0, tr(ctx, "Text Settings"));
    options = new LumoButton(0, 0, tr(ctx, "Options"));
    more = new FileMoreButton(this);
    net = new LumoButton(0, 0, tr(ctx, "Net"));
    projector = new LumoButton(0, 0, tr(ctx, "Projector"));
    recorder = new LumoButton(0, 0, tr(ctx, "Recorder"));
    spaces = new Fl_Check_Button(0, 0, 80, 34, tr(ctx, "Spaces"));
    set_widget_brain(spaces, new CheckButtonBrain(spaces));
    end();
    resizable(nullptr);

    // The order of these calls fixes the mask bits: open is bit 0, save bit 1 and spaces bit 2.
    enables.add(open, EnableSet::SHOW);
    enables.add(save, EnableSet::SHOW);
    enables.add(spaces, EnableSet::SHOW);

    const struct {
        Fl_Button* button;
        const std::function<void()>* command;
        const char* tip;
    } buttons[] = {
        {open, &commands_.open, "Load new subtitles."},
        {save, &commands_.save, "Save the current subtitles\nincluding all markings and edits."},
        {quit, &commands_.quit, "End this program."},
        {text_settings, &commands_.text_settings,
         "Set the size, color, font\nand position of the displayed subtitles."},
        {options, &commands_.options,
         "Set the language, fullscreen mode\nand orientation of the user interface."},
        {more, nullptr, "Show more / less."},
        {net, &commands_.net, "Show newtwork settings."},
        {projector, &commands_.projector,
         "Show settings for a separate\nsubtitle window useful with a projector."},
        {recorder, &commands_.recorder, "Show the subtitle-timing recorder."},
    };
    for (const auto& b : buttons) {
        b.button->tooltip(tr(ctx, b.tip));
        b.button->visible_focus(0);
        link_brain_panel(b.button, this);
        // A button whose command is empty is deactivated and gets no callback.
        if (b.command) {
            if (*b.command)
                b.button->callback(button_cb);
            else
                b.button->deactivate();
        }
        if (skin && skin->book) skin->book->attach(STYLE_GREY_BUTTON, b.button);
    }
    spaces->tooltip(tr(ctx, "If checked, a blank screen is displayed\nafter each subtitle."));
    // The check starts from the stored setting; without prefs it starts unchecked.
    spaces->value(prefs_ && prefs_->with_spaces ? 1 : 0);
    spaces->visible_focus(0);
    link_brain_panel(spaces, this);
    spaces->callback(spaces_cb);
    if (skin && skin->book) skin->book->attach(STYLE_GREY_CHECK, spaces);

    // The first six entries are the always-shown row; `column_count` cuts the list there while the
    // second row is hidden.
    Fl_Widget* const order[] = {open, options, quit,      text_settings, spaces,
                                more, net,     projector, save,          recorder};
    for (int i = 0; i < 10; ++i) column_order_[i] = order[i];
    // The panel starts with its second row hidden.
    show_more(false);
    restyle();
    relayout();
}

void FilePanel::button_cb(Fl_Widget* w, void*) {
    auto* p = static_cast<FilePanel*>(brain_panel(w));
    if (!p) return;
    const FileCommands& c = p->commands_;
    const std::function<void()>* command = nullptr;
    // At most one comparison matches; `more` and any other widget leave the command null, and only
    // the focus call runs.
    if (w == p->open) command = &c.open;
    if (w == p->save) command = &c.save;
    if (w == p->quit) command = &c.quit;
    if (w == p->text_settings) command = &c.text_settings;
    if (w == p->options) command = &c.options;
    if (w == p->net) command = &c.net;
    if (w == p->projector) command = &c.projector;
    if (w == p->recorder) command = &c.recorder;
    // The command may rebuild or delete the panel (quitting): copy what runs after it.
    const std::function<void()> run = command ? *command : nullptr;
    const std::function<void()> focus = p->focus_root_;
    if (run) run();
    if (focus) focus();
}

void FilePanel::spaces_cb(Fl_Widget* w, void*) {
    auto* p = static_cast<FilePanel*>(brain_panel(w));
    if (!p) return;
    // Writes the check's new state into the prefs, when there are any.
    if (p->prefs_) p->prefs_->with_spaces = p->spaces->value() ? 1 : 0;
    if (p->focus_root_) p->focus_root_();
}

void FilePanel::set_enabled(unsigned mask, bool on) {
    // The save permission is remembered so that later calls to `show_more` respect it.
    if (mask & 2) save_allowed_ = on;
    enables.apply(mask, on);
    // A save button allowed again stays hidden while the second row is.
    if ((mask & 2) && on && !second_row_shown) save->hide();
}

void FilePanel::apply_second_row() {
    show_if(net, second_row_shown);
    show_if(projector, second_row_shown);
    show_if(recorder, second_row_shown);
    // Save appears only when the row is shown and saving is allowed.
    show_if(save, second_row_shown && save_allowed_);
}

void FilePanel::show_more(bool shown) {
    second_row_shown = shown;
    apply_second_row();
}

void FilePanel::relayout() {
    // Visibility is brought up to date before packing, so the widgets shown match the entries
    // packed.
    apply_second_row();
    pack_column_grid(column_order_, column_count(), x(), y(), h());
}

bool FilePanel::preferred_size(int* w, int* h) {
    apply_second_row();
    int pw = 0, ph = 0;
    // When measuring fails, false is returned and `w` and `h` are left untouched.
    if (!measure_column_grid(column_order_, column_count(), pw, ph)) return false;
    *w = pw;
    *h = ph;
    return true;
}
