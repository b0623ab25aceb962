#pragma once
// The world's cell-less grid: one for the whole process, shared by every area's scripts. It
// starts over (-400, -160) .. (400, 160) with 1600 by 640 cells of 0.5 by 0.5 world units.

#include "foundation/grid.h"

DatalessGridC& WorldGrid();

// Puts the grid back to its start-up extent and resolution.
void ResetWorldGrid();
