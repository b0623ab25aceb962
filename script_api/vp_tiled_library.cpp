// Maps drawn in the Tiled editor, loaded into an area (map_builder/): a map loads as one actor
// whose objects carry its pictures, and the other functions answer what the map says (its
// objects, layers and properties) and unload it again.

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>

#include "foundation/stream_line.h"
#include "map_builder/loaded_maps.h"
#include "map_builder/map_cells.h"
#include "script_api/binding.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Every refusal of this library goes out through here as one line of the form "ERROR: <label>:
// <text>".
void ReportLine(const char* label, const std::string& text) {
  WriteErrorLine("ERROR: ", label, ": ", text);
}

// ---- Options -----------------------------------------------------------------------------------

// One key of the options table, its value on top of the stack (never nil): false when the value
// is refused, and `refusal` then finishes "option <key> ...".
struct MapOptionC {
  // The field looked up in the options table; keys not listed in kOptions are never read, so a
  // misspelt key is ignored without a report.
  const char* key;
  // Reads the value on top of the stack into the placement; it may fill the placement before it
  // refuses, since ReadOptions stops at the first refusal anyway.
  bool (*read)(lua_State* state, MapPlacementC& placement);
  // Null for the number options, whose message ReadOptions builds from kNumberLimit.
  const char* refusal;
};

// depth and z take numbers from -kNumberLimit to kNumberLimit.
constexpr double kNumberLimit = 1e6;

// The type test matters because lua_tonumber also converts numeric strings: "5" converts to 5 but
// is refused; inf and NaN fail isfinite; the bounds are inclusive, so 1e6 passes and 1000001
// fails.
bool ReadLimitedNumber(lua_State* state, double& value) {
  value = lua_tonumber(state, -1);
  return lua_type(state, -1) == LUA_TNUMBER && std::isfinite(value) && value >= -kNumberLimit &&
         value <= kNumberLimit;
}

// light = "bodies", nav = "bodies": false leaves the map's own properties alone.
bool ReadBodies(lua_State* state, bool& flag) {
  const int type = lua_type(state, -1);
  // The flag is set only by the exact string "bodies"; "Bodies" or "yes" leave it false.
  flag = type == LUA_TSTRING && std::string_view(lua_tostring(state, -1)) == "bodies";
  // false is accepted and leaves the flag false, while true is refused: its type is boolean but
  // lua_toboolean is nonzero, so it gets the "must be \"bodies\" or false" refusal.
  return flag || (type == LUA_TBOOLEAN && !lua_toboolean(state, -1));
}

const MapOptionC kOptions[] = {
    {"depth",
     [](lua_State* state, MapPlacementC& placement) {
       double value = 0;
       if (!ReadLimitedNumber(state, value)) return false;
       // The range check above keeps the rounded value inside int; lround rounds halves away from
       // zero, so 2.5 gives depth 3 and -2.5 gives -3.
       placement.depth = static_cast<int>(std::lround(value));
       return true;
     },
     nullptr},
    {"z",
     [](lua_State* state, MapPlacementC& placement) {
       double value = 0;
       if (!ReadLimitedNumber(state, value)) return false;
       placement.z = static_cast<float>(value);
       // The flag, not the value, records that the script gave z, since any finite number in
       // range, 0 among them, is a valid z.
       placement.zGiven = true;
       return true;
     },
     nullptr},
    {"light",
     [](lua_State* state, MapPlacementC& placement) {
       return ReadBodies(state, placement.lightBodies);
     },
     "must be \"bodies\" or false"},
    {"nav",
     [](lua_State* state, MapPlacementC& placement) {
       return ReadBodies(state, placement.navBodies);
     },
     "must be \"bodies\" or false"},
    {"hide",
     [](lua_State* state, MapPlacementC& placement) {
       // A table is required even when empty; an empty table is accepted and hides nothing.
       if (!lua_istable(state, -1)) return false;
       // Only the sequence 1..rawlen is walked, without a __len metamethod; string keys such as
       // hide = {ground = true} are not read.
       const int count = static_cast<int>(lua_rawlen(state, -1));
       for (int i = 1; i <= count; ++i) {
         lua_rawgeti(state, -1, i);
         // Non-string entries are skipped without a report, so {"walls", 3} hides only "walls";
         // the type test also keeps numbers from being converted to names.
         if (lua_type(state, -1) == LUA_TSTRING) placement.hide.insert(lua_tostring(state, -1));
         lua_pop(state, 1);
       }
       return true;
     },
     "must be a table of layer names"},
};

// The options table at `index`: absent or nil is no options; anything else but a table fails.
bool ReadOptions(lua_State* state, int index, const char* label, MapPlacementC& placement) {
  // Options are optional: no sixth argument, or nil there, leaves the placement at its defaults.
  if (lua_gettop(state) < index || lua_isnil(state, index)) return true;
  if (!lua_istable(state, index)) {
    ReportLine(label, "options must be a table");
    return false;
  }
  for (const MapOptionC& option : kOptions) {
    lua_getfield(state, index, option.key);
    // The nil test short-circuits, so no read function ever sees nil and an absent key keeps its
    // default.
    const bool accepted = lua_isnil(state, -1) || option.read(state, placement);
    lua_pop(state, 1);
    if (!accepted) {
      // Number options have no refusal text of their own, so their message is built here from the
      // same limit that ReadLimitedNumber enforces.
      const std::string refusal =
          option.refusal != nullptr ? option.refusal
                                    : "must be a number from " + FormatStreamValue(-kNumberLimit) +
                                          " to " + FormatStreamValue(kNumberLimit);
      // Only the first refused option is reported; the loop returns at once, so later keys are not
      // checked.
      ReportLine(label, std::string("option ") + option.key + " " + refusal);
      return false;
    }
  }
  return true;
}

// ---- Answers -----------------------------------------------------------------------------------

const LoadedMapC* MapOf(lua_State* state, const char* label) {
  int handle = 0;
  // The handle is the only argument; if the read fails, null is returned without a line of this
  // library's own.
  if (!ReadArgs(state, label, handle)) return nullptr;
  const LoadedMapC* loaded = FindLoadedMap(handle);
  // A handle that was unloaded, or never issued, gets one line naming the number.
  if (loaded == nullptr)
    ReportLine(label, "no map is loaded with handle " + std::to_string(handle));
  return loaded;
}

// A property's value as Lua sees it: booleans and numbers as such, everything else as text.
void PushProperty(lua_State* state, const TiledPropertyC& property) {
  if (property.type == "bool") {
    // Only the exact text "true" gives true; any other value of a bool property, "True" included,
    // gives false.
    lua_pushboolean(state, property.value == "true");
  } else if (property.type == "int" || property.type == "float") {
    char* end = nullptr;
    const double value = std::strtod(property.value.c_str(), &end);
    // Only the start of the text has to parse: "12abc" gives 12, "abc" stays text, and "inf" or
    // "nan" parse but fail isfinite and also stay text.
    if (end != property.value.c_str() && std::isfinite(value)) {
      lua_pushnumber(state, value);
    } else {
      lua_pushstring(state, property.value.c_str());
    }
  } else {
    lua_pushstring(state, property.value.c_str());
  }
}

void PushProperties(lua_State* state, const std::vector<TiledPropertyC>& properties) {
  // Pre-sized for the hash part; if two properties share a name, the later one overwrites the
  // earlier in the table.
  lua_createtable(state, 0, static_cast<int>(properties.size()));
  for (const TiledPropertyC& property : properties) {
    PushProperty(state, property);
    lua_setfield(state, -2, property.name.c_str());
  }
}

int LoadTiledMap(lua_State* state, const char* label) {
  MapPlacementC placement;
  // The options are read at index 6 before the stack is cut to five values, so the cut removes the
  // options table and any extra arguments before ReadArgs reads the positional ones.
  if (!ReadOptions(state, 6, label, placement)) return kScriptFailure;
  lua_settop(state, std::min(lua_gettop(state), 5));
  int envIndex = 0;
  std::string path;
  if (!ReadArgs(state, label, envIndex, path, placement.x, placement.y, placement.pixelsPerUnit)) {
    return kScriptFailure;
  }
  // Sizes and points of the map are later divided by pixelsPerUnit, so 0, a negative value or NaN
  // is refused here; with 0, widthInUnits would come out infinite.
  if (!std::isfinite(placement.pixelsPerUnit) || placement.pixelsPerUnit <= 0 ||
      !std::isfinite(placement.x) || !std::isfinite(placement.y)) {
    ReportLine(label, "the position must be finite and pixelsPerUnit above 0");
    return kScriptFailure;
  }
  // The cast turns a negative index into a large unsigned one before the lookup; the envIndex < 0
  // test below refuses it whatever GetArea answered.
  RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  if (envIndex < 0 || area.IsNull()) {
    ReportLine(label, "no area with envIndex " + std::to_string(envIndex));
    return kScriptFailure;
  }
  std::string error;
  const LoadedMapC* loaded = LoadMapIntoArea(*area, path, placement, label, error);
  if (loaded == nullptr) {
    // An empty error adds no line here.
    if (!error.empty()) ReportLine(label, error);
    return kScriptFailure;
  }
  // Two results: the handle for the other functions, and the actor index as an int.
  return Push(state, loaded->handle, static_cast<int>(loaded->actorIndex));
}

int UnloadTiledMap(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  // Only the handle goes to UnloadMap, and loaded is not touched afterwards.
  UnloadMap(loaded->handle, label);
  return 0;
}

int TiledMapInfo(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  const TiledMapC& map = loaded->map;
  const MapPlacementC& at = loaded->placement;
  // What the map's cells cover, in the world: its top-left corner is the placement's point but
  // on infinite maps, whose chunks may lie left of and above the map's origin.
  const MapPixelRectC drawn = MapDrawnRect(map);
  // The corner comes from the drawn rectangle, not from (x, y): a chunk of an infinite map that
  // lies left of the origin moves left and top past the placement point.
  const MapWorldPointC corner = MapPixelToWorld(at, drawn.left, drawn.top);
  PushRecord(state, "orientation", TiledOrientationName(map.orientation), "width", map.width,
             "height", map.height, "tileWidth", map.tileWidth, "tileHeight", map.tileHeight,
             "actIndex", loaded->actorIndex, "pixelsPerUnit", at.pixelsPerUnit, "x", at.x, "y",
             at.y, "left", corner.x, "top", corner.y, "widthInUnits",
             drawn.width / at.pixelsPerUnit, "heightInUnits", drawn.height / at.pixelsPerUnit,
             "bodies", loaded->bodies, "dynamicBodies", loaded->dynamicBodies, "lightOccluders",
             loaded->lightOccluders, "navOccluders", loaded->navOccluders);
  // The properties table goes into the record that PushRecord left on top.
  PushProperties(state, map.properties);
  lua_setfield(state, -2, "properties");
  return 1;
}

int TiledMapLayers(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  const TiledMapC& map = loaded->map;
  lua_createtable(state, static_cast<int>(map.layers.size()), 0);
  for (std::size_t i = 0; i < map.layers.size(); ++i) {
    const TiledLayerC& layer = map.layers[i];
    // loaded->layers is read at the same index as map.layers, so the two lists are taken to hold
    // one entry per layer in the same order.
    const MapLayerInfoC& built = loaded->layers[i];
    PushRecord(state, "name", layer.name, "group", layer.group, "kind",
               TiledLayerKindName(layer.kind), "visible", layer.visible, "opacity", layer.opacity,
               "depth", built.depth, "lastDepth", built.lastDepth, "z", built.z, "lastZ",
               built.lastZ, "sprites", built.sprites, "objects",
               static_cast<double>(layer.objects.size()));
    PushProperties(state, layer.properties);
    lua_setfield(state, -2, "properties");
    // rawseti stores the record at 1-based position i + 1 and pops it, so the list table is back
    // on top for the next layer.
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// Every object of every object layer, in the map's order, placed in the world: x and y are the
// object's own point (a rectangle's top-left, a tile object's bottom-left, a point), width and
// height in world units, points relative to (x, y) with y upwards.
int TiledMapObjects(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  const MapPlacementC& at = loaded->placement;
  lua_newtable(state);
  // A running count across all layers keeps the list dense from 1, whatever layer each object
  // comes from.
  int count = 0;
  for (const TiledLayerC& layer : loaded->map.layers) {
    for (const TiledObjectC& object : layer.objects) {
      const MapWorldPointC point = ObjectPointInWorld(at, layer, object);
      PushRecord(state, "id", object.id, "name", object.name, "type", object.type, "shape",
                 TiledShapeName(object.shape), "layer", layer.name, "x", point.x, "y", point.y,
                 "width", object.width / at.pixelsPerUnit, "height",
                 object.height / at.pixelsPerUnit, "rotation",
                 -object.rotation * std::numbers::pi / 180.0, "gid", TiledGidTile(object.gid),
                 "visible", object.visible);
      // Objects that got no sprite simply have no obIndex field, so a script reads nil.
      if (auto sprite = loaded->objectSprites.find(object.id);
          sprite != loaded->objectSprites.end()) {
        SetField(state, "obIndex", sprite->second);
      }
      if (!object.points.empty()) {
        lua_createtable(state, static_cast<int>(object.points.size()), 0);
        for (std::size_t i = 0; i < object.points.size(); ++i) {
          // Points are scaled and their y is negated; for example, (32, 64) at 32 pixels per unit
          // becomes {1, -2}, relative to the object's point.
          const double xy[] = {object.points[i].x / at.pixelsPerUnit,
                               -object.points[i].y / at.pixelsPerUnit};
          PushList<double>(state, xy);
          lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
        lua_setfield(state, -2, "points");
      }
      // An object without text has no text field at all, rather than an empty string.
      if (!object.text.empty()) SetField(state, "text", object.text);
      PushProperties(state, object.properties);
      lua_setfield(state, -2, "properties");
      lua_rawseti(state, -2, ++count);
    }
  }
  return 1;
}

constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"VpLoadTiledMap", LoadTiledMap, kGetter,
     "envIndex integer, path string, x number, y number, pixelsPerUnit number, options table",
     "map number, actIndex number",
     "Loads the Tiled map at `path` (.tmx, .tmx.gz) into area `envIndex` with its top-left corner "
     "at (`x`, `y`) in units and `pixelsPerUnit` map pixels to a unit; `options` may give `depth`, "
     "`z`, `hide`, and `light`/`nav` = \"bodies\" (every static body also an occluder). Answers "
     "the map handle and the index of the actor holding its sprites, or nil after one ERROR line "
     "naming the file."},
    {"VpGetTiledMapInfo", TiledMapInfo, kGetter, "map integer", "info table",
     "A {record} of the map's size in tiles and in units (`widthInUnits`, `heightInUnits` of "
     "what its cells cover, whose top-left corner is (`left`, `top`)), orientation, placement, "
     "counts of the static and dynamic bodies and occluders it made, and its custom "
     "properties."},
    {"VpGetTiledMapLayers", TiledMapLayers, kGetter, "map integer", "layers table",
     "A {list} of the map's layers in drawing order, each a record of its name, kind, "
     "visibility, opacity 0-1, depths and custom properties."},
    {"VpGetTiledMapObjects", TiledMapObjects, kGetter, "map integer", "objects table",
     "A {list} of every object, each a record of its name, type, shape, position and size in "
     "world units, points, custom properties and the `obIndex` of its sprite where it has one."},
    {"VpUnloadTiledMap", UnloadTiledMap, kAction, "map integer", "",
     "Releases the map's actor with every sprite, body and occluder it made, and forgets the "
     "handle."},
};

}  // namespace

const ScriptLibraryC kTiledLibrary = {
    "tiled maps",
    "RegisterTiledLibrary",
    kFunctions,
    {},
    "Levels drawn in the Tiled map editor: a map loads into an existing area as one actor whose "
    "objects carry its tiles, tile objects and image layers as sprites; object shapes become "
    "static or dynamic bodies, light occluders and navigation occluders by their properties "
    "(docs/tiled-maps.md). "
    "The area must exist (`envIndex`) before a map loads into it."};
