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
// And the same two for the guides.
#ifndef VORPANE_INSTALLED_DOCS
#error "VORPANE_INSTALLED_DOCS must name the installed docs folder"
#endif
#ifndef VORPANE_SOURCE_DOCS
#error "VORPANE_SOURCE_DOCS must name the source tree's docs folder"
#endif

namespace {

namespace fs = std::filesystem;

bool IsContentDirectory(const fs::path& directory) {
  std::error_code error;
  return fs::is_directory(directory / "Gpu Programs", error);
}

bool IsDocsDirectory(const fs::path& directory) {
  std::error_code error;
  return fs::is_regular_file(directory / "writing-a-game.md", error);
}

// The installed folder beside the executable, else the source tree's; empty when neither is one.
std::string FindBesideOrInSource(const fs::path& executable, const char* installedRelative,
                                 const char* sourceFolder, bool (*holds)(const fs::path&)) {
  if (!executable.empty()) {
    const fs::path installed = (executable.parent_path() / installedRelative).lexically_normal();
    if (holds(installed)) return installed.string();
  }
  const fs::path source = fs::path(sourceFolder).lexically_normal();
  if (holds(source)) return source.string();
  return {};
}

fs::path ExecutablePath() {
  unsigned error = 0;
  return gui::ModulePath(4096, &error);
}

}  // namespace

std::string FindEngineContentDirectory(const fs::path& executable) {
  return FindBesideOrInSource(executable, VORPANE_INSTALLED_CONTENT, VORPANE_SOURCE_CONTENT,
                              IsContentDirectory);
}

std::string EngineContentDirectory() {
  static const std::string directory = FindEngineContentDirectory(ExecutablePath());
  return directory;
}

std::string FindEngineDocsDirectory(const fs::path& executable) {
  return FindBesideOrInSource(executable, VORPANE_INSTALLED_DOCS, VORPANE_SOURCE_DOCS,
                              IsDocsDirectory);
}

std::string EngineDocsDirectory() {
  static const std::string directory = FindEngineDocsDirectory(ExecutablePath());
  return directory;
}
