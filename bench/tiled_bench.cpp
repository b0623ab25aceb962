// Loading a Tiled map: the sticker-knight sandbox (79 x 45 tiles, 114 objects, from Debian's
// `tiled` examples) read alone, then loaded into an area by VpLoadTiledMap (its sprites, bodies
// and occluders made) and unloaded again; and the frames after a load, counted for heap
// allocations (the sprite space's update and draw list, which is what a loaded map costs each
// frame, with a second map of animated tiles on a parallax layer followed by a moving camera).
// A map of one large static polygon is loaded too, for the cost of cutting it into triangles.
// Prints "tiled-frame-allocations: <per frame>" after the runs. A level that loads the sandbox,
// reloaded 50 times, prints "tiled-reloads:" with the maps left loaded and how far resident
// memory moved. The bench has no GPU, so
// no texture is ready and the draw list stays empty: the frames walk, update and gather the
// map's sprites without drawing them.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/allocation_count.h"
#include "bench/process_status.h"
#include "bench/script_area.h"
#include "scene/camera.h"
#include "scene/sprite_draw_list.h"
#include "scene/sprite_space.h"
#include "map_builder/loaded_maps.h"
#include "tests/support/layer_bytes.h"
#include "tiled/tiled_map.h"
#include "world/area.h"
#include "world/world.h"

namespace {

const char* const kSandbox = "/usr/share/doc/tiled/examples/sticker-knight/map/sandbox.tmx.gz";

// 40 x 20 cells of one tile that plays four frames, on a layer with parallax, over the desert
// example's tileset image.
std::string WriteMovingMap() {
  const std::string path = "/tmp/vorpane_tiled_bench_moving.tmx";
  std::string cells = "1";
  for (int cell = 1; cell < 40 * 20; ++cell) cells += ",1";
  std::ofstream(path)
      << R"(<map orientation="orthogonal" width="40" height="20" tilewidth="32" tileheight="32">
 <tileset firstgid="1" name="desert" tilewidth="32" tileheight="32" spacing="1" margin="1" tilecount="48" columns="8">
  <image source="/usr/share/doc/tiled/examples/tmw_desert_spacing.png" width="265" height="199"/>
  <tile id="0"><animation><frame tileid="0" duration="100"/><frame tileid="1" duration="100"/><frame tileid="2" duration="200"/><frame tileid="3" duration="100"/></animation></tile>
 </tileset>
 <layer name="moving" width="40" height="20" parallaxx="0.5" parallaxy="0.8"><data encoding="csv">)"
      << cells << R"(</data></layer>
</map>)";
  return path;
}

void BM_ParseSandbox(benchmark::State& bench) {
  for (auto _ : bench) {
    TiledMapC map;
    std::string error;
    if (!LoadTiledMap(kSandbox, map, error)) bench.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(map.layers.size());
  }
}
BENCHMARK(BM_ParseSandbox)->Unit(benchmark::kMillisecond);

// A map of empty 4096 x 4096 layers, each a zlib stream of zeros (under 100 KiB of base64): small
// on disk, 64 MiB of cells a layer once read. Two layers are as much as a map may hold; twenty
// are refused, and the bench shows how soon.
std::string EmptyLayersMap(int layers) {
  static const std::string text =
      vptest::Base64(vptest::Zlib(std::string(std::size_t{4096} * 4096 * 4, '\0')));
  std::string map =
      R"(<map orientation="orthogonal" width="4096" height="4096" tilewidth="8" tileheight="8">)";
  for (int layer = 0; layer < layers; ++layer) {
    map += "<layer name=\"empty" + std::to_string(layer) +
           R"(" width="4096" height="4096"><data encoding="base64" compression="zlib">)" + text +
           "</data></layer>";
  }
  return map + "</map>";
}

void BM_ParseEmptyLayers(benchmark::State& bench) {
  const std::string bytes = EmptyLayersMap(static_cast<int>(bench.range(0)));
  bool read = false;
  for (auto _ : bench) {
    TiledMapC map;
    std::string error;
    read = ParseTiledMap(bytes, "empty.tmx", map, error);
    benchmark::DoNotOptimize(map.layers.size());
  }
  bench.counters["read"] = read;
  bench.counters["file_kib"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_ParseEmptyLayers)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// One area of a world made once for the process, as the script API's bench does.
AreaC& BenchArea(uint32_t& id) {
  static const uint32_t areaId = vpbench::OpenScriptArea();
  id = areaId;
  return *WorldC::Instance()->GetArea(areaId);
}

// Loads the map at `path` into the bench's area at 32 pixels a unit, timed, and unloads it
// again, untimed.
void TimeLoads(benchmark::State& bench, const std::string& path) {
  std::ofstream quiet("/dev/null");
  auto* saved = std::cout.rdbuf(quiet.rdbuf());
  uint32_t id = 0;
  AreaC& area = BenchArea(id);
  lua_State* state = area.GetVm().GetVm();
  const std::string load = "local map = VpLoadTiledMap(" + std::to_string(id) + ", '" + path +
                           "', 0, 0, 32) if map == nil then error('no map') end return map";
  for (auto _ : bench) {
    if (luaL_dostring(state, load.c_str()) != 0) {
      bench.SkipWithError(lua_tostring(state, -1));
      break;
    }
    const int map = static_cast<int>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    bench.PauseTiming();
    luaL_dostring(state, ("VpUnloadTiledMap(" + std::to_string(map) + ")").c_str());
    area.UpdateDeletions();
    bench.ResumeTiming();
  }
  std::cout.rdbuf(saved);
}

void BM_LoadSandboxIntoArea(benchmark::State& bench) { TimeLoads(bench, kSandbox); }
BENCHMARK(BM_LoadSandboxIntoArea)->Unit(benchmark::kMillisecond);

// A map of one static polygon of `points` corners, a star whose every other corner is pulled in
// (half its corners reflex, as a traced coastline's are).
std::string WritePolygonMap(int points) {
  const std::string path = "/tmp/vorpane_tiled_bench_polygon_" + std::to_string(points) + ".tmx";
  std::ofstream out(path);
  out << R"(<map orientation="orthogonal" width="64" height="64" tilewidth="32" tileheight="32">
 <objectgroup name="ground"><properties><property name="bodyType" value="static"/></properties>
  <object id="1" x="1024" y="1024"><polygon points=")";
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * 3.141592653589793 * i / points;
    const double radius = i % 2 == 0 ? 1000 : 900;
    out << (i > 0 ? " " : "") << radius * std::cos(angle) << "," << radius * std::sin(angle);
  }
  out << R"("/></object>
 </objectgroup>
</map>)";
  return path;
}

// Loading a map of one static polygon: the polygon is cut into triangles for its body.
void BM_LoadStaticPolygon(benchmark::State& bench) {
  TimeLoads(bench, WritePolygonMap(static_cast<int>(bench.range(0))));
}
BENCHMARK(BM_LoadStaticPolygon)->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);

// The frames after a load: the sprite space's update and draw list over the map's sprites.
void BM_FramesAfterLoad(benchmark::State& bench) {
  std::ofstream quiet("/dev/null");
  auto* saved = std::cout.rdbuf(quiet.rdbuf());
  uint32_t id = 0;
  AreaC& area = BenchArea(id);
  lua_State* state = area.GetVm().GetVm();
  luaL_dostring(state, ("bench_map = VpLoadTiledMap(" + std::to_string(id) + ", '" + kSandbox +
                        "', 0, 0, 32)")
                           .c_str());
  luaL_dostring(state, ("bench_moving = VpLoadTiledMap(" + std::to_string(id) + ", '" +
                        WriteMovingMap() + "', 0, 0, 32)")
                           .c_str());
  CameraC camera;
  camera.SetPosition(40, -22, -32);
  camera.SetForward(0, 0, 1);
  camera.SetNearFar(1.0f, 100.0f);
  camera.SetFov(1.5707964f);
  camera.SetAspect(16.0f / 9.0f);
  camera.UpdateView();
  camera.UpdatePerspectiveProjection();
  SpriteDrawListC list;
  // The camera sweeps back and forth, so the parallax layer's sprites move every frame over
  // hash cells the first sweeps have already sized.
  int step = 0;
  auto frame = [&] {
    list.clear();
    step = (step + 1) % 400;
    area.GetCamera().SetPosition(static_cast<float>(step < 200 ? step : 400 - step) * 0.05f, -10,
                                 -26);
    FollowTiledMapViews(area);
    area.GetSpriteSpace()->Update(1.0 / 60.0);
    area.GetSpriteSpace()->BuildDrawList(list, camera);
  };
  for (int i = 0; i < 400; ++i) frame();  // the first sweep sizes the lists
  long frames = 0;
  vpbench::gAllocations = 0;
  for (auto _ : bench) {
    vpbench::gCountAllocations = true;
    frame();
    vpbench::gCountAllocations = false;
    ++frames;
  }
  const int sprites = area.GetSpriteSpace()->GetNumSprites();
  bench.counters["sprites"] = sprites;
  bench.counters["allocations_per_frame"] =
      static_cast<double>(vpbench::gAllocations) / static_cast<double>(frames);
  std::printf("tiled-frame-allocations: %.3f per frame over %ld frames, %d sprites in the space\n",
              static_cast<double>(vpbench::gAllocations) / static_cast<double>(frames), frames,
              sprites);
  luaL_dostring(state, "VpUnloadTiledMap(bench_map) VpUnloadTiledMap(bench_moving)");
  area.UpdateDeletions();
  std::cout.rdbuf(saved);
}
BENCHMARK(BM_FramesAfterLoad);

// A level that loads the sandbox map, reloaded 50 times as a kill, a reload on save or F7
// reloads it (its area removed and made again): how many maps stay loaded, and how far resident
// memory moved from the first load to the last.
void BM_ReloadSandboxLevel(benchmark::State& bench) {
  std::ofstream quiet("/dev/null");
  auto* saved = std::cout.rdbuf(quiet.rdbuf());
  uint32_t id = 0;
  BenchArea(id);  // the world, with the script libraries in its areas
  WorldC& world = *WorldC::Instance();
  constexpr int kReloads = 50;
  double firstMiB = 0, growthMiB = 0;
  std::size_t maps = 0;
  for (auto _ : bench) {
    uint32_t level = WorldC::kMaxAreas;
    for (int reload = 0; reload < kReloads; ++reload) {
      if (level != WorldC::kMaxAreas) world.RemoveArea(level);
      level = world.CreateArea("", nullptr);
      const std::string load = "if VpLoadTiledMap(" + std::to_string(level) + ", '" + kSandbox +
                               "', 0, 0, 32) == nil then error('no map') end";
      if (luaL_dostring(world.GetArea(level)->GetVm().GetVm(), load.c_str()) != 0) {
        bench.SkipWithError("the level did not load its map");
        break;
      }
      if (reload == 0) firstMiB = vpbench::ProcessStatusMiB("VmRSS");
    }
    growthMiB = vpbench::ProcessStatusMiB("VmRSS") - firstMiB;
    maps = LoadedMapCount();
    if (level != WorldC::kMaxAreas) world.RemoveArea(level);
  }
  bench.counters["loaded_maps"] = static_cast<double>(maps);
  bench.counters["resident_growth_MiB"] = growthMiB;
  std::cout.rdbuf(saved);
  std::printf(
      "tiled-reloads: %zu maps loaded after %d reloads, resident memory %+.2f MiB from the "
      "first\n",
      maps, kReloads, growthMiB);
}
BENCHMARK(BM_ReloadSandboxLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
