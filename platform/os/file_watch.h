#pragma once
// Changes to a set of files, on inotify, without blocking. Each file's folder is watched rather
// than the file itself: editors that save by writing a new file and renaming it over the old one
// would otherwise leave the watch on a file that no longer exists.
//
// A watch follows its folder's inode, not its name. So that a file keeps being watched by its
// path when a folder on that path is moved away and another put in its place (a folder restored
// from a copy), the folders above each watched folder are watched for entries of that name coming
// and going; then every folder is watched again by its path, and the watched files of a folder
// that is now another one count as changed.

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
  // A folder on the path of a watched file: the file's own folder, or one above it.
  struct FolderC {
    std::string path;     // as given ("./Scripts", "Scripts/src")
    std::string parent;   // the path of the folder above it, empty for "." and "/"
    std::string name;     // its entry in that folder
    int descriptor = -1;  // -1 while there is no folder at the path
  };
  FolderC* Find(const std::string& path);
  // Adds the folder at `path` after those above it; false when it cannot be watched now.
  bool AddFolder(const std::string& path);
  bool Arm(FolderC& folder);
  // Watches every folder by its path again; the files of a folder that changed join `changed`.
  void Rearm(std::set<std::string>& changed);

  int fd_ = -1;
  std::vector<FolderC> folders_;
  std::set<std::string> files_;  // as "folder/name", with the folder as given
};

}  // namespace os
