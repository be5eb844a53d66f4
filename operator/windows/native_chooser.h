// The toolkit's native file choosers for the controller. GUI thread only.
#pragma once

#include "operator/control/chooser_part.h"

class LangTable;

class NativeChooser : public ChooserPart {
public:
    explicit NativeChooser(const LangTable* lang) : lang_(lang) {}
    bool choose_palette_file(bool save, const std::string& start_dir, std::string& path) override;

private:
    const LangTable* lang_;
};
