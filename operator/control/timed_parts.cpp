#include "operator/control/timed_parts.h"

#include "operator/panels/panel_context.h"

TimedParts::TimedParts(Heart& h) : player(h, clock, scheduler), recorder(h, clock, scheduler) {}

void TimedParts::fill(PanelContext& ctx) {
    ctx.player = &player.player();
    ctx.player_ops = &player;
    ctx.recorder = &recorder.recorder();
    ctx.close_recorder = [r = &recorder] { r->close_panel(); };
}
