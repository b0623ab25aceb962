#pragma once
// A stable, well-spread colour per integer, for telling debug shapes and ids apart at a glance.

#include <array>

// Three components in [0, 1], scaled so the strongest is exactly 1 (all 0 when the hash's low
// three bytes are 0).
std::array<double, 3> HashIntegerToColor(unsigned int value);
