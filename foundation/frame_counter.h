#pragma once
// The count of draw calls in the current frame: every successful draw adds 1, the instanced
// sprite passes add their number of draw calls. Main thread only.

void ResetFrameCounter();
unsigned GetFrameCounter();
void AddToFrameCounter(unsigned draws = 1);
