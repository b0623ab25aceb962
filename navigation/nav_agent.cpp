/*
 * Creates ground agents and keeps each new path request in the agent's request table, keyed by an
 * id numbered from 1; a lookup of an unknown id is reported and returns an empty path.
 */
#include "navigation/nav_agent.h"

#include "foundation/config.h"
#include "foundation/streams.h"

NavAgentBaseC::NavAgentBaseC(uint32_t uniqueId, const HostIdC& host, RefC<NavBufferC> map,
                             RefC<NavSpaceC> space)
    : ZorvelC(static_cast<int32_t>(host.uniqueId), static_cast<int32_t>(host.index), uniqueId),
      map_(std::move(map)),
      space_(std::move(space)) {}

RefC<NavAgentBaseC> GroundAgentC::Clone(uint32_t uniqueId, const HostIdC& host,
                                        RefC<NavBufferC> map, RefC<NavSpaceC> space) const {
  return RefC<NavAgentBaseC>(new GroundAgentC(uniqueId, host, std::move(map), std::move(space)),
                             true);
}

NavPathRefC GroundAgentC::PushRequest(const Vector2& start, const Vector2& goal,
                                      unsigned int* requestId) {
  // The ground request is returned through the base path type.
  return CreatePathRequest(start, goal, requestId);
}

void GroundAgentC::Release() {
  StreamLockC lock(StreamMutex());
  gWarningStream << "WARNING: implement GroundAgentC::Release()" << LineEnd;
}

GroundPathRefC GroundAgentC::CreatePathRequest(const Vector2& start, const Vector2& goal,
                                               unsigned int* requestId) {
  // Pre-increment numbers the first request 1: a counter at 0 gives 1, then 2, and so on.
  const unsigned int id = ++requestCounter_;
  requests_[id] = std::make_shared<GroundPathC>(GroundPathRequestC{start, goal, -1, -1});
  if (requestId != nullptr) *requestId = id;
  // Reads the entry just stored back through the id lookup, which therefore finds it, and casts it
  // to the ground path type.
  return std::dynamic_pointer_cast<GroundPathC>(GetBaseRequestWithId(id));
}

NavPathRefC GroundAgentC::GetBaseRequestWithId(unsigned int id) const {
  auto it = requests_.find(id);
  if (it == requests_.end()) {
    ReportError(VP_METHOD("GroundAgentC::GetBaseRequestWithId"), " cannot find path for id: ", id);
    return nullptr;
  }
  return it->second;
}
