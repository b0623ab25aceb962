// Random calls on a live game area: every registered script function and every game actor
// method, with argument lists drawn from a seeded generator (right and wrong types, right and
// wrong counts, live and stale indices, ordinary and extreme numbers), with world frames run
// between them. No call may raise into Lua; under the sanitizers none may touch memory it does
// not own. The sweeps check each function's results; this looks for what only a sequence finds
// (a component deleted and then used, a setter's value reaching a later frame).
// Each frame is drawn too, as the engine's main loop draws it (screen pass, then the area's frame
// on the 64 x 64 test window), so what the calls queue for the renderer (texts, debug shapes,
// sprites, lights) is consumed as in a game.
//
// Settings, from the environment:
//   VORPANE_SCRIPT_FUZZ_SECONDS  how long to run (default 2; CI runs it longer, tools/test.sh)
//   VORPANE_SCRIPT_FUZZ_SEED     the generator's seed (default 1); printed at the start
//   VORPANE_SCRIPT_FUZZ_CALLS    stop after this many calls (with no time limit unless SECONDS
//                                is set too): replays a run up to the call that failed
//   VORPANE_SCRIPT_FUZZ_TRACE    when set, each call is printed before it is made
// A failure, a sanitizer report or a crash prints the seed, the call's number and the call as
// Lua text, with the line that replays it.

#include <gtest/gtest.h>

#include <lua.hpp>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/area_render_view.h"
#include "game/actor_class.h"
#include "game/wobrin_world.h"
#include "platform/os/console.h"
#include "script_api/component_kinds.h"
#include "scene/frame_pipeline.h"
#include "script_api/manifest.h"
#include "tests/game/game_fixture.h"
#include "tests/support/render_fixture.h"
#include "tests/support/scripted_person.h"
#include "world/actor_set.h"
#include "world/area.h"

// The sanitizers call this back after their report; absent without them.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using vptest::GameWorldTest;

// Calls the run leaves out, each with its reason. Everything else registered is called.
struct LeftOutC {
  const char* name;
  const char* why;
};
constexpr LeftOutC kLeftOut[] = {
    {"CppEnvironmentKill", "ends the live area the run works on"},
    {"CppGlobalShutdownHACK", "asks the program to end"},
    {"CppGetYesNoCancelFromDialogue", "opens a message box that waits for a person"},
    {"CppGetFileFromOpenBrowser", "opens a file dialog that waits for a person"},
    {"CppGetFileFromSaveBrowser", "opens a file dialog that waits for a person"},
};

bool IsLeftOut(const std::string& name) {
  for (const LeftOutC& entry : kLeftOut)
    if (name == entry.name) return true;
  return false;
}

// ---- What a crash prints

// The call being made, kept ready for a handler that may not allocate.
char gCall[2048];
char gReplay[512];

void WriteAll(const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

void PrintCurrentCall() {
  WriteAll("\nscript fuzz: the run ended in ");
  WriteAll(gCall);
  WriteAll("\n");
  WriteAll(gReplay);
  WriteAll("\n");
}

void OnFatalSignal(int signal) {
  PrintCurrentCall();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallCrashReport() {
  // With a sanitizer its own handlers report first and then call back; its segmentation
  // handler must stay its own. An abort (an assertion in a library) it leaves alone.
  if (__sanitizer_set_death_callback != nullptr) {
    __sanitizer_set_death_callback(PrintCurrentCall);
  } else {
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, OnFatalSignal);
  }
  std::signal(SIGABRT, OnFatalSignal);
}

// ---- Settings

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// ---- Arguments

// What an argument position asks for.
enum class WantE {
  kEnv,
  kActor,
  kObject,
  kNumber,
  kInteger,
  kUnsigned,
  kBoolean,
  kString,
  kTable,
  kProxy,
  kGraph,
  kCurve,
  kPath,
};

struct CalleeC {
  std::string table;  // the "lib_" table of a game method; empty for a global function
  std::string name;
  std::vector<WantE> wants;
  std::string Text() const { return table.empty() ? name : table + "." + name; }
};

WantE WantOf(const std::string& name, const std::string& type) {
  if (name.rfind("envIndex", 0) == 0) return WantE::kEnv;
  if (name.rfind("actIndex", 0) == 0) return WantE::kActor;
  if (name.rfind("obIndex", 0) == 0) return WantE::kObject;
  if (type == "integer") return WantE::kInteger;
  if (type == "unsigned") return WantE::kUnsigned;
  if (type == "boolean") return WantE::kBoolean;
  if (type == "string") return WantE::kString;
  if (type == "table") return WantE::kTable;
  if (type == "userdata") return WantE::kProxy;
  if (type == "GraphMt") return WantE::kGraph;
  if (type == "CurveMt") return WantE::kCurve;
  if (type == "NavPathRefMeta") return WantE::kPath;
  return WantE::kNumber;
}

std::vector<WantE> WantsOf(const char* arguments) {
  std::vector<WantE> wants;
  std::string rest = arguments;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(", ");
    const std::string entry = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
    const std::size_t space = entry.find(' ');
    wants.push_back(WantOf(entry.substr(0, space), entry.substr(space + 1)));
  }
  return wants;
}

std::vector<CalleeC> Callees() {
  std::vector<CalleeC> callees;
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    if (IsLeftOut(function.row->name)) continue;
    callees.push_back({"", function.row->name, WantsOf(function.row->arguments)});
  }
  for (const ActorClassC* actorClass : GameActorClasses()) {
    for (const ActorMethodC& method : actorClass->methods) {
      CalleeC callee{std::string("lib_") + actorClass->typeName,
                     std::string("Cpp") + method.name,
                     {WantE::kEnv, WantE::kActor}};
      for (ActorArgumentE argument : method.arguments) {
        switch (argument) {
          case ActorArgumentE::kVector:
            callee.wants.insert(callee.wants.end(), 2, WantE::kNumber);
            break;
          case ActorArgumentE::kInteger: callee.wants.push_back(WantE::kInteger); break;
          case ActorArgumentE::kNonnegativeInteger: callee.wants.push_back(WantE::kUnsigned); break;
          case ActorArgumentE::kNumber: callee.wants.push_back(WantE::kNumber); break;
        }
      }
      callees.push_back(std::move(callee));
    }
  }
  return callees;
}

// One argument: pushed onto the stack and written as Lua text the same way.
struct ArgC {
  enum KindE { kNumber, kString, kBoolean, kNil, kKept } kind = kNil;
  double number = 0;
  std::string text;  // the string, or the key of a value kept in the table `fuzz`

  void Push(lua_State* state) const {
    switch (kind) {
      case kNumber: lua_pushnumber(state, number); break;
      case kString: lua_pushlstring(state, text.data(), text.size()); break;
      case kBoolean: lua_pushboolean(state, number != 0); break;
      case kNil: lua_pushnil(state); break;
      case kKept:
        lua_getglobal(state, "fuzz");
        lua_getfield(state, -1, text.c_str());
        lua_remove(state, -2);
        break;
    }
  }

  std::string Lua() const {
    switch (kind) {
      case kNumber: {
        if (number != number) return "0/0";
        if (number == HUGE_VAL) return "1/0";
        if (number == -HUGE_VAL) return "-1/0";
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", number);
        return buffer;
      }
      case kString: {
        std::string quoted = "\"";
        for (unsigned char c : text) {
          if (c == '"' || c == '\\')
            quoted += '\\', quoted += static_cast<char>(c);
          else if (c < 32 || c > 126)
            quoted += "\\" + std::to_string(c);
          else
            quoted += static_cast<char>(c);
        }
        return quoted + "\"";
      }
      case kBoolean: return number != 0 ? "true" : "false";
      case kNil: return "nil";
      case kKept: return "fuzz." + text;
    }
    return "nil";
  }
};

// Values that the kept table `fuzz` holds, made again now and then (a kill is a fine input).
const char* const kKeptValues =
    "fuzz = fuzz or {} "
    "fuzz.stdout = io.stdout fuzz.fn = print fuzz.list = {1, 2, 3} fuzz.empty = {} "
    "fuzz.graph = CppCreateGraph() "
    "fuzz.curve = CppCreateCurve(0, 0, 1, 1, 2, 0, 1) ";

const double kExtremes[] = {0,
                            1,
                            -1,
                            0.5,
                            2,
                            3,
                            7,
                            31,
                            32,
                            49,
                            50,
                            99,
                            100,
                            255,
                            256,
                            511,
                            512,
                            1e3,
                            65535,
                            65536,
                            16777217,
                            2147483647.0,
                            2147483648.0,
                            4294967295.0,
                            4294967296.0,
                            -2147483648.0,
                            1e30,
                            -1e30,
                            DBL_MAX,
                            -DBL_MAX,
                            FLT_MAX,
                            1e-40,
                            -0.0,
                            HUGE_VAL,
                            -HUGE_VAL,
                            NAN};

const char* const kStrings[] = {
    "",
    "x",
    "sweep",
    "default",
    "off",
    "cave",
    "ground",
    "testCpu",
    "P",
    "..",
    "\\",
    "broken.sps",
    "empty.sps",
    "cut.wav",
    "missing.png",
    "Areas\\Game.lua",
    "Media\\bug.sps",
    "SwarmCpp",
    "WobrinCpp",
    "HunterCpp",
    "TorchCpp",
    "SkyCpp",
    "CrystalCpp",
    "MyActorC",
    "%s%s%s%n",
    "name with blanks",
    "\xff\xfe",
    "a\nb",
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : random_() % n; }
  bool Chance(unsigned percent) { return Below(100) < percent; }

  ArgC Number(double value) { return {ArgC::kNumber, value, ""}; }

  ArgC AnyNumber() {
    switch (Below(4)) {
      case 0: return Number(static_cast<double>(Below(16)));
      case 1: return Number(std::ldexp(static_cast<double>(Below(1 << 20)), -12) - 128.0);
      default: return Number(kExtremes[Below(std::size(kExtremes))]);
    }
  }

  ArgC Index(const std::vector<int>& live) {
    if (!live.empty() && Chance(80)) return Number(live[Below(live.size())]);
    return AnyNumber();
  }

  ArgC Kept(const char* key) { return {ArgC::kKept, 0, key}; }

  // Any value at all: the wrong-type half of the arguments.
  ArgC Wild() {
    switch (Below(8)) {
      case 0: return {ArgC::kNil, 0, ""};
      case 1: return {ArgC::kBoolean, static_cast<double>(Below(2)), ""};
      case 2: return {ArgC::kString, 0, kStrings[Below(std::size(kStrings))]};
      case 3: {
        static const char* const kKeys[] = {"stdout", "fn",    "list", "empty",
                                            "graph",  "curve", "path", "proxy"};
        return Kept(kKeys[Below(std::size(kKeys))]);
      }
      default: return AnyNumber();
    }
  }

  struct LiveC {
    std::vector<int> envs, actors, objects;
  };

  ArgC For(WantE want, const LiveC& live) {
    if (Chance(15)) return Wild();
    switch (want) {
      case WantE::kEnv: return Index(live.envs);
      case WantE::kActor: return Index(live.actors);
      case WantE::kObject: return Index(live.objects);
      case WantE::kInteger:
      case WantE::kUnsigned:
        return Chance(50) ? Number(static_cast<double>(Below(8))) : AnyNumber();
      case WantE::kBoolean: return {ArgC::kBoolean, static_cast<double>(Below(2)), ""};
      case WantE::kString: return {ArgC::kString, 0, kStrings[Below(std::size(kStrings))]};
      case WantE::kTable: return Chance(50) ? Kept("list") : Kept("empty");
      case WantE::kProxy: return Kept("proxy");
      case WantE::kGraph: return Kept("graph");
      case WantE::kCurve: return Kept("curve");
      case WantE::kPath: return Kept("path");
      case WantE::kNumber: return AnyNumber();
    }
    return Wild();
  }

  std::vector<ArgC> Arguments(const CalleeC& callee, const LiveC& live) {
    std::vector<ArgC> arguments;
    for (WantE want : callee.wants) arguments.push_back(For(want, live));
    if (Chance(10)) {  // too few or too many
      const std::size_t count = Below(callee.wants.size() + 3);
      while (arguments.size() > count) arguments.pop_back();
      while (arguments.size() < count) arguments.push_back(Wild());
    }
    return arguments;
  }

 private:
  std::mt19937_64 random_;
};

class ScriptFuzzTest : public GameWorldTest {
 protected:
  void SetUp() override {
    area_ = LoadGameArea();
    // Reports go to the captured console, cleared as the run goes; no log is kept.
    std::filesystem::remove_all(dir_.Path() / "Engine Error Logs");
    dir_.WriteFile("broken.sps", "1 2 3 garbage\n$\n");
    dir_.WriteFile("empty.sps", "");
    dir_.WriteFile("cut.wav", "RIFF\x24\x00\x00\x00WAVEfmt ");
    state_ = Area(area_).GetVm().GetVm();
    for (const ActorClassC* actorClass : GameActorClasses())
      live_.actors.push_back(static_cast<int>(CreateActor(area_, actorClass->typeName)));
    MakeLiveObject();
    live_.envs = {static_cast<int>(area_)};
    KeepValues();
  }

  // The lights of the area hold shadow targets borrowed from the frame pipeline's pools: the
  // areas go first.
  void TearDown() override {
    world_->RemoveAllAreas();
    ReleaseFramePipeline();
  }

  // One frame of the world, drawn first as the main loop draws it (without a device, not drawn).
  // The frame is drawn even when the calls turned the area's drawing off, so what they queued
  // always reaches the renderer.
  void DrawAndStepFrame() {
    if (DX10GraphicsDevC* device = vptest::RenderWorld().device.get()) {
      AreaRenderViewC view(Area(area_), *world_, /*godRaysEnabled=*/true);
      RenderScreenPass(*device, view, screenCamera_);
      RenderFrame(*device, view);
    }
    Frame(1.0 / 60.0);
    if (gTextureDatabase != nullptr) world_->ResolveAreaTextures(*gTextureDatabase);
  }

  // A new actor with one object carrying every component kind.
  void MakeLiveObject() {
    ActorSetC& actors = *Area(area_).GetActorSet();
    const int actor = static_cast<int>(actors.CreateActor(RefC<ActorExtC>()));
    const HandleC<ActorC> handle = actors.GetActor(actor, "fuzz");
    const int object = static_cast<int>(actors.CreateObject(handle));
    const ObjectSpacesC spaces = Area(area_).GetObjectSpaces();
    ObjectC& live = *handle->GetObjectA(object);
    for (const ComponentAttachC& kind : ComponentKinds()) kind.attach(live, spaces);
    // Most addresses name the object with every component, the others its neighbours.
    live_.actors.insert(live_.actors.end(), 8, actor);
    live_.objects = {0, 1, object, object, object};
    liveActor_ = actor;
    liveObject_ = object;
  }

  void KeepValues() {
    const std::string address = std::to_string(area_) + ", " + std::to_string(liveActor_);
    const std::string code = std::string(kKeptValues) + "fuzz.path = CppPushNavRequest(" + address +
                             ", " + std::to_string(liveObject_) + ", 0, 0, 1, 0) " +
                             "fuzz.proxy = CppCreateSimProxy(" + address + ", " + address +
                             ", 'P')";
    if (luaL_dostring(state_, code.c_str()) != LUA_OK) {
      ADD_FAILURE() << "the kept values: " << lua_tostring(state_, -1);
    }
    lua_settop(state_, 0);
  }

  // Pushes the callee; false when the state has no such function.
  bool PushCallee(const CalleeC& callee) {
    if (callee.table.empty()) {
      lua_getglobal(state_, callee.name.c_str());
    } else {
      lua_getglobal(state_, callee.table.c_str());
      if (!lua_istable(state_, -1)) return false;
      lua_getfield(state_, -1, callee.name.c_str());
      lua_remove(state_, -2);
    }
    return lua_isfunction(state_, -1);
  }

  uint32_t area_ = 0;
  CameraC screenCamera_ = vptest::ScreenCamera();
  lua_State* state_ = nullptr;
  Generator::LiveC live_;
  int liveActor_ = 0, liveObject_ = 0;
};

TEST_F(ScriptFuzzTest, RandomCallsOnALiveGameAreaNeverRaiseOrCrash) {
  const long seconds = EnvNumber("VORPANE_SCRIPT_FUZZ_SECONDS", -1);
  const long maxCalls = EnvNumber("VORPANE_SCRIPT_FUZZ_CALLS", 0);
  // Two seconds by default; a number of calls alone sets no time limit.
  const long runSeconds = seconds >= 0 ? seconds : (maxCalls > 0 ? -1 : 2);
  const double limit = runSeconds >= 0 ? static_cast<double>(runSeconds) : HUGE_VAL;
  const std::uint64_t seed = static_cast<std::uint64_t>(EnvNumber("VORPANE_SCRIPT_FUZZ_SEED", 1));
  const bool trace = std::getenv("VORPANE_SCRIPT_FUZZ_TRACE") != nullptr;
  std::string bounds = runSeconds >= 0 ? std::to_string(runSeconds) + " s" : "";
  if (maxCalls > 0) bounds += (bounds.empty() ? "" : ", ") + std::to_string(maxCalls) + " calls";
  std::fprintf(stderr, "script fuzz: seed %llu, at most %s\n",
               static_cast<unsigned long long>(seed), bounds.c_str());
  for (const LeftOutC& entry : kLeftOut)
    std::fprintf(stderr, "  left out: %s (%s)\n", entry.name, entry.why);

  // No call may wait for a person: dialogs are cancelled, the console is at its end.
  vptest::ScriptedPerson person;
  std::istringstream noConsoleInput;
  os::SetConsoleInput(&noConsoleInput);
  InstallCrashReport();

  const std::vector<CalleeC> callees = Callees();
  Generator generate(seed);
  const auto start = std::chrono::steady_clock::now();
  long call = 0;
  for (; maxCalls == 0 || call < maxCalls; ++call) {
    if ((call & 255) == 0) {
      const std::chrono::duration<double> passed = std::chrono::steady_clock::now() - start;
      if (passed.count() > limit) break;
      out_.Clear();
    }
    // Frames between calls, so what the calls left behind meets the worker phase and the
    // renderer too; now and then a fresh live object and fresh kept values, as calls delete and
    // kill them.
    if (call % 64 == 63) DrawAndStepFrame();
    if (call % 4096 == 4095) {
      MakeLiveObject();
      KeepValues();
    }
    const CalleeC& callee = callees[generate.Below(callees.size())];
    const std::vector<ArgC> arguments = generate.Arguments(callee, live_);
    std::string text = callee.Text() + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) text += (i ? ", " : "") + arguments[i].Lua();
    text += ")";
    std::snprintf(gCall, sizeof gCall, "call %ld: %s", call, text.c_str());
    std::snprintf(gReplay, sizeof gReplay,
                  "replay: VORPANE_SCRIPT_FUZZ_SEED=%llu VORPANE_SCRIPT_FUZZ_CALLS=%ld "
                  "VORPANE_SCRIPT_FUZZ_TRACE=1 <this test binary> --gtest_filter='ScriptFuzz*'",
                  static_cast<unsigned long long>(seed), call + 1);
    if (trace) std::fprintf(stderr, "%s\n", gCall);

    lua_settop(state_, 0);
    if (!PushCallee(callee)) {
      ADD_FAILURE() << callee.Text() << " is not a function in the area's state";
      break;
    }
    for (const ArgC& argument : arguments) argument.Push(state_);
    if (lua_pcall(state_, static_cast<int>(arguments.size()), LUA_MULTRET, 0) != LUA_OK) {
      const char* message = lua_tostring(state_, -1);
      ADD_FAILURE() << gCall << "\nraised: " << (message ? message : "(no message)") << "\n"
                    << gReplay;
      break;
    }
    lua_settop(state_, 0);
    const RefC<AreaC> area = world_->GetArea(area_);
    if (area.IsNull() || area->GetExtension().IsNull()) {
      ADD_FAILURE() << gCall << "\nended the live area or took its game extension\n" << gReplay;
      break;
    }
  }
  os::SetConsoleInput(nullptr);
  std::snprintf(gCall, sizeof gCall, "the end of the run, after %ld calls", call);
  std::fprintf(stderr, "script fuzz: %ld calls over %zu functions and methods, seed %llu\n", call,
               callees.size(), static_cast<unsigned long long>(seed));
}

}  // namespace
