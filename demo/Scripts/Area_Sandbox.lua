-- The second demo level: the sticker-knight sandbox that ships with the Tiled editor, loaded as
-- a map (VpLoadTiledMap), lit at dusk by a sun of our own. Its ground pieces are static bodies,
-- light occluders and navigation occluders, as their properties and ours say; the hero marker
-- of the map says where the wanderer would start.
--
-- Run it with VORPANE_DEMO_AREA=Areas\Sandbox.lua; VORPANE_SAMPLE_FRAMES=N ends the run after N
-- frames, ESC ends it too.

local limit = tonumber(os.getenv("VORPANE_SAMPLE_FRAMES") or "")
local mapPath = "/usr/share/doc/tiled/examples/sticker-knight/map/sandbox.tmx.gz"
local pixelsPerUnit = 32
local frames = 0

sandbox = {} -- what a test reads

function OnLoad()
  -- The map's 2528 x 1440 pixels, 79 x 45 units, centred on the origin.
  local map, act = VpLoadTiledMap(envIndex, mapPath, -39.5, 22.5, pixelsPerUnit, {hide = {"bounds"}})
  if map == nil then
    PrintLn("the sandbox map did not load")
    return
  end
  sandbox.map, sandbox.act = map, act
  CppSetAmbientColor(envIndex, 0.35, 0.3, 0.4)
  -- The sun: the map's sun picture stands in the parallax layer, left of the tower.
  local sun = CppCreateObject(envIndex, act)
  CppCreateLightZorvel(envIndex, act, sun, 0, 0, 0)
  CppSetLightPosition(envIndex, act, sun, -32, 10)
  CppSetLightRange(envIndex, act, sun, 70)
  CppSetLightColor(envIndex, act, sun, 1.0, 0.85, 0.6)
  CppSetShadowOpacity(envIndex, act, sun, 0.8)
  CppSetLightSourceRadius(envIndex, act, sun, 0.5)
  for _, o in ipairs(VpGetTiledMapObjects(map)) do
    if o.type == "hero" then sandbox.start = {o.x, o.y} end
  end
  local info = VpGetTiledMapInfo(map)
  CppSetCameraPosition(envIndex, 0, 0)
  CppSetCameraZoomOut(envIndex, 26)
  PrintLn("sandbox loaded: " .. info.bodies .. " bodies, hero at " ..
          string.format("%.2f, %.2f", sandbox.start[1], sandbox.start[2]))
end

function UpdateCamera(dt)
end

function UpdateArea(dt)
  frames = frames + 1
  if CppGetKeyPressed and CppGetKeyPressed(27) then CppGlobalShutdownHACK() end
  if limit and frames >= limit then
    PrintLn("sandbox ran " .. frames .. " frames")
    CppGlobalShutdownHACK()
  end
end
