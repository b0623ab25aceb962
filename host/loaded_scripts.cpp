/*
 * Records each opened script path in one process-wide sorted set under a mutex; repeated paths
 * collapse, and LoadedScripts returns a sorted copy.
 */
#include "host/loaded_scripts.h"

#include <mutex>
#include <set>

namespace {

std::mutex& Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<std::string>& Scripts() {
  static std::set<std::string> scripts;
  return scripts;
}

}  // namespace

void NoteLoadedScript(const std::string& openPath) {
  std::lock_guard<std::mutex> lock(Mutex());
  Scripts().insert(openPath);
}

std::vector<std::string> LoadedScripts() {
  std::lock_guard<std::mutex> lock(Mutex());
  return {Scripts().begin(), Scripts().end()};
}
