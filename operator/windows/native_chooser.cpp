#include "operator/windows/native_chooser.h"

#include <FL/Fl_Native_File_Chooser.H>

#include "operator/app/lang_table.h"

bool NativeChooser::choose_palette_file(bool save, const std::string& start_dir,
                                        std::string& path) {
    Fl_Native_File_Chooser chooser;
    chooser.type(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                      : Fl_Native_File_Chooser::BROWSE_FILE);
    if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    const char* filter = "Lumora Color Config\t*.vxp\nAll files\t*";
    chooser.filter(lang_ ? lang_->translate(filter) : filter);
    chooser.directory(start_dir.c_str());
    chooser.preset_file("palette.vxp");
    if (chooser.show() != 0) return false;  // cancelled (1) or failed (-1)
    const char* chosen = chooser.filename();
    if (!chosen || !*chosen) return false;
    path = chosen;
    return true;
}
