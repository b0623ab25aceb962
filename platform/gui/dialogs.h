#pragma once
// File open/save dialogs, the yes/no/cancel box and the executable's path, on GTK3.
//
// The file dialogs answer in the layout the engine's callers parse: one chosen file is its full
// path, with fileOffset at its name; several files are the folder, a '\0', each name followed by
// a '\0', and one more '\0', with fileOffset at the first name. The answer must fit in maxFile
// characters (terminators included) or the dialog fails with kDialogBufferTooSmall.
//
// A responder, when one is set, answers every dialog in place of a person; tests use it. The
// flags' checks (file must exist, overwrite prompt) apply to its answers exactly as to a person's.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// File dialog flags.
inline constexpr unsigned kOverwritePrompt = 0x2;
inline constexpr unsigned kHideReadOnly = 0x4;
inline constexpr unsigned kAllowMultiSelect = 0x200;
inline constexpr unsigned kFileMustExist = 0x1000;
inline constexpr unsigned kExplorerStyle = 0x80000;

// Dialog error codes (LastDialogError); 0 means the person cancelled.
inline constexpr unsigned kDialogInitialization = 2;
inline constexpr unsigned kDialogBufferTooSmall = 0x3003;

// Message box answers.
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

struct FileDialogRecord {
  unsigned flags = 0;
  std::string filterName;     // shown to the person, e.g. "All Files (*.*)"
  std::string filterPattern;  // "*.*" and "*" both mean every file
  std::size_t maxFile = 0;
  std::string defaultExtension;
  // Out: the answer in the layout above.
  std::string file;
  std::size_t fileOffset = 0;
};

// Both return true when files were chosen; false on cancel or failure (see LastDialogError).
bool GetOpenFileName(FileDialogRecord& record);
bool GetSaveFileName(FileDialogRecord& record);
// The error of the last failed file dialog, 0 after a cancel or a success.
unsigned LastDialogError();

// A modal box with Yes, No and Cancel. Closing it answers kAnswerCancel; 0 when it cannot be shown.
int MessageBox(const std::string& caption, const std::string& text);

// What a test puts in place of the person.
struct FileDialogView {
  bool save = false;
  unsigned flags = 0;
  std::string filterName;
  std::string refused;  // the path the dialog just refused, empty on the first ask
};
class DialogResponder {
 public:
  virtual ~DialogResponder() = default;
  // Full paths to choose, or nothing to cancel. Asked again after a refused choice.
  virtual std::optional<std::vector<std::string>> ChooseFiles(const FileDialogView& dialog) = 0;
  // The overwrite question of a save dialog; false goes back to choosing.
  virtual bool ConfirmOverwrite(const std::string& path) = 0;
  // Any int: the box's answer as a person's click would give it.
  virtual int AnswerMessageBox(const std::string& caption, const std::string& text) = 0;
};
// nullptr puts the real dialogs back.
void SetDialogResponder(DialogResponder* responder);

// The running executable's full path; empty, with the system's error number in *error, when it
// cannot be read or is longer than maxLength - 1 characters.
std::string ModulePath(std::size_t maxLength, unsigned* error);

}  // namespace gui
