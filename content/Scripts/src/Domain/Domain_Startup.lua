-- Loaded into every area before its own script: the functions the engine calls each frame that
-- an area's script need not write itself.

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
