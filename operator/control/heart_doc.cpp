// Documents, editing and the candy palette of the controller.
#include <FL/filename.H>

#include <string>
#include <vector>

#include "model/debug_log.h"
#include "model/error_code.h"
#include "model/multi_format.h"
#include "model/palette_file.h"
#include "model/parse_error.h"
#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/control/heart.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"

namespace {

constexpr int MAX_OPEN_FILES = 4;

}  // namespace

int Heart::ask(const char* title, const char* message, const char* spec) {
    return question_->ask(title, message, spec);
}

// The dot counts only when it falls after the last separator. "dir/a.b/file" gives dot npos and
// name 8; "dir/" gives name npos. A path with no separator also gives name npos, though the whole
// path is a file name.
void find_extension(std::string::size_type& dot, std::string::size_type& name,
                    const std::string& path) {
    dot = path.rfind('.');
    const std::string::size_type sep = path.find_last_of("\\/");
    if (dot != std::string::npos && sep != std::string::npos && dot < sep) dot = std::string::npos;
    if (sep == std::string::npos)
        name = std::string::npos;
    else if (sep + 1 == path.size())
        name = std::string::npos;
    else
        name = sep + 1;
}

void delete_documents(std::vector<SubtitleDoc*>& docs) {
    for (SubtitleDoc* d : docs) delete d;
    docs.clear();
}

// A directory is kept whole. Otherwise the path is cut just before the file name and keeps its
// trailing separator, so "/home/x/a.srt" stores "/home/x/".
void Heart::set_load_path(const char* path) {
    if (!path) return;
    if (fl_filename_isdir(path)) {
        prefs->load_path = path;
        return;
    }
    const char* name = fl_filename_name(path);
    prefs->load_path.assign(path, static_cast<std::size_t>(name - path));
}

// The old document is deleted first, so next must not be the current doc. The fallback keeps doc
// non-null.
void Heart::replace_document(SubtitleDoc* next) {
    delete doc;
    doc = next ? next : new SubtitleDoc();
}

void Heart::clicked_open() {
    // When the recorder refuses its reset, nothing is opened.
    if (!recorder_->clicked_reset()) return;
    if (doc->has_unsaved_changes()) {
        const int answer =
            ask(lang->translate("Attention!"),
                lang->translate("There are unsaved changes in the subtitles!"),
                lang->translate("#0 #c0xff000000 Lose changes|#1 #c0x0000ff00 Save subtitles"));
        // Any answer but 0, including -1 for no answer, saves instead of opening; the operator
        // must choose Open again.
        if (answer != 0) {
            save_subtitles();
            return;
        }
    }
    const std::vector<std::string> paths = chooser_->choose_subtitle_files(MAX_OPEN_FILES);
    if (!paths.empty()) set_load_path(paths.front().c_str());
    open_files(paths);
    // This runs even when nothing was chosen, so the current document is uploaded again.
    network_->upload_subtitles(*doc);
}

// Each file is parsed by its own extension. When every file fails, only a message is shown. When
// some fail, answer 0 cancels and anything else goes on with the rest. One loaded file becomes the
// document as it is; several are merged into a new list and their documents are deleted. The
// result is named after the first path, even when that file failed. The show state is then reset,
// and a blank is sent to the network.
void Heart::open_files(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<SubtitleDoc*> loaded;
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ParseOptions options;
        options.format = SubtitleFormats::FormatFromExtension(paths[i].c_str());
        options.candy_mode = SubtitleFormats::CandyParseFromPrefs(prefs->use_candy_colors);
        SubtitleDoc* d = new SubtitleDoc();
        if (d->load_file(paths[i].c_str(), options) < 0) {
            delete d;
            failed.push_back(i);
            continue;
        }
        d->set_versioned_name(paths[i].c_str());
        loaded.push_back(d);
    }
    if (loaded.empty()) {
        ask(lang->translate("Oops!"), lang->translate("No files could be opened."),
            lang->translate("Uh huh."));
        return;
    }
    if (!failed.empty()) {
        std::string message = lang->translate("These files could not be loaded:");
        for (std::size_t i : failed) {
            message += "\n";
            message += paths[i];
        }
        const int answer =
            ask(lang->translate("Problem!"), message.c_str(),
                lang->translate("#0 #c0xff000000 Cancel|#1 #c0x0000ff00 Continue anyway"));
        if (answer == 0) {
            delete_documents(loaded);
            return;
        }
    }
    SubtitleDoc* result = nullptr;
    if (loaded.size() == 1) {
        result = loaded.front();
        // The vector no longer holds the result, so no later delete_documents can free it.
        loaded.clear();
    } else {
        SubList* merged = nullptr;
        const ErrorCode code = merge_documents(&merged, loaded);
        delete_documents(loaded);
        if (code != 0 || !merged) {
            delete merged;
            ask(lang->translate("Oops!"), lang->translate("Failed to merge subtitles!"),
                lang->translate("Uh huh."));
            return;
        }
        result = new SubtitleDoc();
        // The fresh document's own empty list is replaced by the merged one.
        delete result->subs;
        result->subs = merged;
    }
    result->set_versioned_name(paths.front().c_str());
    replace_document(result);
    on_document_changed();
    show_subtitle(-2, "", true);
}

void Heart::save_subtitles() {
    std::string name;
    if (!chooser_->choose_save_path(doc->save_as_name, name)) return;
    // The folder is remembered before writing, so it changes even when the save fails.
    set_load_path(name.c_str());
    std::string::size_type dot, file;
    find_extension(dot, file, name);
    // With no extension after the last separator, ".txt" is added: "notes" becomes "notes.txt",
    // and so does "my.dir/notes".
    if (dot == std::string::npos) name += ".txt";
    const int result = doc->save_file(name.c_str());
    if (result < 0) {
        // The old file stays, and so do the document's name and its unsaved state.
        std::string message = lang->translate("Failed to save subtitles:");
        message += "\n";
        // save_file reports failure as a negated error code.
        message += error_code_text(static_cast<ErrorCode>(-result));
        ask(lang->translate("Problem!"), message.c_str(), lang->translate("Uh huh."));
        return;
    }
    // The writer forces the extension by the list's timing; remember the file it wrote.
    doc->apply_extension(name);
    doc->set_file_name(name.c_str());
}

void Heart::load_network_subtitles(const std::string& text, const std::string& name) {
    SubtitleDoc* d = new SubtitleDoc();
    ParseOptions options;
    options.format = SubtitleFormats::FormatFromExtension(name.c_str());
    // The name decides the format first; only when it tells nothing is the text itself examined.
    if (options.format == FORMAT_GUESS) options.format = SubtitleFormats::GuessFormat(text.c_str());
    options.candy_mode = SubtitleFormats::CandyParseFromPrefs(prefs->use_candy_colors);
    if (d->set_from_utf8(text.c_str(), name.c_str(), options) < 0) {
        // A file that cannot be read must not wipe out the show's document.
        debug_log("Heart::load_network_subtitles", 8, "Dropped received subtitles \"%s\"\n",
                  name.c_str());
        delete d;
        return;
    }
    d->save_as_name = name;
    replace_document(d);
    on_document_changed();
    // A document received from the network is blanked without sending, so it does not echo back.
    set_list_cursor(0);
    show_subtitle(-2, "", false);
}

// With no subtitle at index, edit mode stays as it was.
void Heart::edit_subtitle(int index) {
    Subtitle* s = doc->subs->at(index);
    if (!s) return;
    edit_->set_text(s->source_text().c_str());
    edit_index = index;
    dash_->set_edit_mode(true);
}

// The edited text is parsed as plain text and may give several subtitles, zero or one. Several are
// spread over the old subtitle's span: start 10000 with duration 3000 spreads them between 10000
// and 13000. Zero subtitles deletes the old one. When parsing fails, the document is unchanged,
// but the edit panel is still emptied and closed.
void Heart::clicked_edit_use() {
    Subtitle* old = edit_index >= 0 ? doc->subs->at(edit_index) : nullptr;
    if (old) {
        const std::int32_t start = old->start;
        const std::int32_t duration = old->duration;
        const std::string text = edit_->text();
        SubList edited;
        ParseOptions options;
        options.format = FORMAT_TXT;
        options.candy_mode = SubtitleFormats::CandyParseFromPrefs(prefs->use_candy_colors);
        const ErrorCode code = SubtitleFormats::Parse(text.c_str(), edited, options);
        if (code != 0) {
            debug_log("Heart::clicked_edit_use", 16384, "Cannot parse edited subtitle: %s\n",
                      error_code_text(code));
        } else {
            if (edited.count() > 0) {
                if (start != UNTIMED) {
                    // Saturate rather than wrap for a subtitle at the very end of the time line.
                    const std::int64_t end = static_cast<std::int64_t>(start) + duration;
                    const std::int32_t end32 =
                        end > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(end);
                    edited.spread_times(start, end32);
                }
                doc->subs->erase_at(edit_index);
                doc->subs->insert_from(edit_index, edited, 0, -1);
            } else {
                doc->subs->erase_at(edit_index);
            }
            recolor_subtitles(*doc->subs);
            // When the shown index now falls past the end, it is hidden; when the edited subtitle
            // was the shown one, its new text is shown and sent.
            if (shown >= count())
                show_subtitle(-2, "", false);  // it is gone: hidden here, nothing goes out
            else if (edit_index == shown)
                show_subtitle(shown, "", true);
            // The cursor stays in the document: 0..count, -1 for an empty one.
            if (count() == 0)
                cursor = -1;
            else if (cursor > count())
                cursor = count();
            list_->relayout();
        }
    }
    edit_->set_text(nullptr);
    edit_index = -1;
    dash_->set_edit_mode(false);
}

void Heart::recolor_subtitles(SubList& list) {
    ParseOptions options;
    options.format = FORMAT_GUESS;
    // The list's own candy flag decides the mode, not the settings.
    options.candy_mode = (list.flags & LIST_CANDY) ? CANDY_ALWAYS : CANDY_OFF;
    ParseErrorList errors;
    const ErrorCode code = SubtitleFormats::Morph(list, options, errors);
    if (code != 0)
        debug_log("Heart::recolor_subtitles", 8, "Failed to recolor subtitles: %s\n",
                  error_code_text(code));
}

void Heart::reset_candy_colors() {
    static const Fl_Color reset[CANDY_SLOTS] = {63, 95, 223, 255, 255, 248, 88, 0x0094A1FD};
    for (int i = 0; i < CANDY_SLOTS; ++i) prefs->candy_colors[i] = reset[i];
    candy_colors_changed();
}

void Heart::candy_colors_changed() {
    list_->colors_changed();
    title_->redraw();
}

// On save, every slot is written, then flushed and checked. On load, success needs at least one
// slot found. The inner block makes the file object end before the result is logged.
void Heart::load_or_save_candy_colors(bool save) {
    std::string path;
    if (!chooser_->choose_palette_file(save, prefs->load_path, path)) return;
    bool ok = true;
    {
        CandyColorFile file(prefs->candy_colors, path.c_str());
        if (save) {
            for (unsigned slot = 0; slot < CANDY_SLOTS; ++slot) file.save_color(slot);
            // Found out here rather than lost silently in the destructor.
            ok = file.flush_checked() == 0;
        } else {
            int found = 0;
            for (unsigned slot = 0; slot < CANDY_SLOTS; ++slot)
                found += file.load_color(slot) ? 1 : 0;
            ok = found > 0;
        }
    }
    if (!ok)
        debug_log("Heart::load_or_save_candy_colors", 8, "Failed to load or save color config!\n");
}

bool Heart::toggle_panel(DashSlot slot, Toggle mode) {
    // FLIP inverts the panel's current visibility; SHOW and HIDE set it. The new state is returned
    // so the billboard and network panels can store it.
    const bool on = mode == Toggle::FLIP ? !dash_->visible(slot) : mode == Toggle::SHOW;
    dash_->set_visible(slot, on);
    relayout_dash(true);
    return on;
}

void Heart::toggle_candy_panel(Toggle mode) {
    toggle_panel(DashSlot::CANDY, mode);
}
void Heart::toggle_font_panel(Toggle mode) {
    toggle_panel(DashSlot::FONT, mode);
}
void Heart::toggle_options_panel(Toggle mode) {
    toggle_panel(DashSlot::OPTIONS, mode);
}
void Heart::toggle_recorder_panel(Toggle mode) {
    toggle_panel(DashSlot::RECORDER, mode);
}
void Heart::toggle_billboard_panel(Toggle mode) {
    prefs->bb_panel_visible = toggle_panel(DashSlot::BILLBOARD, mode) ? 1 : 0;
}

void Heart::toggle_net_panel(Toggle mode) {
    prefs->net_panel_visible = toggle_panel(DashSlot::NET, mode) ? 1 : 0;
}

void Heart::toggle_click_panel(Toggle mode) {
    toggle_panel(DashSlot::CLICK, mode);
}

void Heart::set_click_panel_active(bool on) {
    dash_->set_active(DashSlot::CLICK, on);
}

bool Heart::choose_save_path(const std::string& suggested, std::string& path) {
    return chooser_->choose_save_path(suggested, path);
}

void Heart::update_controls(bool redraw) {
    // A document without a list counts as having no list flags.
    dash_->apply_controls(plan_controls(network_->permissions(), doc->subs ? doc->subs->flags : 0));
    relayout_dash(redraw);
}

void Heart::relayout_dash(bool redraw) {
    dash_->relayout(redraw);
}
