// What the timing recorder needs of the controller: the current document, the question
// window, the language table and the save chooser. GUI thread only.
#pragma once

#include <string>

class SubtitleDoc;

class RecorderHost {
public:
    virtual ~RecorderHost() = default;
    // The current document, or null.
    virtual const SubtitleDoc* document() const = 0;
    // The one modal question: the pressed button's result number (texts as given).
    virtual int ask(const char* title, const char* message, const char* spec) = 0;
    virtual const char* translate(const char* english) const = 0;
    // The save chooser, pre-set with the suggested name: false when the operator cancels.
    virtual bool choose_save_path(const std::string& suggested, std::string& path) = 0;
};
