/*
 * Builds the command tables the panels call, where each entry is a lambda that forwards to one
 * Heart method. The lambdas capture a pointer to the Heart, so the Heart must outlive every table
 * copied into a PanelContext. bind_row_commands fills six of a context's tables in one call.
 */
#include "operator/windows/heart_commands.h"

#include "operator/control/heart.h"

FileCommands file_commands(Heart& h) {
    Heart* p = &h;
    FileCommands c;
    c.open = [p] { p->clicked_open(); };
    c.save = [p] { p->save_subtitles(); };
    c.quit = [p] { p->ask_quit(); };
    // The menu commands use FLIP, which opens a closed panel and closes an open one, while the
    // panels' own close commands use HIDE.
    c.text_settings = [p] { p->toggle_font_panel(Toggle::FLIP); };
    c.options = [p] { p->toggle_options_panel(Toggle::FLIP); };
    c.net = [p] { p->toggle_net_panel(Toggle::FLIP); };
    c.projector = [p] { p->toggle_billboard_panel(Toggle::FLIP); };
    c.recorder = [p] { p->toggle_recorder_panel(Toggle::FLIP); };
    c.relayout_dash = [p] { p->relayout_dash(true); };
    return c;
}

SearchCommands search_commands(Heart& h) {
    Heart* p = &h;
    SearchCommands c;
    c.search = [p](const char* needle, bool forward) { p->search(needle, forward); };
    c.show_text = [p](const char* text) { p->show_subtitle(-1, text, true); };
    // go_to hands set_cursor's result back to its caller.
    c.go_to = [p](int index) { return p->set_cursor(index, true); };
    return c;
}

EditCommands edit_commands(Heart& h) {
    Heart* p = &h;
    EditCommands c;
    c.use = [p] { p->clicked_edit_use(); };
    // Without an edited subtitle, "Use" only closes the editor: that is the cancel.
    c.cancel = [p] {
        p->edit_index = -1;
        p->clicked_edit_use();
    };
    return c;
}

CandyCommands candy_commands(Heart& h) {
    Heart* p = &h;
    CandyCommands c;
    c.reset = [p] { p->reset_candy_colors(); };
    // Load and save share one method, told apart by its flag: true saves.
    c.load = [p] { p->load_or_save_candy_colors(false); };
    c.save = [p] { p->load_or_save_candy_colors(true); };
    c.close = [p] { p->toggle_candy_panel(Toggle::HIDE); };
    // The slot number and colour are dropped; the Heart only hears that a colour changed.
    c.color_changed = [p](int, Fl_Color) { p->candy_colors_changed(); };
    return c;
}

FontCommands font_commands(Heart& h) {
    Heart* p = &h;
    FontCommands c;
    c.test = [p] { p->show_splash(); };
    c.close = [p] { p->toggle_font_panel(Toggle::HIDE); };
    c.relayout_dash = [p] { p->relayout_dash(true); };
    c.title_color = [p](Fl_Color color) { p->set_title_font_color(color); };
    c.title_changed = [p] { p->refresh_title(); };
    c.billboard_changed = [p] { p->refresh_billboard_title(); };
    return c;
}

OptionsCommands options_commands(Heart& h) {
    Heart* p = &h;
    OptionsCommands c;
    c.fullscreen = [p](bool on) { p->set_fullscreen(on); };
    c.close = [p] { p->toggle_options_panel(Toggle::HIDE); };
    c.set_language = [p](int language) { p->set_language(language); };
    return c;
}

// Overwrites whatever these six tables held in ctx; other members of ctx are left alone.
void bind_row_commands(PanelContext& ctx, Heart& h) {
    ctx.file = file_commands(h);
    ctx.search = search_commands(h);
    ctx.edit = edit_commands(h);
    ctx.candy = candy_commands(h);
    ctx.font = font_commands(h);
    ctx.options = options_commands(h);
}
