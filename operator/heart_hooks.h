// The controller's outlets to the parts of the program that are joined to it later: the title
// display, the billboard window, the subtitle list view, the recorder, the timed player, the
// network controller and the panel enabling. Each operation does nothing (or answers the
// neutral value) by default, so the controller runs whether or not a part is attached; a part
// that is built overrides what it serves. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "model/paint.h"

struct Subtitle;
class SubtitleDoc;

class HeartHooks {
public:
    virtual ~HeartHooks() = default;

    // Title display of the main window: text null shows an empty title, runs null none.
    virtual void title_set_text(const char* /*text*/, const PaintList* /*runs*/) {}
    // Whether a billboard window exists, and its title panel.
    virtual bool has_billboard() const { return false; }
    virtual void billboard_set_text(const char* /*text*/, const PaintList* /*runs*/) {}

    // Subtitle list view.
    virtual void list_show_mark_indicator(bool /*on*/) {}
    // First index, then its buttons laid out, scrollbar updated and a redraw.
    virtual void list_set_first(int /*index*/) {}
    virtual void list_relayout() {}
    // The document's list was replaced (first index 0, or -1 without subtitles).
    virtual void list_set_document(int /*first*/) {}

    // Timing recorder.
    virtual void record_show(const Subtitle& /*sub*/, int /*index*/) {}
    virtual void record_hide() {}
    // Moves the idle recorder to the subtitle after prev (prev null for the first).
    virtual void recorder_seek(const Subtitle* /*prev*/, const Subtitle& /*sub*/) {}

    // Timed player.
    virtual void player_seek(const Subtitle& /*sub*/) {}
    virtual bool player_exists() const { return false; }
    virtual bool player_playing() const { return false; }
    virtual bool player_has_resume_time() const { return false; }
    virtual void player_toggle_play() {}

    // Network controller: the shown subtitle's display text and index (-1 free text, -2 blank).
    virtual void net_send_subtitle(const char* /*text*/, int /*index*/) {}

    // The recorder's reset question before another document is opened: false cancels.
    virtual bool recorder_clicked_reset() { return true; }
    // Network controller: offers the current document to the server.
    virtual void net_upload_subtitles(const SubtitleDoc& /*doc*/) {}

    // File panel's choosers: up to max_files paths (none when cancelled); a save path (false
    // when cancelled), pre-set with the suggested name.
    virtual std::vector<std::string> choose_subtitle_files(int /*max_files*/) { return {}; }
    virtual bool choose_save_path(const std::string& /*suggested*/, std::string& /*path*/) {
        return false;
    }

    // Edit panel and the dash that swaps it for the search panel.
    virtual void edit_set_text(const char* /*text*/) {}
    virtual std::string edit_text() const { return std::string(); }
    virtual void dash_set_edit_mode(bool /*on*/) {}

    // The list view reloads its colour table; the list and the title display are redrawn.
    virtual void candy_colors_changed() {}

    // Panels.
    enum Panel { CANDY_PANEL, FONT_PANEL, OPTIONS_PANEL, RECORDER_PANEL, BILLBOARD_PANEL };
    virtual bool panel_visible(Panel /*panel*/) const { return false; }
    virtual void panel_set_visible(Panel /*panel*/, bool /*on*/) {}
    // The main panel laid out again and redrawn.
    virtual void main_relayout() {}
    virtual bool click_panel_visible() const { return false; }
    virtual bool player_panel_visible() const { return false; }
    virtual void update_controls(bool /*redraw*/) {}
};
