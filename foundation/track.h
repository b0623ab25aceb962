#pragma once
// A timed track: a chain of nodes 0, 1, 2, ... stamped with never-decreasing times, kept in the
// graph as edges i-1 -> i. Ground paths hold their node sequence in one and ask which node a
// time has reached and how far it has come towards the next.

#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/graph.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

template <class K, class V>
class TrackC : public GraphC<K, V> {
 public:
  struct Itr {
    const TrackC* track = nullptr;
    double time = 0.0;
    unsigned int node = 0;
    unsigned int next = 0;
    bool operator==(const Itr&) const = default;
  };

  static constexpr unsigned int kNoNode = 0xFFFFFFFFu;

  std::vector<double> times;

  // Appends a node at `time`. A time before the last node's (or before 0) is reported and
  // refused; so is a NaN time, which would break the order every lookup relies on.
  void AddNode(const K& value, double time) {
    const double last = times.empty() ? 0.0 : times.back();
    if (!(time >= last) || !(time >= 0.0)) {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: cannot add new node with time: " << time
                   << " time must be greater than all previously added nodes" << std::endl;
      return;
    }
    const unsigned int n = NodeCount();
    this->InsertNode(n, value);
    times.push_back(time);
    if (n > 0) this->AddEdge(n - 1, n, V{});
  }

  unsigned int NodeCount() const { return static_cast<unsigned int>(this->nodes_.size()); }

  Itr Begin() const {
    if (NodeCount() > 1) return {this, 0.0, 0, 1};
    return End();
  }

  Itr End() const {
    const unsigned int n = NodeCount();
    return {this, LastTime(), n, n};
  }

  // The first node from `from` on whose time is after t; the node count once t reaches the last
  // node's time; kNoNode (reported) when `from` is not a node.
  unsigned int FindNextNode(double t, unsigned int from) const {
    if (LastTime() <= t) return NodeCount();
    if (!this->HasNode(from)) {
      ReportError(MethodName("FindNextNode").c_str(), " node was out of range ", from);
      return kNoNode;
    }
    for (std::size_t i = from; i < times.size(); ++i)
      if (times[i] > t) return static_cast<unsigned int>(i);
    return NodeCount();  // only a NaN t gets here
  }

  bool QuickAssertNodeInRange(unsigned int id) const {
    if (this->HasNode(id) && id < times.size()) return true;
    ReportError(MethodName("QuickAssertNodeInRange").c_str(), " node id out of range: ", id);
    return false;
  }

  // node + the fraction of the way from node to next, never more than node + 1 (a fraction that
  // is not a number, from two equal times, gives node + 1).
  double GetNodeProgress(const Itr& it) const {
    const unsigned int c = NodeCount() - 1;
    const unsigned int p = it.node < c ? it.node : c;
    const unsigned int q = it.next < c ? it.next : c;
    double fraction = 0.0;
    if (p != q && QuickAssertNodeInRange(p) && QuickAssertNodeInRange(q))
      fraction = (it.time - times[p]) / (times[q] - times[p]);
    const double progress = it.node + fraction;
    const double cap = it.node + 1.0;
    return progress < cap ? progress : cap;
  }

  static std::string MethodName(const char* operation) {
    return TemplateMethodName<K, V>("TrackC", operation);
  }

 private:
  double LastTime() const { return times.empty() ? 0.0 : times.back(); }
};
