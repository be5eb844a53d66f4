// How the subtitle chooser is set up for opening and saving, in English and in Czech.
#include "operator/windows/native_chooser.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <gtest/gtest.h>

#include "operator/settings/lang_table.h"

namespace {

// Tab separates a choice's name from its pattern and a newline ends each choice; the same filter
// is expected for opening and saving alike.
const char kFilter[] =
    "Plain or Timed Subtitles\t*.{txt,srt}\nPlain Subtitles\t*.txt\nTimed Subtitles\t*.srt\nAll "
    "files\t*";

TEST(SubtitleChooser, TitlesFiltersAndTypes) {
    // Each case gives the inputs (save, max, names) and the expected type, title, options and
    // preset.
    const struct {
        bool save;
        int max;
        std::vector<std::string> names;
        int type;
        const char* title;
        int options;
        const char* preset;
    } cases[] = {
        {false,
         4,
         {},
         Fl_Native_File_Chooser::BROWSE_MULTI_FILE,
         "Choose at most 4 subtitle files to load.",
         0,
         ""},
        {false, 1, {}, Fl_Native_File_Chooser::BROWSE_FILE, "Choose subtitles to load", 0, ""},
        {false, 0, {}, Fl_Native_File_Chooser::BROWSE_FILE, "Choose subtitles to load", 0, ""},
        {true,
         1,
         {"show_v2.txt"},
         Fl_Native_File_Chooser::BROWSE_SAVE_FILE,
         "Choose a name for the subtitles",
         Fl_Native_File_Chooser::SAVEAS_CONFIRM,
         "show_v2.txt"},
        {true,
         1,
         {""},
         Fl_Native_File_Chooser::BROWSE_SAVE_FILE,
         "Choose a name for the subtitles",
         Fl_Native_File_Chooser::SAVEAS_CONFIRM,
         ""},
    };
    // A max of 4 asks for several files and puts the count in the title, while 1 and 0 both give a
    // single-file chooser; saving asks to confirm overwriting and presets the first name, even
    // when it is empty.
    for (const auto& c : cases) {
        // With no language table, the English text is expected.
        const SubtitleChooserSetup s = subtitle_chooser_setup(c.save, c.max, c.names, nullptr);
        EXPECT_EQ(s.type, c.type) << c.title;
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.filter, kFilter);
        EXPECT_EQ(s.options, c.options) << c.title;
        EXPECT_EQ(s.preset, c.preset) << c.title;
    }
    LangTable lang;
    lang.set_current(1);
    // With a current language set, the title differs from the English one yet keeps the count, and
    // the filter is the translated English filter.
    const SubtitleChooserSetup cz = subtitle_chooser_setup(false, 4, {}, &lang);
    EXPECT_NE(cz.title, "Choose at most 4 subtitle files to load.");
    EXPECT_NE(cz.title.find('4'), std::string::npos);
    EXPECT_EQ(cz.filter, lang.translate(kFilter));
}

}  // namespace
