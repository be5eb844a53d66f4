/*
 * Opens the toolkit's native file choosers for subtitles and palettes. subtitle_chooser_setup
 * picks the type, title, filter and options from the mode. run applies such a setup to a chooser,
 * starts it in the stored load path and gathers the chosen names. The two subtitle methods wrap
 * these two calls, while the palette chooser is set up on its own.
 */
#include "operator/windows/native_chooser.h"

#include <FL/Fl_Native_File_Chooser.H>

#include "model/string_helpers.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"

SubtitleChooserSetup subtitle_chooser_setup(bool save, int max_files,
                                            const std::vector<std::string>& names,
                                            const LangTable* lang) {
    SubtitleChooserSetup s;
    // Load modes keep no options; only the save mode asks for confirming an overwrite.
    s.options = 0;
    if (save) {
        s.type = Fl_Native_File_Chooser::BROWSE_SAVE_FILE;
        s.title = tr(lang, "Choose a name for the subtitles");
        s.options = Fl_Native_File_Chooser::SAVEAS_CONFIRM;
        // Only the first name is used as the preset, and only when it is not empty.
        if (!names.empty() && !names.front().empty()) s.preset = names.front();
    } else if (max_files > 1) {
        s.type = Fl_Native_File_Chooser::BROWSE_MULTI_FILE;
        // The translated format gets the count filled in, e.g. max_files 5 gives a title asking
        // for at most 5 files.
        string_appendf(s.title, tr(lang, "Choose at most %d subtitle files to load."), max_files);
    } else {
        s.type = Fl_Native_File_Chooser::BROWSE_FILE;
        s.title = tr(lang, "Choose subtitles to load");
    }
    // Each choice is a label and a pattern separated by a tab, and the choices are separated by
    // newlines; the whole filter text is translated at once.
    s.filter = tr(lang,
                  "Plain or Timed Subtitles\t*.{txt,srt}\nPlain Subtitles\t*.txt\nTimed "
                  "Subtitles\t*.srt\nAll files\t*");
    return s;
}

std::vector<std::string> NativeChooser::run(const SubtitleChooserSetup& setup) {
    Fl_Native_File_Chooser chooser;
    chooser.type(setup.type);
    chooser.title(setup.title.c_str());
    chooser.filter(setup.filter.c_str());
    chooser.options(setup.options);
    if (prefs_) chooser.directory(prefs_->load_path.c_str());
    if (!setup.preset.empty()) chooser.preset_file(setup.preset.c_str());
    std::vector<std::string> chosen;
    if (chooser.show() != 0) return chosen;  // cancelled (1) or failed (-1)
    for (int i = 0; i < chooser.count(); ++i) {
        const char* name = chooser.filename(i);
        // Null or empty names are skipped, so the result may hold fewer names than the chooser's
        // count.
        if (name && *name) chosen.emplace_back(name);
    }
    return chosen;
}

std::vector<std::string> NativeChooser::choose_subtitle_files(int max_files) {
    return run(subtitle_chooser_setup(false, max_files, {}, lang_));
}

bool NativeChooser::choose_save_path(const std::string& suggested, std::string& path) {
    const std::vector<std::string> chosen =
        run(subtitle_chooser_setup(true, 1, {suggested}, lang_));
    if (chosen.empty()) return false;
    // A save chooser yields one name; the last one is taken.
    path = chosen.back();
    return true;
}

bool NativeChooser::choose_palette_file(bool save, const std::string& start_dir,
                                        std::string& path) {
    Fl_Native_File_Chooser chooser;
    chooser.type(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                      : Fl_Native_File_Chooser::BROWSE_FILE);
    if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    const char* filter = "Lumora Color Config\t*.vxp\nAll files\t*";
    chooser.filter(tr(lang_, filter));
    // The palette chooser starts in the given directory, not in the stored load path.
    chooser.directory(start_dir.c_str());
    // The preset name is set in both save and load mode.
    chooser.preset_file("palette.vxp");
    if (chooser.show() != 0) return false;  // cancelled (1) or failed (-1)
    const char* chosen = chooser.filename();
    if (!chosen || !*chosen) return false;
    path = chosen;
    return true;
}
