// What a panel of the main window is built with: the styles, the settings, the language table
// and the narrow command interfaces through which panels reach the controller (null while
// nobody serves them; a panel then does nothing on its buttons). GUI thread only.
#pragma once

class LangTable;
class Prefs;
class Skin;

struct PanelContext {
    Skin* skin = nullptr;             // may be null: nothing is styled
    Prefs* prefs = nullptr;           // never null for a built tree
    const LangTable* lang = nullptr;  // null: the English texts
};
