// The size unit of the control panels: the label size of the skin's green button (style id 1).
#pragma once

class Skin;

// 16 without a skin or without that style.
int panel_unit(const Skin* skin);
