#pragma once
// Items written to one stream as a line of their own (no method-name line, unlike a report),
// kept together even when another thread writes to the streams at the same time. The stream is
// one of the message streams or a standard one (std::cout).

#include "foundation/streams.h"

template <class Stream, class... Items>
void WriteStreamLine(Stream& stream, const Items&... items) {
  StreamLockC lock(StreamMutex());
  (stream << ... << items);
  stream << LineEnd;
}

template <class... Items>
void WriteErrorLine(const Items&... items) {
  WriteStreamLine(gErrorStream, items...);
}
