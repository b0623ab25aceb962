/*
 * Makes the run's picture folder under the temporary folder and removes it with its contents on
 * destruction. Any failure leaves the path empty instead of throwing.
 */
#include "map_builder/picture_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

PictureFolderC::PictureFolderC() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (temp / "vorpane-tiled-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PictureFolderC::~PictureFolderC() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

const std::filesystem::path& RunPictureFolder() {
  static const PictureFolderC folder;
  return folder.Path();
}
