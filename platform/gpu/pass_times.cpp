/*
 * Measures GPU time per named pass with GL_TIME_ELAPSED timer queries, sums it by name and prints
 * the means to stderr once each period of frames. All state lives in one static, built on first
 * use from the environment. BeginPassTime ends any open pass, then takes a query from the free
 * list or makes a new one, and records it with the index of its pass's sum. EndFrameTimes waits
 * for each running query, adds its time, returns the query to the free list and reports when the
 * period is over.
 */
#include "platform/gpu/pass_times.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace gpu {
namespace {

struct PassSumC {
  std::string name;
  double ms = 0.0;
  unsigned frames = 0;
};

struct PassTimesC {
  int period = 0;  // frames between reports; 0: off
  int frames = 0;
  std::vector<GLuint> free;
  std::vector<std::pair<GLuint, std::size_t>> running;  // query, index into sums
  std::vector<PassSumC> sums;
  bool open = false;
  // The first frame's queries are dropped: it compiles every program, and a query begun before
  // the driver has run any work reports the time since the machine started.
  bool warm = false;
};

PassTimesC& State() {
  static PassTimesC state = [] {
    PassTimesC s;
    // Unset or empty turns timing off. "60" gives a report every 60 frames; "abc" or "-5" give 0
    // or less from atoi and so fall back to 300.
    if (const char* value = std::getenv("VORPANE_PASS_TIMES"); value != nullptr && *value != '\0') {
      const int n = std::atoi(value);
      s.period = n > 0 ? n : 300;
    }
    return s;
  }();
  return state;
}

// Names are compared by contents in a linear search. New names are appended, so a report lists
// passes in the order they were first seen.
std::size_t SumIndex(PassTimesC& s, const char* name) {
  for (std::size_t i = 0; i < s.sums.size(); ++i)
    if (s.sums[i].name == name) return i;
  s.sums.push_back(PassSumC{name});
  return s.sums.size() - 1;
}

}  // namespace

bool PassTimesEnabled() {
  // The flag is computed once, which is sound because the period never changes after State is
  // built.
  static const bool enabled = State().period > 0;
  return enabled;
}

void BeginPassTime(const char* name) {
  PassTimesC& s = State();
  // Only one GL_TIME_ELAPSED query may be active at a time, so beginning a pass ends the one still
  // open.
  if (s.open) EndPassTime();
  GLuint query = 0;
  if (s.free.empty()) {
    glGenQueries(1, &query);
  } else {
    query = s.free.back();
    s.free.pop_back();
  }
  s.running.emplace_back(query, SumIndex(s, name));
  glBeginQuery(GL_TIME_ELAPSED, query);
  s.open = true;
}

void EndPassTime() {
  PassTimesC& s = State();
  if (!s.open) return;
  glEndQuery(GL_TIME_ELAPSED);
  s.open = false;
}

void EndFrameTimes() {
  if (!PassTimesEnabled()) return;
  PassTimesC& s = State();
  EndPassTime();
  for (auto& [query, index] : s.running) {
    GLuint64 ns = 0;
    // GL_QUERY_RESULT blocks until the driver has finished the pass, which stalls the frame.
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
    // The warm-up frame's results are read and thrown away, but its queries are still returned to
    // the free list.
    if (s.warm) {
      s.sums[index].ms += static_cast<double>(ns) * 1e-6;
      ++s.sums[index].frames;
    }
    s.free.push_back(query);
  }
  s.running.clear();
  if (!s.warm) {
    s.warm = true;
    return;
  }
  // frames counts only frames after warm-up. With a period of 300, the first report comes 301
  // frames after timing starts.
  if (++s.frames < s.period) return;
  double total = 0.0;
  std::fprintf(stderr, "pass times over %d frames (ms a frame):\n", s.frames);
  for (PassSumC& sum : s.sums) {
    // The mean is taken over every frame of the period, not only the frames the pass ran in. For
    // example, 30 ms spread over 100 of 300 frames prints 0.100 with "(in 100 frames)".
    const double ms = sum.ms / s.frames;
    total += ms;
    std::fprintf(stderr, "  %-20s %8.3f  (in %u frames)\n", sum.name.c_str(), ms, sum.frames);
    sum.ms = 0.0;
    sum.frames = 0;
  }
  std::fprintf(stderr, "  %-20s %8.3f\n", "all passes", total);
  s.frames = 0;
}

}  // namespace gpu
