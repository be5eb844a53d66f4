/*
 * Derives the control panels' size unit from the skin's green-button label size; a missing skin,
 * style book, non-button style or non-positive size gives 16.
 */
#include "operator/panels/panel_unit.h"

#include "widgets/skin.h"
#include "widgets/widget_style.h"

int panel_unit(const Skin* skin) {
    const WidgetStyle* s = skin && skin->book ? skin->book->style(STYLE_GREEN_BUTTON) : nullptr;
    const ButtonStyle* b = dynamic_cast<const ButtonStyle*>(s);
    return b && b->label_size > 0 ? b->label_size : 16;
}
