/*
 * Maps the permission bits and the list's timing flags to which control groups show.
 */
#include "operator/control/controls_plan.h"

#include "model/sub_list.h"

ControlsPlan plan_controls(unsigned bits, unsigned list_flags) {
    const bool drive = (bits & 0x1) != 0;
    const bool timed = (list_flags & LIST_TIMED) != 0;
    const bool all_timed = (list_flags & LIST_ALL_TIMED) != 0;
    ControlsPlan plan;
    plan.open_save = (bits & 0x8) != 0;
    plan.spaces = drive;
    // A fully timed list hides clicking. With bits 15 and both timing flags, click is false, play
    // is true and search stays on.
    plan.click = drive && !(timed && all_timed);
    plan.play = drive && timed;
    plan.search = plan.click || plan.play;
    return plan;
}
