/*
 * A plain global counter with no locking, so every caller must stay on one thread.
 */
#include "foundation/frame_counter.h"

namespace {
unsigned gFrameCounter = 0;
}

void ResetFrameCounter() { gFrameCounter = 0; }
unsigned GetFrameCounter() { return gFrameCounter; }
void AddToFrameCounter(unsigned draws) { gFrameCounter += draws; }
