#include "app/session_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/path.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSessionPrefix = "Rcy_";
// Runs of one game folder started in one second: more would be a loop starting the engine.
constexpr int kMaxRunsASecond = 1000;

int OpenDirectory(const fs::path& directory) {
  return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

std::string ClaimSessionFolder(const std::string& wanted, std::error_code& error) {
  const fs::path path = ToOpenPath(wanted);
  // The cleaning looks only at "Rcy_" names, so this one is never taken for an earlier run's.
  const std::string own = "." + std::string(kSessionPrefix) + std::to_string(getpid()) + "_";
  fs::path draft;
  for (int n = 0; draft.empty() && n < kMaxRunsASecond; ++n) {
    const fs::path name = path.parent_path() / (own + std::to_string(n));
    if (fs::create_directory(name, error)) draft = name;
    if (error) return "";
  }
  if (draft.empty()) {
    error = std::make_error_code(std::errc::file_exists);
    return "";
  }
  // Locked before it has its name. Where the file system keeps no locks, the cleaning can take
  // none either, and removes nothing.
  const int fd = OpenDirectory(draft);
  if (fd >= 0) flock(fd, LOCK_SH);
  for (int n = 1; n <= kMaxRunsASecond; ++n) {
    const std::string name = n == 1 ? wanted : wanted + "_" + std::to_string(n);
    if (RenameIfFree(draft, ToOpenPath(name), error))
      return name;  // the descriptor stays open: the lock lasts the process
    if (error != std::errc::file_exists) break;
  }
  if (fd >= 0) close(fd);
  std::error_code ignored;
  fs::remove(draft, ignored);
  return "";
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
