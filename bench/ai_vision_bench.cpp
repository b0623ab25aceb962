// AI vision on the lights-and-events worker: the AI space's vision update (its own light space:
// occluder gathering, shadow volumes, occlusion) and the visibility queries that scripts make
// afterwards. Agents and occluders are spread over a 1000 x 1000 part of an area. Each seeing
// agent has a cone of range 150 and half-angle 0.8 and a 16 x 16 occluder of its own, kept out
// of its cone by a shared group; every other agent is a 16 x 16 occluder with a query circle of
// radius 8. "static" moves nothing (the steady frame); "moving" moves a tenth of the occluders
// and of the seeing agents and turns those agents' cones each frame. Reported: microseconds per
// vision update and its share of a 16.7 ms frame, the microseconds of all seeing agents'
// queries, and how many agents a cone sees on average. Figures are meaningful from an optimised
// build (-DCMAKE_BUILD_TYPE=Release -DVORPANE_CHECKED=OFF).

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "navigation/ai_space.h"

namespace {

constexpr float kHalfWorld = 500.0f;
constexpr double kFrameMicroseconds = 16700.0;

struct MoverC {
  float vx, vy, turn;
};

struct SceneC {
  AiSpaceC space{1};
  std::vector<AiSpaceC::AgentHandleC> viewers, occluders;
  std::vector<MoverC> viewerMoves, occluderMoves;
  std::vector<HostIdC> seen;
  int frame = 0;

  SceneC(int viewerCount, int occluderCount) {
    space.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    space.GetVisionSpace().SetDebugDraw(false);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> position(-kHalfWorld, kHalfWorld);
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);
    std::uniform_real_distribution<float> speed(-3.0f, 3.0f);  // units per frame
    uint32_t object = 1;
    for (int i = 0; i < viewerCount; ++i) {
      viewers.push_back(space.CreateAgent({object++, 0}));
      const AiSpaceC::AgentHandleC& agent = viewers.back();
      space.EnableAgentVision(agent);
      space.EnableAgentVisualOcclusion(agent);
      AiEntityC& entity = *agent->entity;
      LightC* cone = entity.light.operator->();
      cone->SetRange(150.0f);
      cone->SetArcRange(0.8f);
      cone->SetAngle(angle(rng));
      cone->SetGroup(i + 1);
      Shape(entity, i + 1);
      entity.SetPosition(position(rng), position(rng));
      entity.SyncComponents();
      viewerMoves.push_back({speed(rng), speed(rng), speed(rng) * 0.01f});
    }
    for (int i = 0; i < occluderCount; ++i) {
      occluders.push_back(space.CreateAgent({object++, 0}));
      const AiSpaceC::AgentHandleC& agent = occluders.back();
      space.EnableAgentVisualOcclusion(agent);
      AiEntityC& entity = *agent->entity;
      Shape(entity, 0);
      entity.SetPosition(position(rng), position(rng));
      entity.SyncComponents();
      occluderMoves.push_back({speed(rng), speed(rng), 0.0f});
    }
    space.UpdateVision();  // the first frame gathers everything
  }

  static void Shape(AiEntityC& entity, int group) {
    LightSpaceObjectC* occluder = entity.lightObject.operator->();
    occluder->AddBoxToInternal(16.0f, 16.0f, 0.0f, 0.0f);
    occluder->SetQueryCircle(8.0f);
    occluder->SetGroup(group);
  }

  static void Step(const AiSpaceC::AgentHandleC& agent, const MoverC& move) {
    AiEntityC& entity = *agent->entity;
    entity.SetPosition(entity.position.x + move.vx, entity.position.y + move.vy);
    entity.SyncComponents();
    if (move.turn != 0.0f) {
      LightC* cone = entity.light.operator->();
      cone->SetAngle(cone->GetAngle() + move.turn);
    }
  }

  // Movers turn back every 120 frames, so the scene stays in place.
  void Move() {
    if (++frame % 120 == 0) {
      for (MoverC& m : occluderMoves) m = {-m.vx, -m.vy, m.turn};
      for (MoverC& m : viewerMoves) m = {-m.vx, -m.vy, m.turn};
    }
    for (std::size_t i = 0; i < occluders.size(); i += 10) Step(occluders[i], occluderMoves[i]);
    for (std::size_t i = 0; i < viewers.size(); i += 10) Step(viewers[i], viewerMoves[i]);
  }

  // Every seeing agent asks once, as scripts do after the frame; answers how many it saw.
  std::size_t QueryAll() {
    std::size_t total = 0;
    for (const auto& viewer : viewers) {
      space.GetVisibleHostIdListFromEntity(seen, viewer, 0.5f);
      total += seen.size();
    }
    return total;
  }
};

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Args: seeing agents, occluders, 1 to move a tenth of both every frame.
void BM_AiVisionUpdate(benchmark::State& state) {
  SceneC scene(int(state.range(0)), int(state.range(1)));
  const bool moving = state.range(2) != 0;
  double updateSeconds = 0.0;
  double querySeconds = 0.0;
  double seenTotal = 0.0;
  for (auto _ : state) {
    if (moving) scene.Move();
    auto start = std::chrono::steady_clock::now();
    scene.space.UpdateVision();
    updateSeconds += Since(start);
    start = std::chrono::steady_clock::now();
    seenTotal += double(scene.QueryAll());
    querySeconds += Since(start);
  }
  const double frames = double(state.iterations());
  const double perFrame = updateSeconds * 1e6 / frames;
  state.counters["us_per_frame"] = perFrame;
  state.counters["frame_share_%"] = 100.0 * perFrame / kFrameMicroseconds;
  state.counters["query_us"] = querySeconds * 1e6 / frames;
  state.counters["seen_per_cone"] = seenTotal / frames / double(scene.viewers.size());
  state.SetLabel(moving ? "moving" : "static");
}
BENCHMARK(BM_AiVisionUpdate)->Args({50, 500, 0})->Args({50, 500, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
