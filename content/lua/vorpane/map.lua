-- Levels drawn in the Tiled editor, for the vorpane module (vp.map, vp.load_map): a map loads into
-- the area in one call; its objects are found by type, name or layer, with their properties; and
-- markers are turned into the game's own things by a callback or a table of constructors keyed by
-- type or name. Written on the Vp tiled functions (docs/tiled-maps.md); docs/lua-module.md says
-- how a game uses it.
--
--   local level = vp.load_map("Maps\\level1.tmx", {scale = 32, nav = "bodies"})
--   level:ground_nav("ground") -- before a spawner makes an entity with agent = "ground"
--   level:spawn{hero = function(o) return MakeHero(o.cx, o.cy) end, coin = MakeCoin}
--   local door = level:find("exit")

local VpLoadTiledMap, VpGetTiledMapInfo, VpGetTiledMapLayers, VpGetTiledMapObjects =
  VpLoadTiledMap, VpGetTiledMapInfo, VpGetTiledMapLayers, VpGetTiledMapObjects
local VpUnloadTiledMap, VpGetEnvironmentIndex, CppReleaseObject =
  VpUnloadTiledMap, VpGetEnvironmentIndex, CppReleaseObject
local VpCreateGroundNavMap, VpRemapGroundNavMap = VpCreateGroundNavMap, VpRemapGroundNavMap

local map = {}

local Map = {}
Map.__index = Map

-- The centre of an object's shape in world units: a tile object's point is its bottom-left
-- corner, a rectangle's or an ellipse's its top-left, a point's or a polygon's itself. Turned
-- shapes keep their point's place (the centre would turn about it).
local function Centre(o)
  if o.rotation ~= 0 then return o.x, o.y end
  if o.shape == "tile" then return o.x + o.width / 2, o.y + o.height / 2 end
  if o.shape == "rectangle" or o.shape == "ellipse" or o.shape == "text" then
    return o.x + o.width / 2, o.y - o.height / 2
  end
  return o.x, o.y
end

-- Loads the map at `path` into the area. Options: `x`, `y` (the world point of the map's
-- top-left corner; by default the map is centred on the origin), `scale` (map pixels a unit, 32
-- by default), and what VpLoadTiledMap takes (`depth`, `z`, `hide`, `light`, `nav`). Answers
-- the map, or nil after the engine's report.
function map.load(path, options)
  options = options or {}
  local env = VpGetEnvironmentIndex()
  local scale = options.scale or 32
  local x, y = options.x, options.y
  local loadOptions = {depth = options.depth, z = options.z, hide = options.hide,
                       light = options.light, nav = options.nav}
  if x == nil or y == nil then
    -- Centred: the size is known once the file is read, so the map is read, measured, dropped
    -- and loaded again in its place only when the script left the place open.
    local probe = VpLoadTiledMap(env, path, 0, 0, scale, loadOptions)
    if probe == nil then return nil end
    local info = VpGetTiledMapInfo(probe)
    VpUnloadTiledMap(probe)
    -- What the cells cover, placed at 0, 0, centred (isometric, staggered and infinite maps
    -- cover other than width x tile width from the map's point).
    x = x or -(info.left + info.widthInUnits / 2)
    y = y or -(info.top - info.heightInUnits / 2)
  end
  local handle, act = VpLoadTiledMap(env, path, x, y, scale, loadOptions)
  if handle == nil then return nil end
  local self = setmetatable({handle = handle, act = act, env = env, path = path}, Map)
  self.info = VpGetTiledMapInfo(handle)
  self.properties = self.info.properties
  self.layers = VpGetTiledMapLayers(handle)
  self.objects = VpGetTiledMapObjects(handle)
  self.left, self.top = self.info.left, self.info.top
  self.right = self.info.left + self.info.widthInUnits
  self.bottom = self.info.top - self.info.heightInUnits
  for _, o in ipairs(self.objects) do o.cx, o.cy = Centre(o) end
  return self
end

-- ---- Looking things up --------------------------------------------------------------------------

-- The first object whose name is `name` (or whose id is the number `name`), or nil.
function Map:find(name)
  for _, o in ipairs(self.objects) do
    if o.name == name or o.id == name then return o end
  end
  return nil
end

-- Every object that matches all the fields of `filter` (`type`, `name`, `layer`, `shape`, or a
-- function of the object); a string is a type. In the map's order.
function Map:objects_of(filter)
  if type(filter) == "string" then filter = {type = filter} end
  local found = {}
  for _, o in ipairs(self.objects) do
    local ok
    if type(filter) == "function" then
      ok = filter(o)
    else
      ok = true
      for key, want in pairs(filter or {}) do
        if o[key] ~= want then ok = false end
      end
    end
    if ok then found[#found + 1] = o end
  end
  return found
end

-- The layer named `name`, or nil.
function Map:layer(name)
  for _, l in ipairs(self.layers) do
    if l.name == name then return l end
  end
  return nil
end

-- A property `name` of an object (its own or its template's) or a layer, given as `of`, or of the
-- map when `of` is nil; `fallback` when it has none.
function Map:property(name, of, fallback)
  local props = (of or self).properties
  local value = props and props[name]
  if value == nil then return fallback end
  return value
end

-- The world rectangle the map covers: left, bottom, right, top.
function Map:bounds() return self.left, self.bottom, self.right, self.top end

-- ---- Markers ------------------------------------------------------------------------------------

-- Turns markers into the game's things. `spawners` is a function called with every object that
-- has a type or a name, or a table of constructors keyed by type or name (the type is looked up
-- first); each is called with (object, map) and may answer what it made. Options: `remove` =
-- true releases the map's picture of every object spawned, so the game's own thing stands in its
-- place. Answers what was made, by object id, and how many objects were spawned.
function Map:spawn(spawners, options)
  local made, count = {}, 0
  for _, o in ipairs(self.objects) do
    local fn
    if type(spawners) == "function" then
      if o.type ~= "" or o.name ~= "" then fn = spawners end
    elseif type(spawners) == "table" then
      fn = (o.type ~= "" and spawners[o.type]) or (o.name ~= "" and spawners[o.name]) or nil
    end
    if fn then
      count = count + 1
      made[o.id] = fn(o, self)
      if options and options.remove then self:remove_picture(o) end
    end
  end
  return made, count
end

-- Releases the map's picture of an object (a tile object's sprite), if it has one.
function Map:remove_picture(o)
  if o.obIndex then
    CppReleaseObject(self.env, self.act, o.obIndex)
    o.obIndex = nil
  end
end

-- ---- Navigation and unloading -------------------------------------------------------------------

-- Makes a ground navigation map called `name` over the map's extent and builds it from the
-- area's navigation occluders (load with nav = "bodies", or mark shapes `nav`). Options:
-- `cell` (0.5 units), `jump` (7.5 units).
function Map:ground_nav(name, options)
  options = options or {}
  VpCreateGroundNavMap(self.env, name, options.cell or 0.5, self.left, self.bottom, self.right,
                       self.top, options.jump or 7.5)
  VpRemapGroundNavMap(self.env, name)
end

-- Releases everything the map made (its sprites, bodies and occluders; not what spawners made).
function Map:unload()
  if self.handle then VpUnloadTiledMap(self.handle) end
  self.handle = nil
end

return map
