#include "app/session_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/path.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSessionPrefix = "Rcy_";

int OpenDirectory(const fs::path& directory) {
  return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

bool HoldSessionFolder(const std::string& sessionDirectory) {
  const fs::path directory = ToOpenPath(sessionDirectory);
  // Another engine's start-up may have just removed it, between its making and this lock.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::error_code error;
    fs::create_directories(directory, error);
    const int fd = OpenDirectory(directory);
    if (fd < 0) continue;
    if (flock(fd, LOCK_SH) == 0 && fs::is_directory(directory, error)) return true;
    close(fd);
  }
  return false;
}

int RemoveEmptySessionFolders(const std::string& recycleDirectory) {
  if (recycleDirectory.empty()) return 0;
  std::error_code error;
  fs::directory_iterator entries(ToOpenPath(recycleDirectory), error);
  if (error) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : entries) {
    if (!entry.path().filename().string().starts_with(kSessionPrefix)) continue;
    if (!entry.is_directory(error) || entry.is_symlink(error) || !fs::is_empty(entry.path(), error))
      continue;
    const int fd = OpenDirectory(entry.path());
    if (fd < 0) continue;
    // A running engine holds its own folder; this lock then fails and the folder stays.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fs::remove(entry.path(), error)) ++removed;
    close(fd);
  }
  return removed;
}
