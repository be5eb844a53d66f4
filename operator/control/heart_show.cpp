// What the title display shows and where the cursor stands.
#include <string>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "operator/control/heart.h"
#include "operator/settings/prefs.h"

int Heart::count() const {
    return doc->subs->count();
}

void Heart::blank(bool send) {
    show_subtitle(-2, "", send);
}

bool Heart::show_subtitle(int index, const char* text, bool send) {
    if (shown >= -1) last_shown = shown;
    if (index >= 0 && index < count()) {
        Subtitle* s = doc->subs->at(index);
        const bool comment = s->is_comment();
        const char* shown_text = comment ? nullptr : s->display_text().c_str();
        // The shown text's parts keep runs of their own.
        const PaintList shown_runs = comment ? PaintList() : s->paints().to_list();
        const PaintList* runs = comment ? nullptr : &shown_runs;
        title_->set_text(shown_text, runs);
        set_billboard_text(shown_text, runs);
        recorder_->record_show(*s, index);
        shown = index;
        list_->show_mark_indicator(s->is_marked());
        // A comment line goes out all the same: the other venues decide for themselves.
        if (send) network_->send_subtitle(s->display_text().c_str(), shown);
        return true;
    }
    if (!text) text = "";
    if (index != -1) {
        recorder_->record_hide();
        text = "";
        index = -2;
    }
    title_->set_text(text, nullptr);
    set_billboard_text(text, nullptr);
    list_->show_mark_indicator(false);
    shown = index;
    if (send) network_->send_subtitle(text, shown);
    return false;
}

int Heart::show_next() {
    if (cursor < 0) {
        blank(true);
        return -1;
    }
    if (prefs->with_spaces && blank_pending) {
        blank(true);
        blank_pending = false;
        return cursor;
    }
    if (show_subtitle(cursor, "", true)) {
        const bool comment = doc->subs->at(cursor)->is_comment();
        ++cursor;
        blank_pending = !comment;
        set_list_cursor(cursor);
        seek_players(cursor);
    }
    return cursor;
}

void Heart::toggle_hide() {
    if (shown >= -1) {
        blank(true);
        blank_pending = false;
    } else if (last_shown >= 0) {
        show_subtitle(last_shown, "", true);
        blank_pending = true;
    }
}

int Heart::move_cursor(int step) {
    if (step > 1) step = 5;
    if (step < -1) step = -5;
    int n = cursor + step;
    if (n < 0)
        n = 0;
    else if (n >= count())
        n = count() - 1;
    // An empty document leaves n at -1 here; the cursor then stands at the count (0).
    if (n < 0) n = 0;
    set_cursor(n, true);
    seek_players(n);
    return n;
}

bool Heart::set_cursor(int index, bool hide) {
    if (index < 0 || index > count()) return false;
    cursor = index;
    blank_pending = false;
    set_list_cursor(index);
    if (hide) {
        blank(false);
        blank_pending = false;
    }
    return true;
}

bool Heart::show_and_advance(int index, bool send) {
    if (index == -2) {
        blank_pending = false;
        return show_subtitle(-2, "", send);
    }
    if (index < 0) return false;
    if (!show_subtitle(index, "", send)) return false;
    set_cursor(index + 1, false);
    blank_pending = prefs->with_spaces != 0;
    return true;
}

void Heart::show_at(int index, const char* text) {
    if (index >= 0) {
        if (index < count())
            set_cursor(index + 1, true);
        else
            index = -1;
    }
    show_subtitle(index, text, false);
    blank_pending = prefs->with_spaces != 0;
}

void Heart::set_list_cursor(int index) {
    if (index > count()) return;
    list_->set_first(index);
}

void Heart::seek_players(int index) {
    Subtitle* s = doc->subs->at(index);
    if (!s) return;
    player_->seek(*s);
    recorder_->seek(index > 0 ? doc->subs->at(index - 1) : nullptr, *s);
}

int Heart::toggle_mark_displayed() {
    int target = -1;
    if (shown >= 0) {
        if (shown < count()) target = shown;
    } else if (last_shown >= 0 && cursor == last_shown + 1) {
        target = last_shown;
    }
    Subtitle* s = target >= 0 ? doc->subs->at(target) : nullptr;
    if (!s) return -1;
    const int mark = s->toggle_mark();
    list_->show_mark_indicator(mark == 1);
    return mark;
}

int Heart::toggle_mark(int index) {
    Subtitle* s = doc->subs->at(index);
    if (!s) return -1;
    const int mark = s->toggle_mark();
    list_->relayout();
    return mark;
}

void Heart::search(const char* needle, bool forward) {
    if (cursor < 0 || !needle) return;
    const std::string n(needle);
    const int found = n == "(*)" ? doc->subs->find_marked(cursor, forward)
                                 : doc->subs->find_text(n, cursor, forward);
    if (found < 0) return;
    set_list_cursor(found);
    cursor = found;
}

void Heart::show_splash() {
    show_subtitle(-1, splash_text.c_str(), false);
}

void Heart::set_billboard_text(const char* text, const PaintList* runs) {
    if (billboard_->exists()) billboard_->set_text(text, runs);
    if (runs)
        billboard_runs = *runs;
    else
        billboard_runs.clear();
    billboard_text = text ? text : "";
}

void Heart::on_document_changed() {
    // No subtitles, no first row: the list view then hides its scrollbar.
    const int first = count() > 0 ? 0 : -1;
    if (!rebuild) {
        edit_index = -1;
        // What was shown before belongs to the old document: hiding and showing again must
        // not bring up (or send) a subtitle of the new one that nobody showed.
        last_shown = -2;
        if (count() > 0) {
            cursor = 0;
            blank_pending = false;
        } else {
            cursor = -1;
        }
        shown = -2;
        list_->set_document(first);
        title_->set_text(nullptr, nullptr);
        set_cursor(cursor, true);
    } else {
        list_->set_document(first);
        // Only the windows were built again: the audience goes on seeing what it saw (the
        // billboard reopens with the same text), so the next hide key hides it.
        title_->set_text(billboard_text.c_str(),
                         billboard_runs.empty() ? nullptr : &billboard_runs);
        const Subtitle* s = shown >= 0 ? doc->subs->at(shown) : nullptr;
        list_->show_mark_indicator(s && s->is_marked());
        if (cursor >= 0) set_list_cursor(cursor);
    }
    update_controls(true);
}
