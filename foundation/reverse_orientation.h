#pragma once
// Turns the crossings of a segment query that ran from the head back to the tail into exits
// measured from the tail: used with std::for_each over the crossing records, whose `entry` flag
// and `distance` along the segment it rewrites.

#include "foundation/streams.h"

class ReverseOrientationFO {
 public:
  explicit ReverseOrientationFO(float length) : length(length) {}

  template <class Record>
  void operator()(Record& record) const {
    record.entry = false;
    record.distance = length - record.distance;
    // A crossing beyond the segment's end shows the query and the length disagree; the record
    // is kept so the caller still sees every crossing.
    if (record.distance < 0.0f)
      ReportError(VP_METHOD("ReverseOrientationFO::operator ()"), " distance was negative!");
  }

  float length;
};
