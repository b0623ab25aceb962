// The functions of gui.h and dialogs.h as the engine links them: each forwards to the GTK module,
// loading it first where the call makes something (a window, a bitmap, a dialog). Calls that
// name a handle or only pump events leave an unloaded module alone: no handle can exist before
// it is loaded, so they answer as for a handle that is gone.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gui/gui_module.h"

namespace gui {

namespace {

const ModuleTableC* gModule = nullptr;
bool gLoadTried = false;
unsigned gLoadDialogError = 0;

const ModuleTableC* OpenModule(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  // Kept for the process: GTK cannot be unloaded once initialised.
  auto getter = reinterpret_cast<ModuleTableGetter>(dlsym(library, kModuleTableSymbol));
  return getter != nullptr ? getter() : nullptr;
}

// The module, loaded on the first call; null when it cannot be found (reported once), and every
// call then behaves as without a display.
const ModuleTableC* Module() {
  if (gLoadTried) return gModule;
  gLoadTried = true;
  // Where the build put it, then beside the executable.
  std::string candidates[] = {VORPANE_GUI_MODULE, ""};
  unsigned error = 0;
  const std::filesystem::path executable = ModulePath(4096, &error);
  if (!executable.empty())
    candidates[1] =
        (executable.parent_path() / std::filesystem::path(VORPANE_GUI_MODULE).filename()).string();
  for (const std::string& path : candidates)
    if (!path.empty() && (gModule = OpenModule(path)) != nullptr) return gModule;
  std::fprintf(stderr, "tool windows and dialogs are unavailable: %s\n", dlerror());
  return nullptr;
}

// The module if it is already loaded.
const ModuleTableC* Loaded() { return gModule; }

}  // namespace

bool Available() {
  const ModuleTableC* m = Module();
  return m != nullptr && m->available();
}

void PumpEvents() {
  if (const ModuleTableC* m = Loaded()) m->pumpEvents();
}

Handle CreateWindow(const std::string& caption, int width, int height,
                    const WindowListener& listener) {
  const ModuleTableC* m = Module();
  return m != nullptr ? m->createWindow(caption, width, height, listener) : kNoHandle;
}

void MoveWindow(Handle window, int x, int y, int width, int height) {
  if (const ModuleTableC* m = Loaded()) m->moveWindow(window, x, y, width, height);
}

void ShowWindow(Handle window, bool visible) {
  if (const ModuleTableC* m = Loaded()) m->showWindow(window, visible);
}

void DestroyWindow(Handle window) {
  if (const ModuleTableC* m = Loaded()) m->destroyWindow(window);
}

bool IsWindow(Handle handle) {
  const ModuleTableC* m = Loaded();
  return m != nullptr && m->isWindow(handle);
}

Handle CreateControl(ControlKind kind, Handle parent, const std::string& caption, int x, int y,
                     int width, int height, int id, bool bitmapStyle, Handle image) {
  const ModuleTableC* m = Module();
  return m != nullptr
             ? m->createControl(kind, parent, caption, x, y, width, height, id, bitmapStyle, image)
             : kNoHandle;
}

Handle GetDlgItem(Handle parent, int id) {
  const ModuleTableC* m = Loaded();
  return m != nullptr ? m->getDlgItem(parent, id) : kNoHandle;
}

std::string GetWindowText(Handle control) {
  const ModuleTableC* m = Loaded();
  return m != nullptr ? m->getWindowText(control) : std::string();
}

bool SetWindowText(Handle control, const std::string& text) {
  const ModuleTableC* m = Loaded();
  return m != nullptr && m->setWindowText(control, text);
}

void ShowControl(Handle control, bool visible) {
  if (const ModuleTableC* m = Loaded()) m->showControl(control, visible);
}

bool IsVisible(Handle control) {
  const ModuleTableC* m = Loaded();
  return m != nullptr && m->isVisible(control);
}

Rect GetControlRect(Handle control) {
  const ModuleTableC* m = Loaded();
  return m != nullptr ? m->getControlRect(control) : Rect{};
}

int AddComboItem(Handle combo, const std::string& text) {
  const ModuleTableC* m = Loaded();
  return m != nullptr ? m->addComboItem(combo, text) : -1;
}

void ResetComboItems(Handle combo) {
  if (const ModuleTableC* m = Loaded()) m->resetComboItems(combo);
}

std::vector<std::string> ComboItems(Handle combo) {
  const ModuleTableC* m = Loaded();
  return m != nullptr ? m->comboItems(combo) : std::vector<std::string>();
}

Handle LoadBitmap(const std::string& path) {
  const ModuleTableC* m = Module();
  return m != nullptr ? m->loadBitmap(path) : kNoHandle;
}

void ClickButton(Handle button) {
  if (const ModuleTableC* m = Loaded()) m->clickButton(button);
}

void FocusControl(Handle control) {
  if (const ModuleTableC* m = Loaded()) m->focusControl(control);
}

void SelectComboItem(Handle combo, int index) {
  if (const ModuleTableC* m = Loaded()) m->selectComboItem(combo, index);
}

void CloseWindow(Handle window) {
  if (const ModuleTableC* m = Loaded()) m->closeWindow(window);
}

// ---- Dialogs

namespace {

bool FileDialog(bool save, FileDialogRecord& record) {
  const ModuleTableC* m = Module();
  if (m == nullptr) {
    gLoadDialogError = kDialogInitialization;
    return false;
  }
  return save ? m->getSaveFileName(record) : m->getOpenFileName(record);
}

}  // namespace

bool GetOpenFileName(FileDialogRecord& record) { return FileDialog(false, record); }
bool GetSaveFileName(FileDialogRecord& record) { return FileDialog(true, record); }

unsigned LastDialogError() {
  const ModuleTableC* m = Loaded();
  return m != nullptr ? m->lastDialogError() : gLoadDialogError;
}

int MessageBox(const std::string& caption, const std::string& text) {
  const ModuleTableC* m = Module();
  return m != nullptr ? m->messageBox(caption, text) : 0;
}

void SetDialogResponder(DialogResponder* responder) {
  // Putting the real dialogs back needs no module that was never loaded.
  const ModuleTableC* m = responder != nullptr ? Module() : Loaded();
  if (m != nullptr) m->setDialogResponder(responder);
}

std::string ModulePath(std::size_t maxLength, unsigned* error) {
  std::string path(maxLength, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length < 0 || static_cast<std::size_t>(length) + 1 > maxLength) {
    if (error) *error = length < 0 ? static_cast<unsigned>(errno) : ENAMETOOLONG;
    return "";
  }
  path.resize(static_cast<std::size_t>(length));
  return path;
}

}  // namespace gui
