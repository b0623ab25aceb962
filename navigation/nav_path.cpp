/*
 * Builds and samples a ground path's timed track. A finished search's route goes through
 * BuildTrack to AddRoute, which stamps each node with the summed straight distance from the first
 * node. Begin, End, AdvanceByTime and GetItrPosition then turn a time into a node pair and a
 * point, either straight along an edge or along its first arc. Replanning swaps in a new route
 * whose times continue the old ones, or ends the path early through endTime_, which GetMaxTime,
 * End and the walk all clamp to. The walk wraps head and tail stretches around the route through a
 * fixed time offset.
 */
#include "navigation/nav_path.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"

GroundPathC::GroundPathC(const GroundPathRequestC& request) : request_(request) {
  search_.maxCost = kCostBound;
  search_.maxSteps = kStepBudget;
}

void GroundPathC::Restart() {
  // -1 makes both nodes be looked up again on the rebuilt graph.
  request_.startNode = -1;
  request_.goalNode = -1;
  // Resetting the state replaces the bounds too, so they are set again.
  search_ = DijkstraStateC{};
  search_.maxCost = kCostBound;
  search_.maxSteps = kStepBudget;
}

float GroundPathC::GetMaxTime() const {
  if (track_.times.empty()) return 0.0f;
  // endTime_ stays infinite until EndReplan, so normally this is the last node's time.
  return static_cast<float>(std::min(track_.times.back(), endTime_));
}

void GroundPathC::BuildTrack(const std::vector<unsigned int>& route, GraphRef graph) {
  // A short route keeps nothing: graph_ stays unset, so the path does not count as processed.
  if (route.size() < 2) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot construct GroundPathC with less than 2 nodes in the path"
                 << LineEnd;
    return;
  }
  // AddRoute reads *graph before graph is moved into graph_; moving first would leave it null.
  AddRoute(route, 0.0, *graph);
  graph_ = std::move(graph);
  nodeIds_ = route;
}

void GroundPathC::AddRoute(const std::vector<unsigned int>& route, double startTime,
                           const GroundGraphC& graph) {
  double time = startTime;
  // Requires a non-empty route. Example: nodes at (0,0), (3,4) and (3,10) with startTime 0 get
  // times 0, 5 and 11.
  track_.AddNode(route[0], time);
  for (std::size_t i = 1; i < route.size(); ++i) {
    const GroundNodeC& a = graph.GetNodeConst(route[i - 1]).data;
    const GroundNodeC& b = graph.GetNodeConst(route[i]).data;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    time += static_cast<double>(std::sqrt(dx * dx + dy * dy));
    track_.AddNode(route[i], time);
  }
}

// ---- Replanning --------------------------------------------------------------------------------

double GroundPathC::GetTimeNearest(const Vector2& point) const {
  constexpr double kStep = 0.05;
  constexpr int kMaxSamples = 100000;
  const double first = GetStartTime();
  const double last = GetMaxTime();
  if (nodeIds_.empty() || !(last > first)) return first;
  // Samples every 0.05 unless that would exceed 100000 samples: a route 10000 long is sampled
  // every 0.1.
  const double step = std::max(kStep, (last - first) / kMaxSamples);
  double best = first;
  float bestDistance = std::numeric_limits<float>::infinity();
  // The final step is clamped to last, so the route's end is always sampled; distances are
  // compared squared, and strict < keeps the earliest of equal ones.
  for (double t = first;; t = std::min(t + step, last)) {
    const Vector2 p = GetPosAtTime(static_cast<float>(t));
    const float dx = p.x - point.x;
    const float dy = p.y - point.y;
    const float d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
    if (t >= last) break;
  }
  return best;
}

void GroundPathC::BeginReplan(const Vector2& from) {
  replanning_ = true;
  // Taken on the old route before anything changes; FinishReplan and EndReplan both use it.
  replanTime_ = GetTimeNearest(from);
  // Same goal and toGround, starting where the agent stands, with nodes -1 to be found on the new
  // graph.
  replan_ = GroundPathRequestC{from, request_.goal, -1, -1, request_.toGround};
  replanSearch_ = DijkstraStateC{};
  replanSearch_.maxCost = kCostBound;
  replanSearch_.maxSteps = kStepBudget;
}

void GroundPathC::FinishReplan(const std::vector<unsigned int>& route, GraphRef graph) {
  replanning_ = false;
  replanSearch_ = DijkstraStateC{};
  // A too-short route only ends the replan: the old track stays and the generation does not
  // change.
  if (route.size() < 2) return;
  // The walk's head stays where it was (its points, not its nodes); the tail waits for the map to
  // look at the new route's end.
  walkFirst_ = 0;
  tail_ = StretchC{};
  // The new route's first node may lie behind or ahead of where the agent stood: its times are
  // set so that the point of the new route nearest that place has the old route's time there.
  track_ = TrackType{};
  // This first pass from time 0 only measures along. graph is copied, not moved, because the
  // second pass reads it again.
  AddRoute(route, 0.0, *graph);
  graph_ = graph;
  nodeIds_ = route;
  // Made infinite so GetMaxTime, and with it GetTimeNearest, span the whole new route.
  endTime_ = std::numeric_limits<double>::infinity();
  const double along = GetTimeNearest(replan_.start);
  track_ = TrackType{};
  // Example: replanTime_ 40 and along 3 start the track at 37, so the nearest point gets time 40;
  // an along above 40 starts it at 0.
  AddRoute(route, std::max(0.0, replanTime_ - along), *graph);
  endTime_ = std::numeric_limits<double>::infinity();
  ++generation_;
}

void GroundPathC::EndReplan() {
  replanning_ = false;
  replanSearch_ = DijkstraStateC{};
  // min keeps an earlier end. Example: a route ending at 80 with replanTime_ 40 now answers 40
  // from GetMaxTime, and WalkTailOn turns false.
  endTime_ = std::min(endTime_, replanTime_);
  ++generation_;
  StreamLockC lock(StreamMutex());
  gWarningStream << "WARNING: no ground path to " << request_.goal
                 << " after the map changed; the path ends at " << replanTime_ << LineEnd;
}

// ---- The walk
// ------------------------------------------------------------------------------------

namespace {

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

Vector2 Along(const Vector2& a, const Vector2& b, double done, float length) {
  // The fraction is clamped to 0..1, and a zero-length stretch answers b at once.
  const float f = length > 0.0f ? static_cast<float>(std::clamp(done / length, 0.0, 1.0)) : 1.0f;
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

}  // namespace

void GroundPathC::SetWalk(const StretchC& head, const StretchC& tail) {
  if (nodeIds_.empty() || graph_ == nullptr) return;
  direct_ = false;
  head_ = head;
  // head.skip is clamped to the last node index. walkOffset_ gives walkFirst_'s node a walk time
  // equal to headLength_: a head 2 long leading to a node at time 5 gives an offset of -3.
  walkFirst_ =
      head.on ? std::min<unsigned int>(head.skip, static_cast<unsigned int>(nodeIds_.size() - 1))
              : 0;
  headEnd_ = NodePosition(walkFirst_);
  headLength_ = head.on ? Distance(head.point, headEnd_) : 0.0f;
  walkOffset_ = headLength_ - NodeTime(walkFirst_);
  SetWalkTail(tail);
}

void GroundPathC::SetWalkTail(const StretchC& tail) {
  if (nodeIds_.empty() || graph_ == nullptr) return;
  tail_ = tail;
  // The tail may not leave out the node the head leads to.
  const auto last = static_cast<unsigned int>(nodeIds_.size() - 1);
  // Example: with two nodes and walkFirst_ 1, last - walkFirst_ is 0, so a skip of 1 becomes 0.
  if (tail_.skip > last - walkFirst_) tail_.skip = last - walkFirst_;
  tailStart_ = NodePosition(last - (tail_.on ? tail_.skip : 0));
  tailLength_ = tail_.on ? Distance(tailStart_, tail_.point) : 0.0f;
}

void GroundPathC::SetDirectWalk(const Vector2& start, const Vector2& goal) {
  direct_ = true;
  head_ = {true, start, 0};
  tail_ = {true, goal, 0};
  // A direct walk is one stretch from start to goal; tailLength_ holds its length, which
  // GetWalkMaxTime answers.
  tailLength_ = Distance(start, goal);
}

bool GroundPathC::WalkTailOn() const {
  // A path ended early (no route left after a remap) ends where its route ended.
  return tail_.on && !(track_.times.empty() || endTime_ < track_.times.back());
}

double GroundPathC::WalkRouteEnd() const {
  if (!WalkTailOn()) return GetMaxTime();
  return NodeTime(static_cast<unsigned int>(nodeIds_.size() - 1 - tail_.skip));
}

float GroundPathC::GetWalkMaxTime() const {
  if (direct_) return tailLength_;
  if (!GetFound()) return GetMaxTime();
  // Example: route end 11, offset -3 and a tail 1.5 long give a walk of 9.5.
  return static_cast<float>(WalkRouteEnd() + walkOffset_ + (WalkTailOn() ? tailLength_ : 0.0f));
}

Vector2 GroundPathC::GetWalkPosAtTime(float time) const {
  if (direct_) return Along(head_.point, tail_.point, time, tailLength_);
  if (!GetFound()) return GetPosAtTime(time);
  // Three phases: the head while time is under headLength_, then route time (time - walkOffset_)
  // up to WalkRouteEnd, then the tail, measured from where the route was left.
  if (head_.on && time < headLength_)
    return Along(head_.point, headEnd_, std::max(0.0f, time), headLength_);
  const double routeTime = time - walkOffset_;
  const double routeEnd = WalkRouteEnd();
  if (!WalkTailOn() || routeTime <= routeEnd)
    return GetPosAtTime(static_cast<float>(std::min(routeTime, routeEnd)));
  return Along(tailStart_, tail_.point, routeTime - routeEnd, tailLength_);
}

// ---- Iterators ---------------------------------------------------------------------------------

GroundPathC::Itr GroundPathC::Begin() const {
  const TrackType::Itr it = track_.Begin();
  // A replanned route starts later than 0.
  return {this, track_.NodeCount() > 1 ? GetStartTime() : it.time, it.node, it.next};
}

GroundPathC::Itr GroundPathC::End() const {
  // An endTime_ at or beyond the track's end means the path runs its full track.
  if (!(endTime_ < track_.End().time)) {
    const TrackType::Itr it = track_.End();
    return {this, it.time, it.node, it.next};
  }
  // Ended early: the end is a point along the route.
  return Begin().AdvanceByTime(std::max(0.0, endTime_ - GetStartTime()));
}

GroundPathC::Itr GroundPathC::Itr::AdvanceByTime(double step) const {
  Itr result = *this;
  result.time = time + step;
  const unsigned int count = path->track_.NodeCount();
  // An iterator already at the end has no node to search from.
  result.next = next >= count ? count : path->track_.FindNextNode(result.time, next);
  // kNoNode means no node lies after the new time, which is the end, so next becomes count.
  if (result.next == TrackType::kNoNode) result.next = count;
  if (result.next != next) result.node = result.next - 1;
  return result;
}

std::pair<unsigned int, unsigned int> GroundPathC::GetItrNodeIds(const Itr& it) const {
  if (nodeIds_.empty()) return {0, 0};
  if (it.node + 1 < nodeIds_.size()) return {nodeIds_[it.node], nodeIds_[it.node + 1]};
  return {nodeIds_.back(), nodeIds_.back()};
}

bool GroundPathC::GetItrEdgeIsJump(const Itr& it) const {
  // An edge counts as a jump when it carries arcs; a missing edge or a position on the last node
  // is not one.
  if (graph_ == nullptr || it.node + 1 >= nodeIds_.size()) return false;
  if (!graph_->HasEdge(nodeIds_[it.node], nodeIds_[it.node + 1])) return false;
  return !graph_->GetEdgeDataConst(nodeIds_[it.node], nodeIds_[it.node + 1]).arcs.empty();
}

Vector2 GroundPathC::NodePosition(unsigned int trackIndex) const {
  const GroundNodeC& node = graph_->GetNodeConst(nodeIds_[trackIndex]).data;
  return {node.x, node.y};
}

Vector2 GroundPathC::GetItrPosition(const Itr& it) const {
  if (nodeIds_.empty() || graph_ == nullptr) {
    ReportError(VP_METHOD("GroundPathC::GetItrPosition"), " path has no nodes, position is (0, 0)");
    return {0.0f, 0.0f};
  }
  // The whole part of the progress is the edge index and the fraction is the share of that edge:
  // 2.25 is a quarter of the way from node 2 to node 3.
  const double progress = track_.GetNodeProgress({&track_, it.time, it.node, it.next});
  const double whole = std::floor(progress);
  const unsigned int i = whole < 0.0 ? 0u : static_cast<unsigned int>(whole);
  const double f = progress - whole;
  // At or past the last node, the answer is that node.
  if (i + 1 >= nodeIds_.size()) return NodePosition(static_cast<unsigned int>(nodeIds_.size() - 1));
  const unsigned int a = nodeIds_[i];
  const unsigned int b = nodeIds_[i + 1];
  if (graph_->HasEdge(a, b)) {
    const GroundEdgeC& edge = graph_->GetEdgeDataConst(a, b);
    if (!edge.arcs.empty()) {
      // Evenly in x along the parabola, over a time span equal to the straight distance.
      const Curve& arc = edge.arcs.front();
      const double x = f * arc.duration * arc.speed + arc.startX;
      return {static_cast<float>(x), static_cast<float>(arc.A * x * x + arc.B * x + arc.C)};
    }
  }
  const Vector2 p = NodePosition(i);
  const Vector2 q = NodePosition(i + 1);
  const float ff = static_cast<float>(f);
  return {(1.0f - ff) * p.x + ff * q.x, (1.0f - ff) * p.y + ff * q.y};
}

Vector2 GroundPathC::GetPosAtTime(float time) const {
  // Before the start (or no time at all) is the start: the track would otherwise read a fraction
  // of the first edge from a negative progress.
  const float start = static_cast<float>(GetStartTime());
  if (!(time > start)) time = start;
  // At or past the end, the position comes from End, which also covers an early end.
  if (GetMaxTime() <= time) return GetItrPosition(End());
  return GetItrPosition(Begin().AdvanceByTime(time - start));
}
