#include "platform/gui/dialogs.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/gui/gui.h"

namespace gui {
namespace {

DialogResponder* gResponder = nullptr;
unsigned gLastDialogError = 0;

bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

int RealMessageBox(const std::string& caption, const std::string& text) {
  if (!Available()) return 0;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(box), "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO,
                         "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (response == GTK_RESPONSE_YES) return kAnswerYes;
  if (response == GTK_RESPONSE_NO) return kAnswerNo;
  return kAnswerCancel;  // the Cancel button, the close box and Escape alike
}

void RealNotice(const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                          GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

bool RealConfirmOverwrite(const std::string& path) {
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                             "%s already exists.\nDo you want to replace it?", path.c_str());
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return response == GTK_RESPONSE_YES;
}

std::vector<std::string> ChosenPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    paths.emplace_back(static_cast<char*>(item->data));
    g_free(item->data);
  }
  g_slist_free(files);
  return paths;
}

// The answer is what was chosen when Open or Save was clicked. It is read in the response itself:
// the chooser settles its folder in the background, and on a loaded machine its own late setting
// of that folder (which clears the selection) can run in the main-loop pass that ends
// gtk_dialog_run, so a read after the run may find nothing chosen.
void KeepChoiceAtAccept(GtkDialog* dialog, gint response, gpointer data) {
  if (response == GTK_RESPONSE_ACCEPT)
    *static_cast<std::vector<std::string>*>(data) = ChosenPaths(GTK_FILE_CHOOSER(dialog));
}

std::optional<std::vector<std::string>> RealChooseFiles(GtkWidget* chooser,
                                                        const FileDialogView& view) {
  if (!view.refused.empty())
    RealNotice(view.refused + "\nFile not found.\nCheck the file name and try again.");
  std::vector<std::string> paths;
  const gulong handler =
      g_signal_connect(chooser, "response", G_CALLBACK(KeepChoiceAtAccept), &paths);
  const gint response = gtk_dialog_run(GTK_DIALOG(chooser));
  g_signal_handler_disconnect(chooser, handler);
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  return paths;
}

GtkWidget* MakeChooser(bool save, const FileDialogRecord& record) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      save ? "Save As" : "Open", nullptr,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                       (record.flags & kAllowMultiSelect) != 0);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!record.filterName.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, record.filterName.c_str());
    // "*.*" means every file, names without a dot included.
    gtk_file_filter_add_pattern(filter,
                                record.filterPattern == "*.*" ? "*" : record.filterPattern.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  return chooser;
}

// The flags' checks, the same for a person and a responder: every file must exist when asked,
// and an existing file to save over must be confirmed. Nothing when the choice stands; otherwise
// the missing path to tell about, or "" when the person declined to overwrite.
std::optional<std::string> Refusal(const std::vector<std::string>& paths, bool save,
                                   unsigned flags) {
  for (const std::string& path : paths) {
    if ((flags & kFileMustExist) && !Exists(path)) return path;
  }
  if (save && (flags & kOverwritePrompt) && Exists(paths.front())) {
    const bool confirmed = gResponder ? gResponder->ConfirmOverwrite(paths.front())
                                      : RealConfirmOverwrite(paths.front());
    if (!confirmed) return std::string();
  }
  return std::nullopt;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder every path lies in ("" for the root), so the names are relative to it.
std::string CommonFolder(const std::vector<std::string>& paths) {
  std::string folder = Folder(paths.front());
  for (const std::string& path : paths) {
    while (!folder.empty() && path.compare(0, folder.size() + 1, folder + "/") != 0)
      folder = Folder(folder);
  }
  return folder;
}

// Writes the answer in the callers' layout; false when it does not fit.
bool WriteAnswer(const std::vector<std::string>& paths, FileDialogRecord& record) {
  std::string file;
  std::size_t offset = 0;
  if (paths.size() == 1) {
    file = paths.front();
    offset = Folder(file).size() + 1;
    if (file.size() + 1 > record.maxFile) return false;
  } else {
    const std::string folder = CommonFolder(paths);
    file = folder;
    file.push_back('\0');
    offset = file.size();
    for (const std::string& path : paths) {
      file += path.substr(folder.size() + 1);
      file.push_back('\0');
    }
    file.push_back('\0');
    if (file.size() > record.maxFile) return false;
  }
  record.file = std::move(file);
  record.fileOffset = offset;
  return true;
}

bool RunFileDialog(bool save, FileDialogRecord& record) {
  gLastDialogError = 0;
  record.file.clear();
  record.fileOffset = 0;
  if (!gResponder && !Available()) {
    gLastDialogError = kDialogInitialization;
    return false;
  }
  GtkWidget* chooser = gResponder ? nullptr : MakeChooser(save, record);
  FileDialogView view{save, record.flags, record.filterName, ""};
  std::optional<std::vector<std::string>> chosen;
  while (true) {
    chosen = gResponder ? gResponder->ChooseFiles(view) : RealChooseFiles(chooser, view);
    if (!chosen || chosen->empty()) {
      chosen.reset();
      break;
    }
    // One file only, unless several may be chosen.
    if (!(record.flags & kAllowMultiSelect)) chosen->resize(1);
    std::optional<std::string> refused = Refusal(*chosen, save, record.flags);
    if (!refused) break;
    view.refused = *refused;
  }
  // Destroyed windows leave the screen at the next pump of the host's loop.
  if (chooser) gtk_widget_destroy(chooser);
  if (!chosen) return false;
  if (!WriteAnswer(*chosen, record)) {
    gLastDialogError = kDialogBufferTooSmall;
    return false;
  }
  return true;
}

}  // namespace

bool GetOpenFileName(FileDialogRecord& record) { return RunFileDialog(false, record); }
bool GetSaveFileName(FileDialogRecord& record) { return RunFileDialog(true, record); }
unsigned LastDialogError() { return gLastDialogError; }

int MessageBox(const std::string& caption, const std::string& text) {
  return gResponder ? gResponder->AnswerMessageBox(caption, text) : RealMessageBox(caption, text);
}

void SetDialogResponder(DialogResponder* responder) { gResponder = responder; }

}  // namespace gui
