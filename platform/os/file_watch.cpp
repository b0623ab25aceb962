#include "platform/os/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileWatchC::FileWatchC() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatchC::~FileWatchC() {
  if (fd_ >= 0) close(fd_);
}

bool FileWatchC::Watch(const std::string& path) {
  if (fd_ < 0) return false;
  std::string folder, name;
  SplitPath(path, folder, name);
  bool watched = false;
  for (const FolderC& known : folders_) watched = watched || known.path == folder;
  if (!watched) {
    const int descriptor = inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (descriptor < 0) return false;
    folders_.push_back({descriptor, folder});
  }
  files_.insert(folder + "/" + name);
  return true;
}

bool FileWatchC::IsWatching(const std::string& path) const {
  std::string folder, name;
  SplitPath(path, folder, name);
  return files_.count(folder + "/" + name) != 0;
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
      if (event->len == 0) continue;
      for (const FolderC& folder : folders_) {
        if (folder.descriptor != event->wd) continue;
        const std::string file = folder.path + "/" + event->name;
        if (files_.count(file) != 0) changed.insert(file);
      }
    }
  }
  return {changed.begin(), changed.end()};
}

}  // namespace os
