// The real GTK dialogs, driven the way a person drives them: a GLib timer waits for each dialog
// to come up and clicks, closes or picks a file in it. This covers what the responder skips: the
// mapping of GTK's answers, the close box, and the overwrite question asked on top of the
// chooser.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/dialogs.h"
#include "platform/gui/gui.h"
#include "tests/support/scripted_person.h"
#include "tests/support/test_support.h"

namespace {

// GTK's chooser keeps its settings and recent files; keep them out of the user's (the test runs
// in its build folder).
const bool kQuietSettings = [] {
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "gtk-data").c_str(), 1);
  return true;
}();

// One act on one kind of dialog; the person waits until a dialog of that kind is up.
struct Step {
  bool onChooser;
  std::function<void(GtkWindow*)> act;
};

class Person {
 public:
  explicit Person(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
    timer_ = g_timeout_add(30, Tick, this);
  }
  ~Person() {
    if (timer_ != 0) g_source_remove(timer_);
  }
  bool Done() const { return steps_.empty(); }

 private:
  // A message box comes up over the chooser, so it is looked for first.
  static GtkWindow* VisibleDialog(bool chooser) {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
      GtkWidget* widget = GTK_WIDGET(item->data);
      const bool isChooser = GTK_IS_FILE_CHOOSER_DIALOG(widget);
      if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget) && isChooser == chooser) {
        found = GTK_WINDOW(widget);
      }
    }
    g_list_free(windows);
    return found;
  }
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<Person*>(data);
    if (self->steps_.empty()) {
      self->timer_ = 0;
      return G_SOURCE_REMOVE;
    }
    const Step& step = self->steps_.front();
    if (VisibleDialog(false) && step.onChooser) return G_SOURCE_CONTINUE;
    if (GtkWindow* dialog = VisibleDialog(step.onChooser)) {
      Step taken = step;
      self->steps_.pop_front();
      taken.act(dialog);
    }
    return G_SOURCE_CONTINUE;
  }

  std::deque<Step> steps_;
  guint timer_ = 0;
};

Step Answer(int response) {
  return {false, [response](GtkWindow* box) { gtk_dialog_response(GTK_DIALOG(box), response); }};
}
Step CloseBox(bool onChooser) {
  return {onChooser, [](GtkWindow* dialog) { gtk_window_close(dialog); }};
}

// How long the chooser may take to show a picked file before the pick is given up.
constexpr gint64 kPickDeadlineUs = 15 * G_USEC_PER_SEC;

// Picks the file and confirms once the chooser shows it picked (its folder loads in the
// background). A chooser that never shows it fails the test and is cancelled, so the test ends
// with a message instead of at the suite's timeout. `afterClick` runs right after the click, in
// the same main-loop pass, as the chooser's own late work may.
using ChooserAct = std::function<void(GtkFileChooser*)>;
Step Pick(const std::string& path, bool save, ChooserAct afterClick = nullptr) {
  return {true, [path, save, afterClick](GtkWindow* window) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
            if (save) {
              gtk_file_chooser_set_filename(chooser, path.c_str());
              gtk_file_chooser_set_current_name(chooser,
                                                std::filesystem::path(path).filename().c_str());
            } else {
              gtk_file_chooser_select_filename(chooser, path.c_str());
            }
            struct Wait {
              GtkFileChooser* chooser;
              std::string path;
              gint64 giveUp;
              ChooserAct afterClick;
            };
            g_timeout_add(
                30,
                [](gpointer data) -> gboolean {
                  auto* wait = static_cast<Wait*>(data);
                  gchar* picked = gtk_file_chooser_get_filename(wait->chooser);
                  const bool ready = picked && wait->path == picked;
                  g_free(picked);
                  if (!ready && g_get_monotonic_time() < wait->giveUp) {
                    gtk_file_chooser_select_filename(wait->chooser, wait->path.c_str());
                    return G_SOURCE_CONTINUE;
                  }
                  if (!ready)
                    ADD_FAILURE() << "the chooser did not show " << wait->path
                                  << " as picked within " << kPickDeadlineUs / G_USEC_PER_SEC
                                  << " s";
                  gtk_dialog_response(GTK_DIALOG(wait->chooser),
                                      ready ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
                  if (wait->afterClick) wait->afterClick(wait->chooser);
                  delete wait;
                  return G_SOURCE_REMOVE;
                },
                new Wait{chooser, path, g_get_monotonic_time() + kPickDeadlineUs, afterClick});
          }};
}

class RealDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gui::Available()) GTEST_SKIP() << "no display";
    dir.WriteFile("a.txt", "x");
    file = (dir.Path() / "a.txt").string();
  }
  static gui::FileDialogRecord Record(unsigned flags) { return vptest::EveryFileRecord(flags); }

  vptest::TempWorkDir dir;
  std::string file;
};

TEST_F(RealDialogsTest, MessageBoxAnswersAndItsCloseBoxIsCancel) {
  const std::vector<std::pair<Step, int>> rows = {
      {Answer(GTK_RESPONSE_YES), gui::kAnswerYes},
      {Answer(GTK_RESPONSE_NO), gui::kAnswerNo},
      {Answer(GTK_RESPONSE_CANCEL), gui::kAnswerCancel},
      {CloseBox(false), gui::kAnswerCancel},
  };
  for (const auto& [step, answer] : rows) {
    Person person({step});
    EXPECT_EQ(gui::MessageBox("Quit", "Save first?"), answer);
    EXPECT_TRUE(person.Done());
  }
}

// The answer is what was picked when Open was clicked. Under load the chooser may still be
// settling its folder then, and its late setting of the folder clears the selection before the
// dialog has returned: the second row clears it on purpose.
TEST_F(RealDialogsTest, OpenChooserGivesThePickedFileOrNothingWhenClosed) {
  const ChooserAct unselect = [](GtkFileChooser* chooser) {
    gtk_file_chooser_unselect_all(chooser);
  };
  for (const ChooserAct& afterClick : {ChooserAct(), unselect}) {
    SCOPED_TRACE(afterClick ? "selection redone after the click" : "selection kept");
    Person person({Pick(file, false, afterClick)});
    gui::FileDialogRecord record =
        Record(gui::kExplorerStyle | gui::kFileMustExist | gui::kAllowMultiSelect);
    ASSERT_TRUE(gui::GetOpenFileName(record));
    EXPECT_EQ(record.file, file);
  }
  Person person({CloseBox(true)});
  gui::FileDialogRecord record = Record(gui::kExplorerStyle | gui::kFileMustExist);
  EXPECT_FALSE(gui::GetOpenFileName(record));
  EXPECT_EQ(gui::LastDialogError(), 0u);
}

// Saving over a file asks; No goes back to the chooser, which is then asked again.
TEST_F(RealDialogsTest, SaveChooserAsksBeforeOverwriting) {
  Person person(
      {Pick(file, true), Answer(GTK_RESPONSE_NO), Pick(file, true), Answer(GTK_RESPONSE_YES)});
  gui::FileDialogRecord record =
      Record(gui::kExplorerStyle | gui::kFileMustExist | gui::kOverwritePrompt);
  ASSERT_TRUE(gui::GetSaveFileName(record));
  EXPECT_EQ(record.file, file);
  EXPECT_TRUE(person.Done());
}

}  // namespace
