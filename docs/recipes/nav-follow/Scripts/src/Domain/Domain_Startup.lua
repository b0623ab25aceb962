receivedEvents, broadcastEvents = {}, {}
function SwapBroadcastAndReceivedBuffers()
  receivedEvents, broadcastEvents = broadcastEvents, receivedEvents
end
function ClearReceivedBuffer() receivedEvents = {} end
function SafeGuiCall(text, functionName, controlName) end
function UpdateActors() end
function UpdateDeletion() end
