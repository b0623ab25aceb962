#pragma once
// The file browsers, the yes/no/cancel box and the process queries that scripts use. Each
// blocks the main thread until the person answers; failures are reported, never raised. A file
// browser always gives the process back its current directory.

#include <string>
#include <vector>

#include "platform/gui/dialogs.h"

// A file dialog of the gui layer (gui::GetOpenFileName or gui::GetSaveFileName).
using FileDialogFunction = bool (*)(gui::FileDialogRecord& record);

inline constexpr unsigned kOpenBrowserFlags =
    gui::kExplorerStyle | gui::kFileMustExist | gui::kAllowMultiSelect | gui::kHideReadOnly;
// Saving names a file that may not exist yet, so the save browser does not require one.
inline constexpr unsigned kSaveBrowserFlags =
    gui::kExplorerStyle | gui::kHideReadOnly | gui::kOverwritePrompt;

// Appends every chosen file's full path to `paths` (nothing on cancel or failure).
void GetFilePathByDialouge(FileDialogFunction dialog, const std::string& label, unsigned flags,
                           std::vector<std::string>& paths);
std::vector<std::string> GetFileFromOpenBrowser();
// The first chosen path, or "". The text is not used.
std::string GetFileFromSaveBrowser(const std::string& unused);
// 1 for Yes, 0 for No, -1 for Cancel, the close box or anything else.
int GetYesNoCancelFromDialouge(const std::string& caption, const std::string& text);
std::string GetEnginePath();
std::string GetCurrentDirectoryString();
void SetCurrentDirectoryString(const std::string& directory);
std::string CommDlgErrorName(unsigned int code);
