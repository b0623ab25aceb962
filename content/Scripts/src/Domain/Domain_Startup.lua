-- Loaded into every area before its own script: the functions the engine calls each frame that
-- an area's script need not write itself, and the script side of the native actor classes.

receivedEvents = {}
broadcastEvents = {}

function SwapBroadcastAndReceivedBuffers()
  receivedEvents, broadcastEvents = broadcastEvents, receivedEvents
end

function ClearReceivedBuffer()
  receivedEvents = {}
end

function SafeGuiCall(text, functionName, controlName)
  local handler = _G[functionName]
  if handler then
    handler(controlName, text)
  end
end

function UpdateDeletion()
end

function UpdateActors()
end

-- Every native actor class the area type registers, by type name: its "lib_" table and what
-- each method takes and returns.
nativeClasses = {}

function _DeclareCppExtActors(typeName, tableName, argumentTypes, resultCounts, extra)
  nativeClasses[typeName] = {library = _G[tableName], arguments = argumentTypes,
                             results = resultCounts}
end

-- Creates an actor of a native class and answers a table whose methods call the class's
-- functions on it (actor:SetPosition(x, y) calls lib_T.CppSetPosition(envIndex, actIndex, x, y)).
-- Nil when the class was not registered or the actor could not be made.
function NewNativeActor(typeName)
  local class = nativeClasses[typeName]
  if not class then return nil end
  local actIndex = CppCreateActor(envIndex, typeName)
  if type(actIndex) ~= "number" or actIndex < 0 then return nil end
  local actor = {actorIndex = actIndex, typeName = typeName}
  for name in pairs(class.arguments) do
    local fn = class.library["Cpp" .. name]
    actor[name] = function(self, ...) return fn(envIndex, self.actorIndex, ...) end
  end
  return actor
end
