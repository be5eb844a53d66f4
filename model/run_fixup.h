// Keeps a run list usable after edits removed text that held runs.
#pragma once

#include <cstddef>
#include <vector>

#include "model/paint.h"

// Makes every position lie inside [0, length] and the list non-decreasing, keeping the list
// order: a run left inside removed text moves back to where the text after the cut begins.
// Returns true when something had to change.
bool normalize_runs(std::vector<Paint>& runs, std::size_t length);

// True when every run lies inside [0, length] in non-decreasing order.
bool runs_in_order(PaintSpan runs, std::size_t length);
