/*
 * Turns paths into the form used to open them, with an optional folder to fall back on for engine
 * files, and renames without replacing an existing target. ToOpenPath reads the folder that
 * SetEngineFileFallback stores; RenameIfFree works on its own.
 */
#include "foundation/path.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

namespace {

// What the engine itself asks for by a fixed relative path; everything else belongs to the game.
constexpr std::string_view kEngineFiles[] = {"Gpu Programs/", "Scripts/Temp_Resources/",
                                             "Scripts/src/Domain/Domain_Startup.lua"};

// A function-local static made on first use; empty means there is no fallback.
std::string& FallbackDirectory() {
  static std::string directory;
  return directory;
}

// A case-sensitive prefix test. It runs on the converted path, so input written with backslashes
// matches too.
bool IsEngineFile(const std::string& path) {
  return std::any_of(std::begin(kEngineFiles), std::end(kEngineFiles),
                     [&](std::string_view prefix) { return path.starts_with(prefix); });
}

}  // namespace

void SetEngineFileFallback(std::string contentDirectory) {
  FallbackDirectory() = std::move(contentDirectory);
}

std::string ToOpenPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string& fallback = FallbackDirectory();
  // Non-engine paths, and any run without a fallback, return after the separator swap alone.
  // Example: with fallback "content", a missing "Gpu Programs\a.vs" becomes "content/Gpu
  // Programs/a.vs" if that file exists.
  if (fallback.empty() || !IsEngineFile(path)) return path;
  std::error_code error;
  // The error_code overload makes a failed check count as absent instead of throwing.
  if (std::filesystem::exists(path, error)) return path;
  std::string engineFile = fallback + "/" + path;
  // Neither there: the game's own path, so that what fails names the file the game asked for.
  return std::filesystem::exists(engineFile, error) ? engineFile : path;
}

bool RenameIfFree(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error) {
  error.clear();
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // The kernel or file system lacks RENAME_NOREPLACE, so the code checks, then renames.
  // symlink_status counts even a dangling link at `to` as taken.
  if (errno == EINVAL || errno == ENOSYS) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(to, error)) && !error) {
      std::filesystem::rename(from, to, error);
      return !error;
    }
    // `to` exists, so file_exists is reported unless the check itself failed.
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return false;
  }
  // Any other failure, EEXIST included, is returned as its errno.
  error.assign(errno, std::generic_category());
  return false;
}
