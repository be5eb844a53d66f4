// What the controller asks of the billboard window's title. The do-nothing default stands for
// "no billboard window". GUI thread only.
#pragma once

#include "model/paint.h"

class BillboardPart {
public:
    virtual ~BillboardPart() = default;
    // Whether a billboard window exists.
    virtual bool exists() const { return false; }
    virtual void set_text(const char* /*text*/, const PaintList* /*runs*/) {}
};
