#pragma once
// Items written to one stream as a line of their own (no method-name line, unlike a report),
// kept together even when another thread writes to the streams at the same time. The stream is
// one of the message streams or a standard one (std::cout).

#include <type_traits>

#include "foundation/streams.h"

template <class Stream, class... Items>
void WriteStreamLine(Stream& stream, const Items&... items) {
  StreamLockC lock(StreamMutex());
  // A report held for the repeat count comes out before a plain line written after it.
  if constexpr (!std::is_base_of_v<MessageStreamC, Stream>) EndReport();
  (stream << ... << items);
  stream << LineEnd;
}

template <class... Items>
void WriteErrorLine(const Items&... items) {
  WriteStreamLine(gErrorStream, items...);
}

// A line of a Lua error, or one a script prints: written at once, never counted as a repeat.
template <class... Items>
void WriteUncountedErrorLine(const Items&... items) {
  const UncountedLinesC uncounted;
  WriteStreamLine(gErrorStream, items...);
}
