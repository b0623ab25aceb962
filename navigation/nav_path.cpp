#include "navigation/nav_path.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"

GroundPathC::GroundPathC(const GroundPathRequestC& request) : request_(request) {
  search_.maxCost = kCostBound;
  search_.maxSteps = kStepBudget;
}

void GroundPathC::Restart() {
  request_.startNode = -1;
  request_.goalNode = -1;
  search_ = DijkstraStateC{};
  search_.maxCost = kCostBound;
  search_.maxSteps = kStepBudget;
}

float GroundPathC::GetMaxTime() const {
  return track_.times.empty() ? 0.0f : static_cast<float>(track_.times.back());
}

void GroundPathC::BuildTrack(const std::vector<unsigned int>& route, GraphRef graph) {
  if (route.size() < 2) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot construct GroundPathC with less than 2 nodes in the path"
                 << LineEnd;
    return;
  }
  double time = 0.0;
  track_.AddNode(route[0], time);
  for (std::size_t i = 1; i < route.size(); ++i) {
    const GroundNodeC& a = graph->GetNodeConst(route[i - 1]).data;
    const GroundNodeC& b = graph->GetNodeConst(route[i]).data;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    time += static_cast<double>(std::sqrt(dx * dx + dy * dy));
    track_.AddNode(route[i], time);
  }
  graph_ = std::move(graph);
  nodeIds_ = route;
}

// ---- Iterators ---------------------------------------------------------------------------------

GroundPathC::Itr GroundPathC::Begin() const {
  const TrackType::Itr it = track_.Begin();
  return {this, it.time, it.node, it.next};
}

GroundPathC::Itr GroundPathC::End() const {
  const TrackType::Itr it = track_.End();
  return {this, it.time, it.node, it.next};
}

GroundPathC::Itr GroundPathC::Itr::AdvanceByTime(double step) const {
  Itr result = *this;
  result.time = time + step;
  const unsigned int count = path->track_.NodeCount();
  // An iterator already at the end has no node to search from.
  result.next = next >= count ? count : path->track_.FindNextNode(result.time, next);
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
  const double progress = track_.GetNodeProgress({&track_, it.time, it.node, it.next});
  const double whole = std::floor(progress);
  const unsigned int i = whole < 0.0 ? 0u : static_cast<unsigned int>(whole);
  const double f = progress - whole;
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
  if (!(time > 0.0f)) time = 0.0f;
  if (GetMaxTime() <= time) return GetItrPosition(End());
  return GetItrPosition(Begin().AdvanceByTime(time));
}
