// The toolkit's screens behind the Screens interface: the platform layer of the screens.
#pragma once

#include "operator/settings/screens.h"

// The toolkit's screens. Only for use once a display is open (see display_can_open).
class ToolkitScreens : public Screens {
public:
    int count() override;
    ScreenRect work_area(int n) override;
    int under_mouse() override;
};

// True when an X display can be opened; then the toolkit's display is opened too. Asked once,
// the answer is kept. Never ends the program (the toolkit itself would, with no display).
bool display_can_open();
