// What the controller asks of the edit panel. GUI thread only.
#pragma once

#include <string>

class EditPart {
public:
    virtual ~EditPart() = default;
    // The text being edited (null clears it).
    virtual void set_text(const char* /*text*/) {}
    virtual std::string text() const { return std::string(); }
};
