#pragma once
// Path requests and their results. A ground path records where a route should start and end,
// carries its own resumable search over the ground graph (so requests never share search data),
// and once the search has finished holds the route as a timed track: node i is stamped with the
// straight distance travelled from node 0, so "time" along a path is distance, not seconds.
//
// Ownership: a path is shared between its agent's request map and whoever asked for it
// (std::shared_ptr), so purging a request or deleting its agent never leaves a holder with a
// dangling path. The graph a processed path samples is shared the same way: a path that outlives
// its map, or whose map was rebuilt, still reads the graph it was found on.
//
// Replanning: when its map is rebuilt, a found path is searched again from where its agent stands
// to the same goal, on the new graph, while it goes on answering from the old one. When the new
// route is found it takes the old one's place, its times starting at the time along the old route
// nearest that standing point, so a walker that keeps its time walks on along the new route (a
// walker holding an iterator starts it again from its time when the generation changes). When no
// route is left, the path ends at that time, with one warning.
//
// The walk (an addition for scripts; the route and its times above stay as they are): the route
// with a straight stretch at each end over walkable ground, from the ground where the request
// started onto the route, and from the route to the ground under the goal itself, so that an
// agent arrives where it was sent rather than at the node nearest it. A stretch may leave out the
// route's end node when the walk edge to it goes the same way. With start and goal on one stretch
// of walkable ground the walk is that stretch alone, even where the route has no nodes to walk
// (start and goal nearest one node). Walk time is distance from the walk's start: the route's
// time plus a fixed offset, so that it, too, goes on across replanning.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/graph_search.h"
#include "foundation/ground_graph.h"
#include "foundation/track.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

inline constexpr uint32_t kPathCheckLive = 798523;
inline constexpr uint32_t kPathCheckDead = 22222;

class NavPathC {
 public:
  NavPathC() = default;
  NavPathC(const NavPathC&) = default;
  NavPathC& operator=(const NavPathC&) = default;
  virtual ~NavPathC() { *static_cast<volatile uint32_t*>(&checkValue) = kPathCheckDead; }

  virtual bool GetFound() const = 0;
  virtual bool GetIsProcessed() const = 0;
  virtual float GetMaxTime() const = 0;
  virtual Vector2 GetPosAtTime(float time) const = 0;

  // Set to 1 by scripts; the agent's next request pass drops the request.
  uint8_t cleanUp = 0;
  uint32_t checkValue = kPathCheckLive;
};
VP_CLASS_NAME(NavPathC)

// What a request starts from: the two points and, until looked up, no nodes (-1). A request for
// a walk (an addition for scripts) looks for its goal node nearest the ground under the goal, so
// that a goal beside a higher block is not routed onto the block.
struct GroundPathRequestC {
  Vector2 start;
  Vector2 goal;
  int32_t startNode = -1;
  int32_t goalNode = -1;
  bool toGround = false;
};

class GroundPathC : public NavPathC {
 public:
  using TrackType = TrackC<unsigned int, unsigned int>;
  using GraphRef = std::shared_ptr<const GroundGraphC>;

  // A position along the path: the track's iterator fields and the path they run over.
  struct Itr {
    const GroundPathC* path = nullptr;
    double time = 0.0;
    unsigned int node = 0;
    unsigned int next = 0;

    // time + step; next moves to the first node whose time is after the new time, node follows
    // it (or stays when next did not move).
    Itr AdvanceByTime(double step) const;
  };

  static constexpr float kCostBound = 350.0f;
  static constexpr unsigned int kStepBudget = 12;

  explicit GroundPathC(const GroundPathRequestC& request);

  bool GetFound() const override { return track_.NodeCount() > 0; }
  bool GetIsProcessed() const override { return graph_ != nullptr; }
  // The time of the route's last node, or of its end when it was ended early.
  float GetMaxTime() const override;
  // The position `time` along the route; at or past the end, the last node. An empty path is
  // reported and answers (0, 0).
  Vector2 GetPosAtTime(float time) const override;

  Itr Begin() const;
  Itr End() const;
  // (current node id, next node id); both the last node at or beyond it.
  std::pair<unsigned int, unsigned int> GetItrNodeIds(const Itr& it) const;
  bool GetItrEdgeIsJump(const Itr& it) const;
  Vector2 GetItrPosition(const Itr& it) const;

  // The time of the first node: 0 until a replanned route took the place of the first one.
  double GetStartTime() const { return track_.times.empty() ? 0.0 : track_.times.front(); }
  // Counts the routes that took the place of an earlier one (and the early ends).
  uint32_t GetGeneration() const { return generation_; }
  // The time along the route whose position is nearest the point (sampled every 0.05).
  double GetTimeNearest(const Vector2& point) const;

  // ---- Replanning (the ground map's, on a rebuild and in its update) ----
  void BeginReplan(const Vector2& from);
  bool IsReplanning() const { return replanning_; }
  GroundPathRequestC& ReplanRequest() { return replan_; }
  DijkstraStateC& ReplanSearch() { return replanSearch_; }
  void FinishReplan(const std::vector<unsigned int>& route, GraphRef graph);
  // No route any more: the path ends at the replan's time (one warning).
  void EndReplan();

  // ---- The walk ----
  // A straight stretch of the walk: `point` is the start's or the goal's ground; `skip` route
  // nodes (0 or 1) at that end are left out.
  struct StretchC {
    bool on = false;
    Vector2 point{0.0f, 0.0f};
    unsigned int skip = 0;
  };
  // Found: a route was found, or start and goal share one stretch of walkable ground.
  bool GetWalkFound() const { return direct_ || GetFound(); }
  float GetWalkMaxTime() const;
  // The position `time` along the walk, clamped to its ends; a walk that was not found answers as
  // GetPosAtTime does.
  Vector2 GetWalkPosAtTime(float time) const;
  // Set by the ground map once the route is found; the head is kept when a replanned route comes.
  void SetWalk(const StretchC& head, const StretchC& tail);
  void SetWalkTail(const StretchC& tail);
  void SetDirectWalk(const Vector2& start, const Vector2& goal);

  // Called by the ground map's update only.
  void MarkProcessed(GraphRef graph) { graph_ = std::move(graph); }
  // Forgets the nodes and the search of an unprocessed request (the graph was rebuilt).
  void Restart();
  // Fewer than 2 nodes is reported and changes nothing.
  void BuildTrack(const std::vector<unsigned int>& route, GraphRef graph);

  const GroundPathRequestC& Request() const { return request_; }
  GroundPathRequestC& Request() { return request_; }
  DijkstraStateC& Search() { return search_; }
  const std::vector<unsigned int>& NodeIds() const { return nodeIds_; }
  const TrackType& Track() const { return track_; }

 private:
  Vector2 NodePosition(unsigned int trackIndex) const;
  void AddRoute(const std::vector<unsigned int>& route, double startTime,
                const GroundGraphC& graph);

  GroundPathRequestC request_;
  GroundPathRequestC replan_;
  DijkstraStateC replanSearch_;
  double replanTime_ = 0.0;
  double endTime_ = std::numeric_limits<double>::infinity();
  uint32_t generation_ = 0;
  bool replanning_ = false;
  // The route's time at its node `index`.
  double NodeTime(unsigned int index) const { return track_.times[index]; }
  bool WalkTailOn() const;
  // The route's time where the walk leaves it for the tail.
  double WalkRouteEnd() const;

  TrackType track_;
  GraphRef graph_;
  StretchC head_;
  StretchC tail_;
  bool direct_ = false;
  unsigned int walkFirst_ = 0;  // the route node the head leads to
  Vector2 headEnd_{0.0f, 0.0f};
  Vector2 tailStart_{0.0f, 0.0f};
  float headLength_ = 0.0f;
  float tailLength_ = 0.0f;
  double walkOffset_ = 0.0;  // walk time minus route time
  std::vector<unsigned int> nodeIds_;
  DijkstraStateC search_;
};
VP_CLASS_NAME(GroundPathC)

using NavPathRefC = std::shared_ptr<NavPathC>;
using GroundPathRefC = std::shared_ptr<GroundPathC>;
