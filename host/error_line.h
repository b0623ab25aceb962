#pragma once
// A message written to the error stream as one line (no method-name line), kept together even
// when another thread writes to the streams at the same time.

#include "foundation/streams.h"

template <class... Items>
void WriteErrorLine(const Items&... items) {
  StreamLockC lock(StreamMutex());
  (gErrorStream << ... << items);
  gErrorStream << LineEnd;
}
