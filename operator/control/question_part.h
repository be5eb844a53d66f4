// The one modal question of the controller. The default answers nothing (-1), which every
// caller takes as "do nothing". GUI thread only.
#pragma once

class QuestionPart {
public:
    virtual ~QuestionPart() = default;
    // The pressed button's result number (see the question window's button list), -1 when
    // none was pressed. The texts are shown as given.
    virtual int ask(const char* /*title*/, const char* /*message*/, const char* /*spec*/) {
        return -1;
    }
};
