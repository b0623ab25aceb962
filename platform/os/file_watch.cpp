#include "platform/os/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

// Every folder gets the same events, so two paths to one folder (one inotify watch) never
// narrow each other's: saves of its files, and entries that come and go, for the folders below.
constexpr uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ONLYDIR;
constexpr uint32_t kEntryEvents = IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folders a relative path starts from, and the root, have nothing above them to watch: the
// working folder is held by its inode whatever its name becomes.
bool HasParent(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder != "/" && name != "." && name != ".." && !name.empty();
}

}  // namespace

FileWatchC::FileWatchC() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatchC::~FileWatchC() {
  if (fd_ >= 0) close(fd_);
}

FileWatchC::FolderC* FileWatchC::Find(const std::string& path) {
  for (FolderC& folder : folders_)
    if (folder.path == path) return &folder;
  return nullptr;
}

bool FileWatchC::Arm(FolderC& folder) {
  folder.descriptor = inotify_add_watch(fd_, folder.path.c_str(), kFolderEvents);
  return folder.descriptor >= 0;
}

bool FileWatchC::AddFolder(const std::string& path) {
  if (FolderC* known = Find(path)) return known->descriptor >= 0;
  FolderC folder;
  folder.path = path;
  std::string parent, name;
  SplitPath(path, parent, name);
  if (path != "." && path != "/" && HasParent(parent, name)) {
    folder.parent = parent;
    folder.name = name;
  }
  // The folders above first, and so armed first again: a folder made inside a new one before
  // the new one's watch is then found by the arming that follows.
  // A folder above that cannot be watched only means that replacing it goes unseen.
  if (!folder.parent.empty()) AddFolder(folder.parent);
  if (!Arm(folder)) return false;
  folders_.push_back(folder);
  return true;
}

bool FileWatchC::Watch(const std::string& path) {
  if (fd_ < 0) return false;
  std::string folder, name;
  SplitPath(path, folder, name);
  if (!AddFolder(folder)) return false;
  files_.insert(folder + "/" + name);
  return true;
}

bool FileWatchC::IsWatching(const std::string& path) const {
  std::string folder, name;
  SplitPath(path, folder, name);
  return files_.count(folder + "/" + name) != 0;
}

void FileWatchC::Rearm(std::set<std::string>& changed) {
  std::set<int> before, after;
  for (FolderC& folder : folders_) {
    const int old = folder.descriptor;
    if (old >= 0) before.insert(old);
    // The same folder answers the same descriptor.
    if (!Arm(folder)) continue;
    after.insert(folder.descriptor);
    if (folder.descriptor == old) continue;
    // Another folder now: what its files hold may not be what was loaded, and a file written
    // into it before this watch was made was not seen.
    const std::string prefix = folder.path + "/";
    for (const std::string& file : files_)
      if (file.compare(0, prefix.size(), prefix) == 0 &&
          file.find('/', prefix.size()) == std::string::npos && access(file.c_str(), F_OK) == 0)
        changed.insert(file);
  }
  // The folders moved away are no longer on any watched path.
  for (int descriptor : before)
    if (after.count(descriptor) == 0) inotify_rm_watch(fd_, descriptor);
}

std::vector<std::string> FileWatchC::TakeChanges() {
  std::set<std::string> changed;
  if (fd_ < 0) return {};
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        Rearm(changed);
        continue;
      }
      if (event->len == 0) continue;
      bool moved = false;
      for (const FolderC& folder : folders_) {
        if (folder.descriptor != event->wd) continue;
        const std::string file = folder.path + "/" + event->name;
        if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 && files_.count(file) != 0)
          changed.insert(file);
        if ((event->mask & kEntryEvents) == 0) continue;
        for (const FolderC& below : folders_)
          moved = moved || (below.parent == folder.path && below.name == event->name);
      }
      // At once, so that the events still queued for a folder moved away no longer count.
      if (moved) Rearm(changed);
    }
  }
  return {changed.begin(), changed.end()};
}

}  // namespace os
