#include "host/engine_paths.h"

#include "platform/gui/dialogs.h"

// Both are set by the build: the content folder relative to the installed executable's folder,
// and the source tree's content folder.
#ifndef VORPANE_INSTALLED_CONTENT
#error "VORPANE_INSTALLED_CONTENT must name the installed content folder"
#endif
#ifndef VORPANE_SOURCE_CONTENT
#error "VORPANE_SOURCE_CONTENT must name the source tree's content folder"
#endif

namespace {

namespace fs = std::filesystem;

bool IsContentDirectory(const fs::path& directory) {
  std::error_code error;
  return fs::is_directory(directory / "Gpu Programs", error);
}

}  // namespace

std::string FindEngineContentDirectory(const fs::path& executable) {
  if (!executable.empty()) {
    const fs::path installed =
        (executable.parent_path() / VORPANE_INSTALLED_CONTENT).lexically_normal();
    if (IsContentDirectory(installed)) return installed.string();
  }
  const fs::path source = fs::path(VORPANE_SOURCE_CONTENT).lexically_normal();
  if (IsContentDirectory(source)) return source.string();
  return {};
}

std::string EngineContentDirectory() {
  static const std::string directory = [] {
    unsigned error = 0;
    return FindEngineContentDirectory(gui::ModulePath(4096, &error));
  }();
  return directory;
}
