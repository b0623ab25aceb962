#pragma once
// Waiting for the texture loader threads: every wait has a deadline and fails the test with a
// message naming what never came, instead of spinning until the suite's timeout.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "graphics/texture_database.h"

namespace vptest {

// Wide, so a loaded machine still sees files arrive; a healthy run waits milliseconds.
inline constexpr std::chrono::seconds kTextureDeadline{20};

// Calls `done` once a millisecond until it answers true or the deadline passes.
template <class Done>
::testing::AssertionResult WaitUntil(Done done, const std::string& what,
                                     std::chrono::milliseconds deadline = kTextureDeadline) {
  const auto giveUp = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp)
      return ::testing::AssertionFailure()
             << "gave up after " << deadline.count() << " ms waiting for " << what;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionSuccess();
}

// Requests the texture once a "frame", as the end of every frame does, until a handle arrives.
inline ::testing::AssertionResult RequestUntilArrived(TextureDatabaseC& textures,
                                                      const std::string& name,
                                                      TextureHandleC& handle) {
  return WaitUntil(
      [&] {
        handle = textures.RequestTexture(name);
        return handle.IsValid();
      },
      "texture \"" + name + "\" to arrive");
}

}  // namespace vptest
