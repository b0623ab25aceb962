#include "app/new_game.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <system_error>
#include <utility>

#include "foundation/path.h"

namespace {

namespace fs = std::filesystem;

// The files in which the template names the game (and the guides' folder).
constexpr const char* kNamedFiles[] = {"Config.lua", "Scripts/Main.lua"};

// The name as the inside of a Lua string literal.
std::string LuaStringText(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted;
}

// A folder as the text of a Lua comment: a line break would end the comment.
std::string CommentText(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = '?';
  return text;
}

// Puts each value in place of its placeholder throughout the file.
bool FillIn(const fs::path& file, std::span<const std::pair<std::string, std::string>> values) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string contents = text.str();
  for (const auto& [placeholder, value] : values) {
    for (std::size_t at = contents.find(placeholder); at != std::string::npos;
         at = contents.find(placeholder, at + value.size()))
      contents.replace(at, placeholder.size(), value);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out.flush());
}

// The folder's own name ("games/Space" and "games/Space/" name "Space").
std::string GameName(const fs::path& folder) {
  std::error_code error;
  fs::path path = fs::absolute(folder, error).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  return path.filename().string();
}

// The folder as one word of a shell command, to show the command that runs the game. A name
// that starts with '-' would be read as an option: it is written as a path ("./-dash").
std::string ShellWord(std::string text) {
  if (!text.empty() && text[0] == '-') text = "./" + text;
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_./-+") == std::string::npos;
  if (plain) return text;
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

bool Fail(const std::string& message) {
  std::cerr << "ERROR: " << message << std::endl;
  return false;
}

// A new folder beside `target`, hidden, for the game to be written into; empty when none can be
// made.
fs::path MakeDraftFolder(const fs::path& target, std::error_code& error) {
  const std::string stem = "." + target.filename().string() + ".new-" + std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path draft =
        target.parent_path() / (stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)));
    if (fs::create_directory(draft, error)) return draft;
    if (error) return {};
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace

bool WriteNewGame(const std::string& folder, const std::string& contentDirectory,
                  const std::string& docsDirectory) {
  const fs::path source = fs::path(contentDirectory) / "new-game";
  std::error_code error;
  if (contentDirectory.empty() || !fs::is_directory(source, error))
    return Fail(
        "cannot write a new game: the engine's content folder with its new-game template "
        "was not found");
  fs::path target = fs::path(folder).lexically_normal();
  if (!target.has_filename()) target = target.parent_path();  // "Space/" is "Space"
  if (fs::exists(fs::symlink_status(target, error)))
    return Fail("\"" + folder + "\" already exists: --new writes a new folder only");
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  // Written beside its name and renamed into place whole: a run stopped part-way leaves no folder
  // under the game's name that starts half a game.
  const fs::path draft = MakeDraftFolder(target, error);
  if (draft.empty()) return Fail("cannot make \"" + folder + "\": " + error.message());
  fs::copy(source, draft, fs::copy_options::recursive, error);
  bool written = !error;
  const std::string name = GameName(target);
  const std::pair<std::string, std::string> values[] = {
      {kNewGameNamePlaceholder, LuaStringText(name)},
      {kNewGameDocsPlaceholder, CommentText(docsDirectory.empty() ? "docs" : docsDirectory)}};
  for (const char* file : kNamedFiles) written = written && FillIn(draft / file, values);
  std::error_code placing;
  if (written && !RenameIfFree(draft, target, placing)) {
    fs::remove_all(draft, error);
    return Fail(
        "cannot make \"" + folder + "\": " +
        (placing == std::errc::file_exists ? std::string("it already exists") : placing.message()));
  }
  if (!written) {
    fs::remove_all(draft, error);
    return Fail("cannot write the new game into \"" + folder + "\"");
  }
  std::cout << "Wrote the game \"" << name << "\" into " << folder << ". Run it with:\n"
            << "  Vorpane " << ShellWord(folder) << "\n"
            << "Start with its Scripts/Main.lua; docs/writing-a-game.md tells the rest."
            << std::endl;
  return true;
}
