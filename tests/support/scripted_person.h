#pragma once
// Stands in for the person at the dialogs while alive: gives its answers in order and cancels
// once they run out, so a refusal loop always ends. Records what each dialog showed.

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/dialogs.h"
#include "platform/os/console.h"

namespace vptest {

class ScriptedPerson : public gui::DialogResponder {
 public:
  using Paths = std::vector<std::string>;

  ScriptedPerson() { gui::SetDialogResponder(this); }
  ~ScriptedPerson() override { gui::SetDialogResponder(nullptr); }
  ScriptedPerson(const ScriptedPerson&) = delete;
  ScriptedPerson& operator=(const ScriptedPerson&) = delete;

  std::deque<std::optional<Paths>> choices;
  std::deque<bool> overwrites;  // answers to the overwrite question; no when run out
  int boxAnswer = gui::kAnswerCancel;
  std::function<void()> whileBrowsing;  // what the person does inside a file dialog
  std::vector<gui::FileDialogView> seen;
  std::vector<std::string> confirmed;

  std::optional<Paths> ChooseFiles(const gui::FileDialogView& dialog) override {
    seen.push_back(dialog);
    if (whileBrowsing) whileBrowsing();
    if (choices.empty()) return std::nullopt;
    std::optional<Paths> choice = choices.front();
    choices.pop_front();
    return choice;
  }
  bool ConfirmOverwrite(const std::string& path) override {
    confirmed.push_back(path);
    if (overwrites.empty()) return false;
    const bool answer = overwrites.front();
    overwrites.pop_front();
    return answer;
  }
  int AnswerMessageBox(const std::string&, const std::string&) override { return boxAnswer; }
};

// While alive, no script call waits for a person: the dialogs are cancelled and the console
// input is at its end.
class Unattended {
 public:
  Unattended() { os::SetConsoleInput(&noConsoleInput_); }
  ~Unattended() { os::SetConsoleInput(nullptr); }
  Unattended(const Unattended&) = delete;
  Unattended& operator=(const Unattended&) = delete;

  ScriptedPerson person;

 private:
  std::istringstream noConsoleInput_;
};

// A file dialog request showing every file, with the engine's 2048-character answer buffer.
inline gui::FileDialogRecord EveryFileRecord(unsigned flags) {
  gui::FileDialogRecord record;
  record.flags = flags;
  record.filterName = "All Files (*.*)";
  record.filterPattern = "*.*";
  record.maxFile = 2048;
  return record;
}

}  // namespace vptest
