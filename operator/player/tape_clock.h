// Where a tape reads the wall-clock time. The program uses the UTC clock; tests set the time.
#pragma once

#include "model/ms_time.h"

class TapeClock {
public:
    virtual ~TapeClock() = default;
    // The current wall-clock time in whole milliseconds.
    virtual NetTime now() const = 0;
};

class UtcTapeClock : public TapeClock {
public:
    NetTime now() const override { return utc_now(); }
};
