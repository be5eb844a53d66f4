// The toolkit's native file choosers for the controller. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "operator/control/chooser_part.h"

class LangTable;
class Prefs;

// How the subtitle chooser is set up: its type (the toolkit's chooser types), title, filter
// choices, options and preset file name, all texts translated.
struct SubtitleChooserSetup {
    int type;
    std::string title;
    std::string filter;
    int options;
    std::string preset;  // empty: none
};

// Save mode: a save-file chooser that confirms overwriting, preset with the first name when it
// is not empty. Load mode: several files up to max_files, or one when max_files <= 1.
SubtitleChooserSetup subtitle_chooser_setup(bool save, int max_files,
                                            const std::vector<std::string>& names,
                                            const LangTable* lang);

class NativeChooser : public ChooserPart {
public:
    // prefs: where "load-path" is read (null: no start directory).
    explicit NativeChooser(const LangTable* lang, const Prefs* prefs = nullptr)
        : lang_(lang), prefs_(prefs) {}
    std::vector<std::string> choose_subtitle_files(int max_files) override;
    bool choose_save_path(const std::string& suggested, std::string& path) override;
    bool choose_palette_file(bool save, const std::string& start_dir, std::string& path) override;

private:
    const LangTable* lang_;
    const Prefs* prefs_;
    // The chosen files in the dialog's order; empty when cancelled or failed.
    std::vector<std::string> run(const SubtitleChooserSetup& setup);
};
