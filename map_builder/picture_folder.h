#pragma once
// A folder of the run's own for the pictures a map makes (an image's copy with its transparent
// colour cleared, a text object's picture), which the texture loader reads as files. Made under
// the system's temporary folder by mkdtemp: its name is chosen at random and it is this user's
// alone (0700), so no other local user can make it first or plant a link in it. It goes, with
// everything in it, when its owner does.

#include <filesystem>

class PictureFolderC {
 public:
  PictureFolderC();
  ~PictureFolderC();
  PictureFolderC(const PictureFolderC&) = delete;
  PictureFolderC& operator=(const PictureFolderC&) = delete;

  // Empty when no folder could be made: writes into it then fail, as they should.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The run's picture folder, made on first use and removed when the process ends.
const std::filesystem::path& RunPictureFolder();
