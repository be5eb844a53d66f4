// The file choosers the controller opens. The default chooses nothing (as if cancelled).
// GUI thread only.
#pragma once

#include <string>
#include <vector>

class ChooserPart {
public:
    virtual ~ChooserPart() = default;
    // Up to max_files subtitle files; none when cancelled.
    virtual std::vector<std::string> choose_subtitle_files(int /*max_files*/) { return {}; }
    // A path to save the subtitles under, pre-set with the suggested name; false when
    // cancelled.
    virtual bool choose_save_path(const std::string& /*suggested*/, std::string& /*path*/) {
        return false;
    }
    // A colour-palette file to load (save false) or save, starting in start_dir.
    virtual bool choose_palette_file(bool /*save*/, const std::string& /*start_dir*/,
                                     std::string& /*path*/) {
        return false;
    }
};
