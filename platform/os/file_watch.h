#pragma once
// Changes to a set of files, on inotify, without blocking. Each file's folder is watched rather
// than the file itself: editors that save by writing a new file and renaming it over the old one
// would otherwise leave the watch on a file that no longer exists.

#include <set>
#include <string>
#include <vector>

namespace os {

class FileWatchC {
 public:
  FileWatchC();
  ~FileWatchC();
  FileWatchC(const FileWatchC&) = delete;
  FileWatchC& operator=(const FileWatchC&) = delete;

  // False when inotify is not available or the file's folder cannot be watched.
  bool Watch(const std::string& path);
  bool IsWatching(const std::string& path) const;
  // The watched files written or renamed into place since the last call (each once, sorted).
  std::vector<std::string> TakeChanges();

 private:
  struct FolderC {
    int descriptor;
    std::string path;
  };
  int fd_ = -1;
  std::vector<FolderC> folders_;
  std::set<std::string> files_;  // as "folder/name", with the folder as given
};

}  // namespace os
