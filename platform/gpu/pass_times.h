#pragma once
// GPU time of each named pass of a frame, from timer queries, for finding where a frame goes.
// On only with VORPANE_PASS_TIMES set (to the number of frames between reports, 300 when not a
// number): then each report on stderr gives every pass's mean milliseconds since the last one.
// Off, a pass costs one test of a flag. Main thread, with the GL context current.

namespace gpu {

bool PassTimesEnabled();
// Passes do not nest: one timer query runs at a time.
void BeginPassTime(const char* name);
void EndPassTime();
// Collects the frame's queries (waiting for the driver) and reports when a period is over.
void EndFrameTimes();

// Times the enclosing scope as one pass.
class ScopedPassTime {
 public:
  explicit ScopedPassTime(const char* name) : on_(PassTimesEnabled()) {
    if (on_) BeginPassTime(name);
  }
  ~ScopedPassTime() {
    if (on_) EndPassTime();
  }
  ScopedPassTime(const ScopedPassTime&) = delete;
  ScopedPassTime& operator=(const ScopedPassTime&) = delete;

 private:
  bool on_;
};

}  // namespace gpu
