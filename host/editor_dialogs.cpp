/*
 * Wraps the gui layer's file dialogs, message box and module path for scripts.
 * GetFilePathByDialouge fills a FileDialogRecord with an all-files filter and a 2048-character
 * limit, then runs the given dialog. On success TakeAnswer unpacks the answer; on failure the
 * error code is printed by name from kDialogErrorNames. The open and save browsers are thin calls
 * to it with their own flag sets. The current directory is read before the dialog and written back
 * after it whatever the outcome, so the process's directory after the call is the one before it.
 */
#include "host/editor_dialogs.h"

#include <filesystem>
#include <iostream>
#include <utility>

#include "foundation/streams.h"

namespace {

// Limit in characters on both the dialog's answer and the module path.
constexpr std::size_t kFileBufferLength = 2048;

// A code that is not listed here prints as "UNRECOGNIZED ERROR" in CommDlgErrorName.
constexpr std::pair<unsigned int, const char*> kDialogErrorNames[] = {
    {1, "CDERR_STRUCTSIZE"},
    {2, "CDERR_INITIALIZATION"},
    {3, "CDERR_NOTEMPLATE"},
    {4, "CDERR_NOHINSTANCE"},
    {5, "CDERR_LOADSTRFAILURE"},
    {6, "CDERR_FINDRESFAILURE"},
    {7, "CDERR_LOADRESFAILURE"},
    {8, "CDERR_LOCKRESFAILURE"},
    {9, "CDERR_MEMALLOCFAILURE"},
    {10, "CDERR_MEMLOCKFAILURE"},
    {11, "CDERR_NOHOOK"},
    {0x3001, "FNERR_SUBCLASSFAILURE"},
    {0x3002, "FNERR_INVALIDFILENAME"},
    {0x3003, "FNERR_BUFFERTOOSMALL"},
    {0xFFFF, "CDERR_DIALOGFAILURE"},
};

// The answer holds either one full path, or the folder, a terminator and the names, each ended
// by a terminator, with one more at the end. The character before the name offset tells which.
void TakeAnswer(const gui::FileDialogRecord& record, std::vector<std::string>& paths) {
  const std::string& buffer = record.file;
  // The answer is treated as a single path when the offset is 0, lies past the buffer, or is not
  // preceded by a terminator. A single path is cut at its first terminator, or taken whole if it
  // has none.
  if (record.fileOffset == 0 || record.fileOffset > buffer.size() ||
      buffer[record.fileOffset - 1] != '\0') {
    std::cout << "Single file detected" << std::endl;
    paths.push_back(buffer.substr(0, buffer.find('\0')));
    return;
  }
  std::cout << "Multiple files detected" << std::endl;
  // Example: the buffer "d\0a\0b\0\0" with offset 2 gives the folder "d" and the paths "d/a" and
  // "d/b"; the scan stops at index 6.
  const std::string directory = buffer.substr(0, record.fileOffset - 1);
  std::cout << "Got filepath: " << directory << std::endl;
  std::size_t start = record.fileOffset;
  // The loop stops at the empty name that forms the double terminator, or at the buffer's end. A
  // last name with no terminator runs to the end of the buffer.
  while (start < buffer.size() && buffer[start] != '\0') {
    std::size_t end = buffer.find('\0', start);
    if (end == std::string::npos) end = buffer.size();
    paths.push_back(directory + "/" + buffer.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string CommDlgErrorName(unsigned int code) {
  for (const auto& [value, name] : kDialogErrorNames) {
    if (value == code) return name;
  }
  return "UNRECOGNIZED ERROR";
}

void GetFilePathByDialouge(FileDialogFunction dialog, const std::string& label, unsigned flags,
                           std::vector<std::string>& paths) {
  gDebugStream << "opening file browser: " << label << LineEnd;
  const std::string directory = GetCurrentDirectoryString();
  gui::FileDialogRecord record;
  record.flags = flags;
  record.filterName = "All Files (*.*)";
  record.filterPattern = "*.*";
  record.maxFile = kFileBufferLength;
  record.defaultExtension = "";
  if (dialog(record)) {
    TakeAnswer(record, paths);
  } else if (const unsigned int code = gui::LastDialogError(); code != 0) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: " << label << " dialouge failed. Error code: " << CommDlgErrorName(code)
                 << LineEnd;
  }
  // The directory is restored on every path, including a failed dialog.
  SetCurrentDirectoryString(directory);
  gDebugStream << "closing file browser: " << label << LineEnd;
}

std::vector<std::string> GetFileFromOpenBrowser() {
  std::vector<std::string> paths;
  GetFilePathByDialouge(gui::GetOpenFileName, "opening", kOpenBrowserFlags, paths);
  return paths;
}

std::string GetFileFromSaveBrowser(const std::string&) {
  std::vector<std::string> paths;
  GetFilePathByDialouge(gui::GetSaveFileName, "saving", kSaveBrowserFlags, paths);
  return paths.empty() ? "" : paths.front();
}

int GetYesNoCancelFromDialouge(const std::string& caption, const std::string& text) {
  const int answer = gui::MessageBox(caption, text);
  if (answer == gui::kAnswerYes) return 1;
  if (answer == gui::kAnswerNo) return 0;
  // Any other answer is reported and counted as Cancel.
  if (answer == gui::kAnswerCancel) return -1;
  StreamLockC lock(StreamMutex());
  gErrorStream << "ERROR: unknown return type from GetYesNoCancelFromDialouge: " << answer
               << LineEnd;
  return -1;
}

std::string GetEnginePath() {
  unsigned int error = 0;
  std::string path = gui::ModulePath(kFileBufferLength, &error);
  if (path.empty())
    std::cout << " dialouge failed. Error code: " << CommDlgErrorName(error) << std::endl;
  return path;
}

// Read whole, however long, so the browsers can always go back to it.
std::string GetCurrentDirectoryString() {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::current_path(error);
  // On failure the result is "". SetCurrentDirectoryString then fails into its ignored error code,
  // leaving the directory wherever it was.
  return error ? "" : directory.string();
}

void SetCurrentDirectoryString(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::current_path(directory, ignored);
}
