-- vorpane: the engine's Lua module for game authors, written on the flat script functions.
--
--   local vp = require("vorpane")
--   local crate = vp.entity{x = 4, y = 6, sprite = {image = "Media\\crate.png"},
--                           body = {shape = "box", w = 1, h = 1, mass = 1},
--                           shadow = true, nav = "block"}
--   function vp.on_key_pressed(key) if key == "space" then crate:impulse(0, 8) end end
--   function UpdateArea(dt) vp.update(dt) end
--
-- An entity is one actor with one object; the table names its components, and their shapes come
-- from one description (a box is the body's box, the light occluder's box and the navigation
-- occluder's box). The actor's automatic sync, which the engine runs after every script phase,
-- keeps every component on the body, so no script copies positions. Callbacks replace polling:
-- input from the presses and releases the input driver latched for the frame (a tap shorter than
-- a frame is seen once), contacts from the bodies' collision events, events from the event
-- system, and timers. vp.update(dt), called from the area's UpdateArea, runs them.
--
-- A native actor type's objects come from the same tables: vp.actor(typeName) answers the actor
-- with its type's methods, and actor:object{...} makes each of its objects.
--
-- Nothing here runs unless called: an area that never requires the module pays nothing, and
-- vp.update only asks the engine for what some callback needs. docs/lua-module.md documents
-- every function.

local keys = require("vorpane.keys")

-- The engine functions as upvalues: a call then skips the global table, which keeps the
-- module's calls as cheap as a game's own flat ones.
local CppActorSetAutoBatchObjectSync, CppAddBoxToCollision, CppAddBoxToLightObjectShape =
  CppActorSetAutoBatchObjectSync, CppAddBoxToCollision, CppAddBoxToLightObjectShape
local CppAddCircleToCollision, CppAddTriangleToLightObjectShape, CppApplyImpulseCollision =
  CppAddCircleToCollision, CppAddTriangleToLightObjectShape, CppApplyImpulseCollision
local CppComputeMomentForBox, CppCreateActor, CppCreateClipHandle =
  CppComputeMomentForBox, CppCreateActor, CppCreateClipHandle
local CppCreateClipHandleFromImage, CppCreateCollisionZorvel, CppCreateEventZorvel =
  CppCreateClipHandleFromImage, CppCreateCollisionZorvel, CppCreateEventZorvel
local CppCreateLightObjectZorvel, CppCreateLightZorvel, CppCreateNavOccZorvel =
  CppCreateLightObjectZorvel, CppCreateLightZorvel, CppCreateNavOccZorvel
local CppCreateObject, CppCreateSoundEmitZorvel, CppCreateSpriteZorvel =
  CppCreateObject, CppCreateSoundEmitZorvel, CppCreateSpriteZorvel
local CppCreateStaticCollisionZorvel, CppDrawText, CppEnableCollision =
  CppCreateStaticCollisionZorvel, CppDrawText, CppEnableCollision
local CppEnableDebugDrawEvent, CppEnableDebugDrawLighting, CppEnableDebugDrawSprite =
  CppEnableDebugDrawEvent, CppEnableDebugDrawLighting, CppEnableDebugDrawSprite
local CppGetCameraPosition, CppGetCollisionEventsFromZorvel, CppGetMouseWorldCoords =
  CppGetCameraPosition, CppGetCollisionEventsFromZorvel, CppGetMouseWorldCoords
local CppGetObjectPosition, CppGetObjectRotation, CppGetPositionCollision =
  CppGetObjectPosition, CppGetObjectRotation, CppGetPositionCollision
local CppGetRotationCollision, CppGetVelocityCollision, CppLuaSetGroupCollision =
  CppGetRotationCollision, CppGetVelocityCollision, CppLuaSetGroupCollision
local CppNavOccAddBox, CppNavOccAddTriangle, CppNavOccEnable =
  CppNavOccAddBox, CppNavOccAddTriangle, CppNavOccEnable
local CppPlaySprite, CppPushEventToEventZorvel, CppReleaseActor =
  CppPlaySprite, CppPushEventToEventZorvel, CppReleaseActor
local CppSetCameraPosition, CppSetCameraZoomOut, CppSetChannelAutoEmitSync =
  CppSetCameraPosition, CppSetCameraZoomOut, CppSetChannelAutoEmitSync
local CppSetChannelLoopCount, CppSetChannelVolume, CppSetCollisionIsSensorShape =
  CppSetChannelLoopCount, CppSetChannelVolume, CppSetCollisionIsSensorShape
local CppSetEnabledDebugDrawPhysics, CppSetEnvironmentPathDrawEnable, CppSetLightColor =
  CppSetEnabledDebugDrawPhysics, CppSetEnvironmentPathDrawEnable, CppSetLightColor
local CppSetLightRange, CppSetLightSourceRadius, CppSetLightVolumetricOpacity =
  CppSetLightRange, CppSetLightSourceRadius, CppSetLightVolumetricOpacity
local CppSetLightVolumetricRange, CppSetObjectPosition, CppSetObjectRotation =
  CppSetLightVolumetricRange, CppSetObjectPosition, CppSetObjectRotation
local CppSetShadowOpacity, CppSetSoundEmitPlaySound, CppSetSpriteClip =
  CppSetShadowOpacity, CppSetSoundEmitPlaySound, CppSetSpriteClip
local CppSetSpriteDepth, CppSetSpriteFps, CppSetSpriteHorizontalFlip =
  CppSetSpriteDepth, CppSetSpriteFps, CppSetSpriteHorizontalFlip
local CppSetSpriteScale, CppSetVelocityCollision, CppSetZSprite =
  CppSetSpriteScale, CppSetVelocityCollision, CppSetZSprite
local CppSoundEmitAddSound, CppStandardZorvelSync, VpGetEnvironmentIndex =
  CppSoundEmitAddSound, CppStandardZorvelSync, VpGetEnvironmentIndex
local VpGetKeyHeld, VpGetKeyPresses, VpGetKeyTransitions =
  VpGetKeyHeld, VpGetKeyPresses, VpGetKeyTransitions
local CppEnableCollisionAsRouge, CppPauseSprite, CppCreateNavAgentZorvel =
  CppEnableCollisionAsRouge, CppPauseSprite, CppCreateNavAgentZorvel
local VpGetEntityPosition, CppPrintAndLogError = VpGetEntityPosition, CppPrintAndLogError
local traceback = debug.traceback

local vp = {keys = keys}

-- The area the module works in: the one whose state loaded it.
vp.env = VpGetEnvironmentIndex()
local env = vp.env
vp.map = require("vorpane.map"); vp.load_map = vp.map.load

local byActor = {}   -- live entities by actor index
local listening = {} -- entities whose contacts are read, in creation order
local timers = {}
local bindings = {}  -- key code -> functions called on its press
local now = 0
-- Actors of entities destroyed while the engine hands out events, released at the next contact
-- read (vp.update, later in the same script phase): released at once, the bodies would still be
-- named in the contacts the physics step recorded, and reading those reports each one.
local heldActors, isHeld, holdReleases = {}, {}, false

-- ---- Calling the game's functions -------------------------------------------------------------

-- Every callback runs protected. A failing one is reported as the engine reports a failed script
-- call (its kind line, "-LUA ERROR- ", then the value), the message naming the game's file and
-- line and the traceback through the module after it; the frame's other callbacks still run.
local function Traceback(message)
  return traceback(tostring(message), 2)
end

local function Report(message)
  CppPrintAndLogError("run error")
  CppPrintAndLogError("-LUA ERROR- ")
  CppPrintAndLogError(message)
end

local function Call(fn, ...)
  local ok, message = xpcall(fn, Traceback, ...)
  if not ok then Report(message) end
end

-- The level, for error() in a module function the game called, of the game's own code: the
-- first Lua function on the stack outside the module's files (a spawner of vorpane.map that
-- answers `return vp.entity{...}` leaves no frame of its own, being a tail call).
local kModuleSource = debug.getinfo(1, "S").source:gsub("%.lua$", "")

local function GameLevel()
  local level = 3 -- the caller of the function that asks
  while true do
    local info = debug.getinfo(level, "S")
    if not info then return 2 end
    if info.what ~= "C" and info.source:sub(1, #kModuleSource) ~= kModuleSource then
      return level - 1
    end
    level = level + 1
  end
end

-- ---- Shapes -------------------------------------------------------------------------------------

-- A shape description's kind and size, as plain values (making an entity builds no tables of its
-- own): "box", w, h for {shape = "box", w = , h = } and "circle", radius for {shape = "circle",
-- radius = }; nil for anything that is not a table. An unknown shape name is an error, raised
-- at the level of the module function the game called (ShapeOf < CheckShapes < that function).
local function ShapeOf(desc)
  if type(desc) ~= "table" then return nil end
  local kind = desc.shape
  if kind == "circle" then return "circle", desc.radius or (desc.w and desc.w / 2) or 0.5 end
  if kind ~= nil and kind ~= "box" then
    error("vorpane: unknown shape: " .. tostring(kind) .. " (box or circle)", 4)
  end
  local w = desc.w or 1
  return "box", w, desc.h or w
end

-- A description that cannot be made fails before anything is. Answers the entity's shape: the
-- body's, else the description's shape, else a unit box.
local kLightNumbers = {"range", "shadow", "radius", "volumetric", "volumetric_range"}

local function CheckShapes(desc)
  -- light.shadow is an opacity, unlike the entity's shadow = true: a boolean there would reach
  -- the engine as a bad argument and be reported far from here
  local light = desc.light
  if type(light) == "table" then
    for _, key in ipairs(kLightNumbers) do
      local value = light[key]
      if value ~= nil and type(value) ~= "number" then
        error("vorpane: light." .. key .. " must be a number, not " .. type(value), 3)
      end
    end
  end
  ShapeOf(desc.shadow)
  ShapeOf(desc.nav)
  local kind, a, b = ShapeOf(desc.body)
  if kind then
    ShapeOf(desc.shape)
    return kind, a, b
  end
  kind, a, b = ShapeOf(desc.shape)
  if kind then return kind, a, b end
  return "box", 1, 1
end

-- A circle's outline for the occluders, which take boxes and triangles only: eight triangles
-- about the centre.
local function CircleTriangles(radius, add)
  local n = 8
  for i = 0, n - 1 do
    local a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
    add(0, 0, radius * math.cos(a), radius * math.sin(a), radius * math.cos(b),
        radius * math.sin(b))
  end
end

-- ---- Components ---------------------------------------------------------------------------------

local Entity, BodyEntity = {}, {} -- the entity's methods; BodyEntity's read its body (below)

local function MakeBody(self, body, kind, a, b, x, y, angle)
  local act, ob = self.act, self.ob
  local mass = body.mass or 1
  if body.static then
    CppCreateStaticCollisionZorvel(env, act, ob, x, y, angle, 0, 0)
  else
    local moment = body.moment
    if not moment then
      moment = kind == "circle" and mass * a * a / 2 or CppComputeMomentForBox(env, mass, a, b)
    end
    CppCreateCollisionZorvel(env, act, ob, x, y, angle, mass, moment)
  end
  local elasticity, friction = body.elasticity or 0, body.friction or 0.7
  if kind == "circle" then
    CppAddCircleToCollision(env, act, ob, a, elasticity, friction, body.dx or 0, body.dy or 0)
  else
    CppAddBoxToCollision(env, act, ob, a, b, elasticity, friction)
  end
  if body.group then CppLuaSetGroupCollision(env, act, ob, body.group) end
  -- A sensor records what overlaps it and pushes nothing away.
  if body.sensor then CppSetCollisionIsSensorShape(env, act, ob, true) end
  -- A rogue body collides but the solver never moves it: the game places it.
  if body.rogue then
    CppEnableCollisionAsRouge(env, act, ob)
  else
    CppEnableCollision(env, act, ob)
  end
  self.body = true
  setmetatable(self, BodyEntity)
end

-- Clip handles by actor, then by sheet and clip name: a clip loads once an actor however many of
-- its sprites show it.
local clipCache = {}

local function ClipOf(act, sheet, name)
  local cache = clipCache[act]
  if not cache then
    cache = {}
    clipCache[act] = cache
  end
  local key = sheet .. "\n" .. name
  local clip = cache[key]
  if clip == nil then
    clip = CppCreateClipHandle(env, act, sheet, name)
    cache[key] = clip
  end
  return clip
end

-- Objects whose clips the module set playing, for vp.pause_sprites.
local animated = setmetatable({}, {__mode = "k"})

local function MakeSprite(self, sprite)
  local act, ob = self.act, self.ob
  local clip
  if sprite.image then
    clip = CppCreateClipHandleFromImage(env, act, sprite.image)
  else
    self.sheet, self.clip = sprite.sheet, sprite.clip or "default"
    clip = ClipOf(act, self.sheet, self.clip)
  end
  CppCreateSpriteZorvel(env, act, ob)
  if type(clip) == "number" then CppSetSpriteClip(env, act, ob, clip) end
  if sprite.depth then CppSetSpriteDepth(env, act, ob, sprite.depth) end
  if sprite.z then CppSetZSprite(env, act, ob, sprite.z) end
  if sprite.sx or sprite.sy then
    CppSetSpriteScale(env, act, ob, sprite.sx or 1, sprite.sy or sprite.sx or 1)
  end
  if sprite.fps then CppSetSpriteFps(env, act, ob, sprite.fps) end
  if sprite.flip then CppSetSpriteHorizontalFlip(env, act, ob, true) end
  if sprite.play then
    CppPlaySprite(env, act, ob)
    animated[self] = true
  elseif sprite.pause then
    CppPauseSprite(env, act, ob)
  end
end

local function MakeShadow(self, kind, a, b)
  local act, ob = self.act, self.ob
  CppCreateLightObjectZorvel(env, act, ob)
  if kind == "circle" then
    CircleTriangles(a, function(...) CppAddTriangleToLightObjectShape(env, act, ob, ...) end)
  else
    CppAddBoxToLightObjectShape(env, act, ob, 0, 0, a, b)
  end
end

local function MakeNav(self, kind, a, b)
  local act, ob = self.act, self.ob
  CppCreateNavOccZorvel(env, act, ob)
  if kind == "circle" then
    CircleTriangles(a, function(...) CppNavOccAddTriangle(env, act, ob, ...) end)
  else
    CppNavOccAddBox(env, act, ob, a, b)
  end
  CppNavOccEnable(env, act, ob)
end

local function MakeLight(self, light)
  local act, ob = self.act, self.ob
  CppCreateLightZorvel(env, act, ob, 0, 0, 0)
  if light.range then CppSetLightRange(env, act, ob, light.range) end
  local c = light.color
  if c then CppSetLightColor(env, act, ob, c[1], c[2], c[3]) end
  if light.shadow then CppSetShadowOpacity(env, act, ob, light.shadow) end
  if light.radius then CppSetLightSourceRadius(env, act, ob, light.radius) end
  if light.volumetric then
    CppSetLightVolumetricOpacity(env, act, ob, light.volumetric)
    CppSetLightVolumetricRange(env, act, ob, light.volumetric_range or light.range or 4)
  end
end

-- A sound file is added to the actor once; playing it again reuses its handle.
local function SoundHandle(self, file, is2d)
  local key = (is2d and "2d:" or "3d:") .. file
  self.soundFiles = self.soundFiles or {}
  local handle = self.soundFiles[key]
  if handle == nil then
    handle = CppSoundEmitAddSound(env, self.act, file, is2d)
    if type(handle) ~= "number" then return nil end
    self.soundFiles[key] = handle
    self.sounds = self.sounds or {}
    self.sounds[#self.sounds + 1] = handle
  end
  return handle
end

local function MakeSound(self, sound)
  CppCreateSoundEmitZorvel(env, self.act, self.ob)
  self.sounds = self.sounds or {}
  if sound.file then
    local handle = SoundHandle(self, sound.file, sound.is2d == true)
    if handle and sound.play ~= false then self:play_sound(#self.sounds, sound) end
  end
end

-- Adds every component the description names to the entity's object, which stands at x, y;
-- kind, a, b is the entity's shape (CheckShapes). Answers the agent's map name when the engine
-- refused the agent (no navigation map of that name), else nil.
local function MakeComponents(self, desc, x, y, angle, kind, a, b)
  if desc.body then MakeBody(self, desc.body, kind, a, b, x, y, angle) end
  if desc.sprite then MakeSprite(self, desc.sprite) end
  -- shadow and nav take the entity's shape (true, "block") or a shape of their own
  local shadow, nav = desc.shadow, desc.nav
  if type(shadow) == "table" then MakeShadow(self, ShapeOf(shadow))
  elseif shadow then MakeShadow(self, kind, a, b) end
  if type(nav) == "table" then MakeNav(self, ShapeOf(nav))
  elseif nav then MakeNav(self, kind, a, b) end
  if desc.light then MakeLight(self, desc.light) end
  if desc.sound then MakeSound(self, desc.sound) end
  if desc.event then
    CppCreateEventZorvel(env, self.act, self.ob, x, y, desc.event.radius or 1)
  end
  if desc.agent and CppCreateNavAgentZorvel(env, self.act, self.ob, desc.agent) == 0 then
    return desc.agent
  end
end

-- Makes an object on the actor from its description, its components placed on it: the spawn
-- code that entities and the objects of vp.actor share. Nil when the engine refused the object;
-- the map name as a second value when it refused the agent.
local function NewObject(act, desc, owned, kind, a, b)
  local ob = CppCreateObject(env, act)
  if type(ob) ~= "number" or ob < 0 then return nil end
  -- Only keys with values: a key set to nil still takes a slot, and a table that outgrows its
  -- slots is rebuilt.
  local self = setmetatable({env, act, ob, act = act, ob = ob, env = env,
                             position = VpGetEntityPosition}, Entity)
  if not owned then self.borrowed = true end
  if desc.name then self.name = desc.name end
  local x, y, angle = desc.x or 0, desc.y or 0, desc.angle or 0
  CppSetObjectPosition(env, act, ob, x, y)
  if angle ~= 0 then CppSetObjectRotation(env, act, ob, angle) end
  local refusedMap = MakeComponents(self, desc, x, y, angle, kind, a, b)
  if desc.on_contact then self.on_contact = desc.on_contact end
  if desc.on_event then self.on_event = desc.on_event end
  CppStandardZorvelSync(env, act, ob)
  return self, refusedMap
end

-- ---- Entities -----------------------------------------------------------------------------------

Entity.__index = Entity
BodyEntity.__index = BodyEntity

-- Forgets what the module kept for a released actor and its objects.
local function Forget(act)
  clipCache[act] = nil
  for e in pairs(animated) do
    if e.act == act then animated[e] = nil end
  end
end

-- Makes an entity from its description (see docs/lua-module.md); nil when the engine refused
-- its actor. An agent the engine refuses is an error: the entity would fail in every navigation
-- call from then on, far from the cause (a spawner run before the map's ground_nav).
function vp.entity(desc)
  desc = desc or {}
  local kind, a, b = CheckShapes(desc)
  local act = CppCreateActor(env, desc.type or "")
  if type(act) ~= "number" or act < 0 then return nil end
  local self, refusedMap = NewObject(act, desc, true, kind, a, b)
  if not self or refusedMap ~= nil then
    Forget(act)
    CppReleaseActor(env, act)
  end
  if not self then return nil end
  if refusedMap ~= nil then
    local name = string.format("%q", tostring(refusedMap))
    error("vorpane: the entity's agent needs a ground map " .. name .. " and there is none: " ..
          "make the map first (map:ground_nav(" .. name .. "), groundNavMap = " .. name ..
          " in the area file, or VpCreateGroundNavMap)", GameLevel())
  end
  if desc.on_contact or desc.contacts then self:listen_contacts() end
  -- The engine's own sync keeps every component on the body (or the object) from now on; the
  -- first one, in NewObject, placed them before the frame is drawn.
  CppActorSetAutoBatchObjectSync(env, act, true)
  byActor[act] = self
  return self
end

-- Adds the components a description names (the keys of vp.entity) to the entity's object.
function Entity:add(desc)
  local kind, a, b = CheckShapes(desc)
  local x, y = CppGetObjectPosition(env, self.act, self.ob)
  MakeComponents(self, desc, x, y, CppGetObjectRotation(env, self.act, self.ob), kind, a, b)
  return self
end

-- A handle on an object the game made itself (a native actor's, say), with the entity's methods
-- and none of its ownership: the module does not sync it, list it or release it.
-- vp.object(act, ob):add{light = {range = 2}} gives the object a light.
function vp.object(actIndex, obIndex)
  return setmetatable({env, actIndex, obIndex, act = actIndex, ob = obIndex, env = env,
                       borrowed = true, position = VpGetEntityPosition}, Entity)
end

-- The entity made on this actor, or nil.
function vp.entity_of(actIndex) return byActor[actIndex] end

-- Every live entity, by actor index.
function vp.entities() return byActor end

function Entity:alive() return byActor[self.act] == self end

-- Releases the actor, its object and every component; the entity is dead afterwards.
function Entity:destroy()
  local act = self.act
  if self.borrowed or byActor[act] ~= self then return end
  byActor[act] = nil
  if self.listening then
    for i = #listening, 1, -1 do
      if listening[i] == self then table.remove(listening, i) end
    end
  end
  if vp.camera.target == self then vp.camera.target = nil end
  -- The entity's object is its actor's only one.
  clipCache[act], animated[self] = nil, nil
  if holdReleases then
    heldActors[#heldActors + 1], isHeld[act] = act, true
  else
    CppReleaseActor(env, act)
  end
end

-- The body's position, or the object's. The method is the engine's VpGetEntityPosition itself,
-- which reads the identity an entity keeps in its entries 1 to 3 (env, act, ob, beside the named
-- fields): a read runs no Lua function of the module's. Each entity also holds it as a field of
-- its own, so the method is found without the metatable; a read then costs what the flat
-- CppGetPositionCollision costs.
Entity.position = VpGetEntityPosition

-- The angle reads the object; an entity with a body reads its body (BodyEntity below), with no
-- test made at each call.
function Entity:angle() return CppGetObjectRotation(env, self.act, self.ob) end

-- Moves the body (when there is one), the object and every component at once.
function Entity:set_position(x, y)
  CppSetObjectPosition(env, self.act, self.ob, x, y)
  CppStandardZorvelSync(env, self.act, self.ob)
end

function Entity:set_angle(angle)
  CppSetObjectRotation(env, self.act, self.ob, angle)
  CppStandardZorvelSync(env, self.act, self.ob)
end

function Entity:velocity() return CppGetVelocityCollision(env, self.act, self.ob) end

function Entity:set_velocity(vx, vy)
  CppSetVelocityCollision(env, self.act, self.ob, vx, vy)
end

function Entity:impulse(jx, jy, offX, offY)
  CppApplyImpulseCollision(env, self.act, self.ob, jx, jy, offX or 0, offY or 0)
end

-- Shows another clip of the sprite's sheet (or of the sheet named, loaded on first use) and
-- plays it; the clip already shown keeps playing where it is, so a game may ask every frame.
function Entity:set_clip(clipName, sheet)
  sheet = sheet or self.sheet
  if clipName == self.clip and sheet == self.sheet then return end
  local clip = ClipOf(self.act, sheet, clipName)
  self.sheet, self.clip = sheet, clipName
  CppSetSpriteClip(env, self.act, self.ob, clip)
  CppPlaySprite(env, self.act, self.ob)
  animated[self] = true
end

-- Mirrors the sprite left to right (true) or shows it as drawn.
function Entity:set_flip(flip)
  CppSetSpriteHorizontalFlip(env, self.act, self.ob, flip == true)
end

-- Plays a sound of the entity (its index, or a file added on first use) from its emitter; the
-- channel follows the emitter. Options: loop, volume. Answers the channel, or nil.
function Entity:play_sound(sound, options)
  options = options or {}
  if type(sound) == "string" then
    sound = SoundHandle(self, sound, options.is2d == true)
  else
    sound = self.sounds and self.sounds[sound]
  end
  if type(sound) ~= "number" then return nil end
  local channel = CppSetSoundEmitPlaySound(env, self.act, self.ob, sound)
  if type(channel) ~= "number" then return nil end
  if options.loop then CppSetChannelLoopCount(env, self.act, self.ob, channel, -1) end
  if options.volume then
    CppSetChannelVolume(env, self.act, self.ob, channel, options.volume)
  end
  CppSetChannelAutoEmitSync(env, self.act, self.ob, channel, true)
  self.channel = channel
  return channel
end

-- Sends an event from the entity's event component: payload (an integer), radius (-1 for the
-- whole area), filter tag.
function Entity:send(payload, radius, tag)
  CppPushEventToEventZorvel(env, self.act, self.ob, payload, radius or -1, tag or 0)
end

-- Reads the body's contacts every frame from now on (on_contact, vp.on_contact).
function Entity:listen_contacts()
  if self.listening or not self.body then return end
  self.listening = true
  listening[#listening + 1] = self
end

-- An entity with a body has every method of one without, but reads its angle from the body: the
-- class is chosen when the body is made, so a read makes no test.
for name, method in pairs(Entity) do
  if name ~= "__index" then BodyEntity[name] = method end
end
function BodyEntity:angle() return CppGetRotationCollision(env, self.act, self.ob) end

-- Pauses every clip the module set playing (a sprite's play, set_clip): a level that freezes
-- stops its animations with it.
function vp.pause_sprites()
  for e in pairs(animated) do CppPauseSprite(env, e.act, e.ob) end
end

-- ---- Actors of the game's own classes -----------------------------------------------------------

-- An actor whose objects the game makes one by one: of a native class the area type registers
-- (typeName, through NewNativeActor, so the class's methods are on it) or plain (no typeName).
-- actor:object{...} makes an object from a description (vp.entity's keys) on it. The module
-- switches on no sync for it: a native class moves its objects' components itself.
local Actor = {}
Actor.__index = Actor

function vp.actor(typeName)
  local actor
  local classes = rawget(_G, "nativeClasses")
  if typeName and classes and classes[typeName] and NewNativeActor then
    actor = NewNativeActor(typeName)
  else
    local act = CppCreateActor(env, typeName or "")
    actor = type(act) == "number" and act >= 0 and {actorIndex = act} or nil
  end
  if not actor then return nil end
  actor.act = actor.actorIndex
  return setmetatable(actor, Actor)
end

-- Makes an object on the actor from a description (vp.entity's keys), its components placed
-- where the object stands; answers it as an entity the actor owns (its destroy does nothing), or
-- nil when the engine refused the object.
function Actor:object(desc)
  desc = desc or {}
  return NewObject(self.act, desc, false, CheckShapes(desc))
end

-- Releases the actor with every object the game made on it.
function Actor:destroy()
  Forget(self.act)
  CppReleaseActor(env, self.act)
end

-- ---- Callbacks: input ---------------------------------------------------------------------------

-- Calls fn() whenever the key (a name or a code) is pressed, before vp.on_key_pressed; or, given
-- one table of keys and functions, binds each: vp.bind{space = Jump, escape = Quit}.
function vp.bind(key, fn)
  if key == nil or key ~= key then error("vorpane: unknown key name: " .. tostring(key), 2) end
  local map = type(key) == "table" and fn == nil and key or {[key] = fn}
  for name in pairs(map) do
    if not keys.code(name) then error("vorpane: unknown key name: " .. tostring(name), 2) end
  end
  for name, action in pairs(map) do
    local code = keys.code(name)
    bindings[code] = bindings[code] or {}
    table.insert(bindings[code], action)
  end
end

-- Whether the key (name or code) is down now.
function vp.key_down(key)
  local code = keys.code(key)
  return code ~= nil and VpGetKeyHeld(env, code) == true
end

-- How often the key was pressed in this frame.
function vp.key_presses(key)
  local code = keys.code(key)
  local count = code and VpGetKeyPresses(env, code)
  return type(count) == "number" and count or 0
end

-- The mouse in world coordinates.
function vp.mouse()
  return CppGetMouseWorldCoords(env)
end

local function DispatchInput()
  if not (vp.on_key_pressed or vp.on_key_released or vp.on_mouse_pressed or
          vp.on_mouse_released or next(bindings)) then
    return
  end
  local codes, downs = VpGetKeyTransitions(env)
  if type(codes) ~= "table" then return end
  for i = 1, #codes do
    local code, down = codes[i], downs[i]
    local button = keys.buttonNames[code]
    if button then
      local handler = down and vp.on_mouse_pressed or (not down and vp.on_mouse_released)
      if handler then
        local x, y = CppGetMouseWorldCoords(env)
        Call(handler, x, y, button)
      end
    else
      -- A key bound by one of these waits for the next press.
      local bound = down and bindings[code]
      if bound then
        for j = 1, #bound do Call(bound[j]) end
      end
      local handler = down and vp.on_key_pressed or (not down and vp.on_key_released)
      if handler then Call(handler, keys.names[code] or code, code) end
    end
  end
end

-- ---- Callbacks: contacts and events -------------------------------------------------------------

-- The other side of a contact: its entity, or {act = , ob = } for a body that is not one.
local function Other(event)
  local act = event.actIndex
  if not act or isHeld[act] then return nil end
  return byActor[act] or {act = act, ob = event.obIndex}
end

local function ReleaseHeldActors()
  for i = #heldActors, 1, -1 do
    local act = heldActors[i]
    heldActors[i], isHeld[act] = nil, nil
    CppReleaseActor(env, act)
  end
end

-- Whether a side of a contact is still there: an entity the game has not destroyed, or a body
-- that is not one.
local function Present(side)
  return byActor[side.act] == side or getmetatable(side) == nil
end

-- Every listener's contacts are read at the start of the frame, before any callback runs: a
-- callback may destroy entities, its own included, and make new ones, and a released body no
-- longer names its actor in a contact read after it (nor does its actor index, which a new
-- entity may take). Answers the touches as (listener, other, info) triples, or nil.
local function ReadContacts()
  local count = #listening
  if count == 0 then return nil end
  local touches, seen
  for i = 1, count do
    local self = listening[i]
    local events = byActor[self.act] == self and
                   CppGetCollisionEventsFromZorvel(env, self.act, self.ob)
    if type(events) == "table" then
      for n = 1, events.numEvents or 0 do
        local info = events[n]
        local other = info.isFirstContact and Other(info)
        if other then
          -- One call per pair: a touch has several points, and a pair of listeners records it
          -- on both bodies.
          local a, b = self.act, other.act
          local key = a < b and a .. ":" .. b or b .. ":" .. a
          seen = seen or {}
          if not seen[key] then
            seen[key] = true
            touches = touches or {}
            local last = #touches
            touches[last + 1], touches[last + 2], touches[last + 3] = self, other, info
          end
        end
      end
    end
  end
  return touches
end

-- The touches go out in the listeners' order; a touch one of whose entities a callback destroyed
-- gets no further call, and an entity made by a callback listens from the next frame.
local function DispatchContacts(touches)
  if not touches then return end
  for i = 1, #touches, 3 do
    local self, other, info = touches[i], touches[i + 1], touches[i + 2]
    if self.on_contact and Present(self) and Present(other) then
      Call(self.on_contact, self, other, info)
    end
    if other.on_contact and other.listening and Present(self) and Present(other) then
      Call(other.on_contact, other, self, info)
    end
    if vp.on_contact and Present(self) and Present(other) then
      Call(vp.on_contact, self, other, info)
    end
  end
end

-- Hands the events an actor received to its entity's on_event(payload) and to
-- vp.on_event(entity, payload). The engine calls the global PassRecievedEventToActor with
-- {payload, obIndex, ...}; the module installs this in its place and passes on the events of
-- actors it did not make.
local previousPass = PassRecievedEventToActor
function vp.pass_events(actIndex, list)
  local self = byActor[actIndex]
  if not self then
    if previousPass then previousPass(actIndex, list) end
    return
  end
  -- An entity a callback destroyed hears no more of the list.
  holdReleases = true
  for i = 1, #list, 2 do
    if self.on_event and byActor[actIndex] == self then Call(self.on_event, self, list[i]) end
    if vp.on_event and byActor[actIndex] == self then Call(vp.on_event, self, list[i]) end
  end
  holdReleases = false
  -- With no contacts to read, nothing waits for the release.
  if heldActors[1] and #listening == 0 then ReleaseHeldActors() end
end
PassRecievedEventToActor = vp.pass_events

-- ---- Timers -------------------------------------------------------------------------------------

local Timer = {}
Timer.__index = Timer
function Timer:cancel() self.cancelled = true end

local function AddTimer(seconds, fn, period)
  local timer = setmetatable({at = now + seconds, fn = fn, period = period}, Timer)
  timers[#timers + 1] = timer
  return timer
end

-- Calls fn() once, seconds from now; answers the timer (timer:cancel()).
function vp.after(seconds, fn) return AddTimer(seconds, fn, nil) end

-- A frame's dt can carry the clock anywhere, and a timer then calls fn once a period all the way
-- there: a period must advance the clock at the times a run reaches, not only where it is armed
-- (near 0 even 1e-300 does, and the first frame would then call fn some 2^52 times). Every
-- period that holds for this long (about 48 days) is taken; a run that outlasts it stops its
-- timer (RunTimers).
local kClockReach = 2 ^ 22

-- Calls fn() every seconds (more than 0), the first time seconds from now.
function vp.every(seconds, fn)
  if type(seconds) ~= "number" or not (seconds > 0) then
    error("vorpane: every() needs a period above 0", 2)
  end
  local at = math.max(now + seconds, kClockReach)
  if at + seconds == at and at < math.huge then
    error(string.format("vorpane: every(%.17g): the period is too small to advance the clock " ..
                        "at %.17g seconds", seconds, at), 2)
  end
  return AddTimer(seconds, fn, seconds)
end

-- Seconds of module time: the sum of the dt values vp.update received.
function vp.time() return now end

-- A step of dt that lands a hair short of a timer's time still fires it.
local kTimeSlack = 1e-9

local function RunTimers()
  if #timers == 0 then return end
  local due = timers
  timers = {}
  for _, timer in ipairs(due) do
    while not timer.cancelled and timer.at <= now + kTimeSlack do
      Call(timer.fn)
      if not timer.period then timer.cancelled = true break end
      local at = timer.at + timer.period
      -- every() refuses a period that cannot move the clock of a run's first kClockReach
      -- seconds, but the clock grows past them: once the period no longer moves it (a tiny one
      -- soon after a power of two), the timer stops rather than call fn for ever in this frame.
      if at == timer.at then
        timer.cancelled = true
        Report(string.format("vorpane: every(%.17g) stopped at %.17g seconds: the period no " ..
                             "longer advances the clock", timer.period, timer.at))
        break
      end
      timer.at = at
    end
    if not timer.cancelled then timers[#timers + 1] = timer end
  end
end

-- ---- Camera, text, debug ------------------------------------------------------------------------

vp.camera = {}

-- Keeps the camera on the entity from the next vp.update on. Options: dx, dy (offset),
-- smooth (0 follows at once; 0.9 closes a tenth of the distance each frame).
function vp.camera.follow(entity, options)
  options = options or {}
  vp.camera.target, vp.camera.dx, vp.camera.dy = entity, options.dx or 0, options.dy or 0
  vp.camera.smooth = options.smooth or 0
end

function vp.camera.stop() vp.camera.target = nil end

function vp.camera.set(x, y, zoom)
  CppSetCameraPosition(env, x, y)
  if zoom then CppSetCameraZoomOut(env, zoom) end
end

local function UpdateCamera()
  local target = vp.camera.target
  if not target then return end
  local x, y = target:position()
  if type(x) ~= "number" then return end
  x, y = x + vp.camera.dx, y + vp.camera.dy
  local k = vp.camera.smooth
  if k > 0 then
    local cx, cy = CppGetCameraPosition(env)
    if type(cx) == "number" then x, y = cx + (x - cx) * (1 - k), cy + (y - cy) * (1 - k) end
  end
  CppSetCameraPosition(env, x, y)
end

-- The engine's three fonts.
vp.fonts = {default = "default", small = "small", medium = "medium"}

-- Draws text for this frame at screen pixel (x, y). Options: font ("default", "small",
-- "medium"), color {r, g, b, a} (white), w and h (the box it is clipped to; 800 by 100).
function vp.text(text, x, y, options)
  options = options or {}
  local c = options.color or {1, 1, 1, 1}
  CppDrawText(env, tostring(text), 1, x, y, x + (options.w or 800), y + (options.h or 100),
              options.font or "default", c[1], c[2], c[3], c[4] or 1)
end

vp.debug = {flags = {}}

local debugSwitches = {
  physics = function(on) CppSetEnabledDebugDrawPhysics(env, on) end,
  paths = function(on) CppSetEnvironmentPathDrawEnable(env, on) end,
  lights = function(on) CppEnableDebugDrawLighting(env, on) end,
  events = function(on) CppEnableDebugDrawEvent(env, on) end,
  sprites = function(on) CppEnableDebugDrawSprite(env, on) end,
}

-- Turns one kind of debug drawing on or off: "physics", "paths", "lights", "events", "sprites".
function vp.debug.set(name, on)
  local switch = debugSwitches[name]
  if not switch then error("vorpane: unknown debug drawing: " .. tostring(name), 2) end
  vp.debug.flags[name] = on and true or false
  switch(on and true or false)
end

function vp.debug.toggle(name) vp.debug.set(name, not vp.debug.flags[name]) end

-- Binds keys to toggles: vp.debug.keys{f1 = "physics", f2 = "paths"}.
function vp.debug.keys(map)
  for key, name in pairs(map) do vp.bind(key, function() vp.debug.toggle(name) end) end
end

-- ---- The frame ----------------------------------------------------------------------------------

-- Runs the frame's callbacks: input, contacts, timers, then the camera. Call it once a frame from
-- UpdateArea(dt).
function vp.update(dt)
  now = now + (dt or 0)
  local touches = ReadContacts()
  if heldActors[1] then ReleaseHeldActors() end
  DispatchInput()
  DispatchContacts(touches)
  RunTimers()
  UpdateCamera()
end

return vp
