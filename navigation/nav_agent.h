#pragma once
// Navigation agents: the component through which an object asks a navigation map for paths.
//
// An agent lives in its map's agent table, not in a pool; the host object holds a reference to
// it, and the navigation space destroys it (NavSpaceC::DeleteAgent). Requests are numbered from
// 1 per agent and kept in id order until a script marks them for clean-up; the map's request
// pass then drops them. Dropping a request or destroying the agent only releases the agent's
// share of the path (see nav_path.h).

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "navigation/nav_path.h"
#include "space/zorvel.h"

class NavBufferC;
class NavSpaceC;
VP_CLASS_NAME(NavBufferC)
VP_CLASS_NAME(NavSpaceC)

class NavAgentBaseC : public ZorvelC {
 public:
  NavAgentBaseC(uint32_t uniqueId, const HostIdC& host, RefC<NavBufferC> map,
                RefC<NavSpaceC> space);

  virtual RefC<NavAgentBaseC> Clone(uint32_t uniqueId, const HostIdC& host, RefC<NavBufferC> map,
                                    RefC<NavSpaceC> space) const = 0;
  virtual unsigned int GetNumRequests() const = 0;
  virtual void PurgeRequests() = 0;
  // `requestId` may be null: the request is made all the same.
  virtual NavPathRefC PushRequest(const Vector2& start, const Vector2& goal,
                                  unsigned int* requestId) = 0;
  virtual void Release() = 0;

  const RefC<NavBufferC>& GetMap() const { return map_; }
  const RefC<NavSpaceC>& GetSpace() const { return space_; }

 private:
  RefC<NavBufferC> map_;
  RefC<NavSpaceC> space_;
};
VP_CLASS_NAME(NavAgentBaseC)

// Request bookkeeping for one path class.
template <class PathT>
class NavAgentC : public NavAgentBaseC {
 public:
  using RequestMap = std::map<unsigned int, std::shared_ptr<PathT>>;
  using NavAgentBaseC::NavAgentBaseC;

  unsigned int GetNumRequests() const override {
    return static_cast<unsigned int>(requests_.size());
  }

  void PurgeRequests() override {
    for (auto it = requests_.begin(); it != requests_.end();) {
      if (it->second->cleanUp != 0)
        it = requests_.erase(it);
      else
        ++it;
    }
  }

  RequestMap& Requests() { return requests_; }
  const RequestMap& Requests() const { return requests_; }

 protected:
  RequestMap requests_;
  unsigned int requestCounter_ = 0;
};

class GroundAgentC : public NavAgentC<GroundPathC> {
 public:
  using NavAgentC<GroundPathC>::NavAgentC;

  RefC<NavAgentBaseC> Clone(uint32_t uniqueId, const HostIdC& host, RefC<NavBufferC> map,
                            RefC<NavSpaceC> space) const override;
  NavPathRefC PushRequest(const Vector2& start, const Vector2& goal,
                          unsigned int* requestId) override;
  // Prints that agents have nothing of their own to release yet.
  void Release() override;

  GroundPathRefC CreatePathRequest(const Vector2& start, const Vector2& goal,
                                   unsigned int* requestId);
  // The stored request, or empty (reported) for an unknown id.
  NavPathRefC GetBaseRequestWithId(unsigned int id) const;
};
VP_CLASS_NAME(GroundAgentC)
