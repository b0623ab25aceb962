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

local vp = {keys = keys}

-- The area the module works in: the one whose state loaded it.
vp.env = VpGetEnvironmentIndex()
vp.map = require("vorpane.map"); vp.load_map = vp.map.load

local byActor = {}   -- live entities by actor index
local listening = {} -- entities whose contacts are read, in creation order
local timers = {}
local bindings = {}  -- key code -> functions called on its press
local now = 0

-- ---- Shapes -------------------------------------------------------------------------------------

-- A shape description: {shape = "box", w = , h = } or {shape = "circle", radius = }; nil for
-- anything that is not a table. An unknown shape name is an error.
local function ShapeOf(desc)
  if type(desc) ~= "table" then return nil end
  if desc.shape == "circle" then
    local r = desc.radius or (desc.w and desc.w / 2) or 0.5
    return {kind = "circle", radius = r, w = 2 * r, h = 2 * r}
  end
  if desc.shape ~= nil and desc.shape ~= "box" then
    error("vorpane: unknown shape: " .. tostring(desc.shape) .. " (box or circle)", 3)
  end
  return {kind = "box", w = desc.w or 1, h = desc.h or desc.w or 1}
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

local function MakeBody(e, self, body, shape, x, y, angle)
  local act, ob = self.act, self.ob
  local mass = body.mass or 1
  if body.static then
    CppCreateStaticCollisionZorvel(e, act, ob, x, y, angle, 0, 0)
  else
    local moment = body.moment
    if not moment then
      if shape.kind == "circle" then
        moment = mass * shape.radius * shape.radius / 2
      else
        moment = CppComputeMomentForBox(e, mass, shape.w, shape.h)
      end
    end
    CppCreateCollisionZorvel(e, act, ob, x, y, angle, mass, moment)
  end
  local elasticity, friction = body.elasticity or 0, body.friction or 0.7
  if shape.kind == "circle" then
    CppAddCircleToCollision(e, act, ob, shape.radius, elasticity, friction, 0, 0)
  else
    CppAddBoxToCollision(e, act, ob, shape.w, shape.h, elasticity, friction)
  end
  if body.group then CppLuaSetGroupCollision(e, act, ob, body.group) end
  -- A sensor records what overlaps it and pushes nothing away.
  if body.sensor then CppSetCollisionIsSensorShape(e, act, ob, true) end
  CppEnableCollision(e, act, ob)
  self.body = true
end

local function MakeSprite(e, self, sprite)
  local act, ob = self.act, self.ob
  local clip
  if sprite.image then
    clip = CppCreateClipHandleFromImage(e, act, sprite.image)
  else
    clip = CppCreateClipHandle(e, act, sprite.sheet, sprite.clip or "default")
  end
  CppCreateSpriteZorvel(e, act, ob)
  if type(clip) == "number" then CppSetSpriteClip(e, act, ob, clip) end
  self.clips = {[sprite.clip or "default"] = clip}
  if sprite.depth then CppSetSpriteDepth(e, act, ob, sprite.depth) end
  if sprite.z then CppSetZSprite(e, act, ob, sprite.z) end
  if sprite.sx or sprite.sy then
    CppSetSpriteScale(e, act, ob, sprite.sx or 1, sprite.sy or sprite.sx or 1)
  end
  if sprite.fps then CppSetSpriteFps(e, act, ob, sprite.fps) end
  if sprite.flip then CppSetSpriteHorizontalFlip(e, act, ob, true) end
  if sprite.play then CppPlaySprite(e, act, ob) end
  self.sprite = true
end

local function MakeShadow(e, self, shape)
  local act, ob = self.act, self.ob
  CppCreateLightObjectZorvel(e, act, ob)
  if shape.kind == "circle" then
    CircleTriangles(shape.radius,
                    function(...) CppAddTriangleToLightObjectShape(e, act, ob, ...) end)
  else
    CppAddBoxToLightObjectShape(e, act, ob, 0, 0, shape.w, shape.h)
  end
  self.shadow = true
end

local function MakeNav(e, self, shape)
  local act, ob = self.act, self.ob
  CppCreateNavOccZorvel(e, act, ob)
  if shape.kind == "circle" then
    CircleTriangles(shape.radius, function(...) CppNavOccAddTriangle(e, act, ob, ...) end)
  else
    CppNavOccAddBox(e, act, ob, shape.w, shape.h)
  end
  CppNavOccEnable(e, act, ob)
  self.nav = true
end

local function MakeLight(e, self, light)
  local act, ob = self.act, self.ob
  CppCreateLightZorvel(e, act, ob, 0, 0, 0)
  if light.range then CppSetLightRange(e, act, ob, light.range) end
  local c = light.color
  if c then CppSetLightColor(e, act, ob, c[1], c[2], c[3]) end
  if light.shadow then CppSetShadowOpacity(e, act, ob, light.shadow) end
  if light.radius then CppSetLightSourceRadius(e, act, ob, light.radius) end
  if light.volumetric then
    CppSetLightVolumetricOpacity(e, act, ob, light.volumetric)
    CppSetLightVolumetricRange(e, act, ob, light.volumetric_range or light.range or 4)
  end
  self.light = true
end

local function MakeSound(e, self, sound)
  local act, ob = self.act, self.ob
  CppCreateSoundEmitZorvel(e, act, ob)
  self.sounds = self.sounds or {}
  if sound.file then
    local index = #self.sounds + 1
    self.sounds[index] = CppSoundEmitAddSound(e, act, sound.file, sound.is2d == true)
    if sound.play ~= false then self:play_sound(index, sound) end
  end
  self.sound = true
end

-- ---- Entities -----------------------------------------------------------------------------------

local Entity = {}
Entity.__index = Entity

-- Makes an entity from its description (see docs/lua-module.md); nil when the engine refused
-- its actor.
function vp.entity(desc)
  desc = desc or {}
  -- A description that cannot be made fails before anything is.
  for _, key in ipairs({"body", "shape", "shadow", "nav"}) do ShapeOf(desc[key]) end
  local e = vp.env
  local act = CppCreateActor(e, desc.type or "")
  if type(act) ~= "number" or act < 0 then return nil end
  local ob = CppCreateObject(e, act)
  if type(ob) ~= "number" or ob < 0 then
    CppReleaseActor(e, act)
    return nil
  end
  local self = setmetatable({act = act, ob = ob, env = e, name = desc.name}, Entity)
  local x, y, angle = desc.x or 0, desc.y or 0, desc.angle or 0
  CppSetObjectPosition(e, act, ob, x, y)
  if angle ~= 0 then CppSetObjectRotation(e, act, ob, angle) end
  self:add(desc, x, y, angle)
  self.on_contact, self.on_event = desc.on_contact, desc.on_event
  if desc.on_contact or desc.contacts then self:listen_contacts() end
  -- The engine's own sync keeps every component on the body (or the object) from now on; this
  -- first one places them before the frame is drawn.
  CppActorSetAutoBatchObjectSync(e, act, true)
  CppStandardZorvelSync(e, act, ob)
  byActor[act] = self
  return self
end

-- Adds the components a description names (the keys of vp.entity) to the entity's object.
function Entity:add(desc, x, y, angle)
  local e = self.env
  if not x then x, y = CppGetObjectPosition(e, self.act, self.ob) end
  local shape = ShapeOf(desc.body) or ShapeOf(desc.shape) or ShapeOf({})
  if desc.body then MakeBody(e, self, desc.body, shape, x, y, angle or 0) end
  if desc.sprite then MakeSprite(e, self, desc.sprite) end
  if desc.shadow then MakeShadow(e, self, ShapeOf(desc.shadow) or shape) end
  if desc.nav then MakeNav(e, self, ShapeOf(desc.nav) or shape) end
  if desc.light then MakeLight(e, self, desc.light) end
  if desc.sound then MakeSound(e, self, desc.sound) end
  if desc.event then
    CppCreateEventZorvel(e, self.act, self.ob, x, y, desc.event.radius or 1)
    self.event = true
  end
  return self
end

-- A handle on an object the game made itself (a native actor's, say), with the entity's methods
-- and none of its ownership: the module does not sync it, list it or release it.
-- vp.object(act, ob):add{light = {range = 2}} gives the object a light.
function vp.object(actIndex, obIndex)
  return setmetatable({act = actIndex, ob = obIndex, env = vp.env, borrowed = true}, Entity)
end

-- The entity made on this actor, or nil.
function vp.entity_of(actIndex) return byActor[actIndex] end

-- Every live entity, by actor index.
function vp.entities() return byActor end

function Entity:alive() return byActor[self.act] == self end

-- Releases the actor, its object and every component; the entity is dead afterwards.
function Entity:destroy()
  if self.borrowed or byActor[self.act] ~= self then return end
  byActor[self.act] = nil
  if self.listening then
    for i = #listening, 1, -1 do
      if listening[i] == self then table.remove(listening, i) end
    end
  end
  if vp.camera.target == self then vp.camera.target = nil end
  CppReleaseActor(self.env, self.act)
end

function Entity:position()
  if self.body then return CppGetPositionCollision(self.env, self.act, self.ob) end
  return CppGetObjectPosition(self.env, self.act, self.ob)
end

-- Moves the body (when there is one), the object and every component at once.
function Entity:set_position(x, y)
  CppSetObjectPosition(self.env, self.act, self.ob, x, y)
  CppStandardZorvelSync(self.env, self.act, self.ob)
end

function Entity:angle()
  if self.body then return CppGetRotationCollision(self.env, self.act, self.ob) end
  return CppGetObjectRotation(self.env, self.act, self.ob)
end

function Entity:set_angle(angle)
  CppSetObjectRotation(self.env, self.act, self.ob, angle)
  CppStandardZorvelSync(self.env, self.act, self.ob)
end

function Entity:velocity() return CppGetVelocityCollision(self.env, self.act, self.ob) end

function Entity:set_velocity(vx, vy)
  CppSetVelocityCollision(self.env, self.act, self.ob, vx, vy)
end

function Entity:impulse(jx, jy, offX, offY)
  CppApplyImpulseCollision(self.env, self.act, self.ob, jx, jy, offX or 0, offY or 0)
end

-- Shows another clip of a sprite sheet (loaded on first use) and plays it.
function Entity:set_clip(clipName, sheet)
  local clip = self.clips and self.clips[clipName]
  if not clip then
    clip = CppCreateClipHandle(self.env, self.act, sheet, clipName)
    self.clips = self.clips or {}
    self.clips[clipName] = clip
  end
  CppSetSpriteClip(self.env, self.act, self.ob, clip)
  CppPlaySprite(self.env, self.act, self.ob)
end

-- Plays a sound of the entity (its index, or a file added on first use) from its emitter; the
-- channel follows the emitter. Options: loop, volume. Answers the channel, or nil.
function Entity:play_sound(sound, options)
  options = options or {}
  if type(sound) == "string" then
    self.sounds = self.sounds or {}
    sound = CppSoundEmitAddSound(self.env, self.act, sound, options.is2d == true)
    self.sounds[#self.sounds + 1] = sound
  else
    sound = self.sounds and self.sounds[sound]
  end
  if type(sound) ~= "number" then return nil end
  local channel = CppSetSoundEmitPlaySound(self.env, self.act, self.ob, sound)
  if type(channel) ~= "number" then return nil end
  if options.loop then CppSetChannelLoopCount(self.env, self.act, self.ob, channel, -1) end
  if options.volume then
    CppSetChannelVolume(self.env, self.act, self.ob, channel, options.volume)
  end
  CppSetChannelAutoEmitSync(self.env, self.act, self.ob, channel, true)
  self.channel = channel
  return channel
end

-- Sends an event from the entity's event component: payload (an integer), radius (-1 for the
-- whole area), filter tag.
function Entity:send(payload, radius, tag)
  CppPushEventToEventZorvel(self.env, self.act, self.ob, payload, radius or -1, tag or 0)
end

-- Reads the body's contacts every frame from now on (on_contact, vp.on_contact).
function Entity:listen_contacts()
  if self.listening or not self.body then return end
  self.listening = true
  listening[#listening + 1] = self
end

-- ---- Callbacks: input ---------------------------------------------------------------------------

-- Calls fn() whenever the key (a name or a code) is pressed, before vp.on_key_pressed.
function vp.bind(key, fn)
  local code = keys.code(key)
  if not code then error("vorpane: unknown key name: " .. tostring(key), 2) end
  bindings[code] = bindings[code] or {}
  table.insert(bindings[code], fn)
end

-- Whether the key (name or code) is down now.
function vp.key_down(key)
  local code = keys.code(key)
  return code ~= nil and VpGetKeyHeld(vp.env, code) == true
end

-- How often the key was pressed in this frame.
function vp.key_presses(key)
  local code = keys.code(key)
  local count = code and VpGetKeyPresses(vp.env, code)
  return type(count) == "number" and count or 0
end

-- The mouse in world coordinates.
function vp.mouse()
  return CppGetMouseWorldCoords(vp.env)
end

local function DispatchInput()
  if not (vp.on_key_pressed or vp.on_key_released or vp.on_mouse_pressed or
          vp.on_mouse_released or next(bindings)) then
    return
  end
  local codes, downs = VpGetKeyTransitions(vp.env)
  if type(codes) ~= "table" then return end
  for i = 1, #codes do
    local code, down = codes[i], downs[i]
    local button = keys.buttonNames[code]
    if button then
      local handler = down and vp.on_mouse_pressed or (not down and vp.on_mouse_released)
      if handler then
        local x, y = CppGetMouseWorldCoords(vp.env)
        handler(x, y, button)
      end
    else
      if down and bindings[code] then
        for _, fn in ipairs(bindings[code]) do fn() end
      end
      local handler = down and vp.on_key_pressed or (not down and vp.on_key_released)
      if handler then handler(keys.names[code] or code, code) end
    end
  end
end

-- ---- Callbacks: contacts and events -------------------------------------------------------------

-- The other side of a contact: its entity, or {act = , ob = } for a body that is not one.
local function Other(event)
  if not event.actIndex then return nil end
  return byActor[event.actIndex] or {act = event.actIndex, ob = event.obIndex}
end

local function DispatchContacts()
  if #listening == 0 then return end
  local seen = {}
  for i = 1, #listening do
    local self = listening[i]
    local events = byActor[self.act] == self and
                   CppGetCollisionEventsFromZorvel(self.env, self.act, self.ob)
    if type(events) == "table" then
      for n = 1, events.numEvents or 0 do
        local info = events[n]
        local other = info.isFirstContact and Other(info)
        if other then
          -- One call per pair: a touch has several points, and a pair of listeners records it
          -- on both bodies.
          local a, b = self.act, other.act
          local key = a < b and a .. ":" .. b or b .. ":" .. a
          if not seen[key] then
            seen[key] = true
            if self.on_contact then self:on_contact(other, info) end
            if other.on_contact and other.listening then other:on_contact(self, info) end
            if vp.on_contact then vp.on_contact(self, other, info) end
          end
        end
      end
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
  for i = 1, #list, 2 do
    if self.on_event then self:on_event(list[i]) end
    if vp.on_event then vp.on_event(self, list[i]) end
  end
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

-- Calls fn() every seconds (more than 0), the first time seconds from now.
function vp.every(seconds, fn)
  if not (seconds > 0) then error("vorpane: every() needs a period above 0", 2) end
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
      timer.fn()
      if not timer.period then timer.cancelled = true break end
      timer.at = timer.at + timer.period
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
  CppSetCameraPosition(vp.env, x, y)
  if zoom then CppSetCameraZoomOut(vp.env, zoom) end
end

local function UpdateCamera()
  local target = vp.camera.target
  if not target then return end
  local x, y = target:position()
  if type(x) ~= "number" then return end
  x, y = x + vp.camera.dx, y + vp.camera.dy
  local k = vp.camera.smooth
  if k > 0 then
    local cx, cy = CppGetCameraPosition(vp.env)
    if type(cx) == "number" then x, y = cx + (x - cx) * (1 - k), cy + (y - cy) * (1 - k) end
  end
  CppSetCameraPosition(vp.env, x, y)
end

-- The engine's three fonts.
vp.fonts = {default = "default", small = "small", medium = "medium"}

-- Draws text for this frame at screen pixel (x, y). Options: font ("default", "small",
-- "medium"), color {r, g, b, a} (white), w and h (the box it is clipped to; 800 by 100).
function vp.text(text, x, y, options)
  options = options or {}
  local c = options.color or {1, 1, 1, 1}
  CppDrawText(vp.env, tostring(text), 1, x, y, x + (options.w or 800), y + (options.h or 100),
              options.font or "default", c[1], c[2], c[3], c[4] or 1)
end

vp.debug = {flags = {}}

local debugSwitches = {
  physics = function(on) CppSetEnabledDebugDrawPhysics(vp.env, on) end,
  paths = function(on) CppSetEnvironmentPathDrawEnable(vp.env, on) end,
  lights = function(on) CppEnableDebugDrawLighting(vp.env, on) end,
  events = function(on) CppEnableDebugDrawEvent(vp.env, on) end,
  sprites = function(on) CppEnableDebugDrawSprite(vp.env, on) end,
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
  DispatchInput()
  DispatchContacts()
  RunTimers()
  UpdateCamera()
end

return vp
