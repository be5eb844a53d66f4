// A subtitle list row that shows the subtitle's number, its start and duration in a timed
// list, a star when it is marked, and its display text with its colours and styles. Label
// font, size and colour come from the list-row style. GUI thread only.
#pragma once

#include <string>

#include "operator/panels/sub_list_button.h"

class SubListNumberedButton : public SubListButton {
public:
    std::string number;  // index + 1 in decimal

    SubListNumberedButton(SubListPanel* owner, const Subtitle* subtitle, int index);

    void set_index(int n);
    // The text's size in the list font (an empty text counts as one line), plus the number
    // and star columns; without an owner the text's size alone.
    bool preferred_size(int& w, int& h) override;

protected:
    void draw() override;

private:
    // Selects the label font and measures the display text: its width and height.
    void measure_text(int& w, int& h);
    // The same, for the height alone.
    int text_height();
};
