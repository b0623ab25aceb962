// The GTK stack stays out of a process until a window, a control, a bitmap or a dialog is asked
// for: pumping events, asking after handles and putting the real dialogs back must not load it,
// and the first window must.

#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <string>

#include "platform/gui/dialogs.h"
#include "platform/gui/gui.h"

namespace {

bool GtkLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libgtk-3") != nullptr)
          *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

TEST(GuiModule, LoadsGtkOnlyWhenSomethingIsMade) {
  ASSERT_FALSE(GtkLoaded()) << "linked into the process before main";

  // What every run does, or may do with handles it never got.
  gui::PumpEvents();
  EXPECT_FALSE(gui::IsWindow(1));
  gui::DestroyWindow(1);
  EXPECT_EQ(gui::GetWindowText(1), "");
  EXPECT_EQ(gui::AddComboItem(1, "x"), -1);
  gui::SetDialogResponder(nullptr);
  unsigned error = 0;
  EXPECT_FALSE(gui::ModulePath(4096, &error).empty());
  EXPECT_FALSE(GtkLoaded());

  if (!gui::Available()) GTEST_SKIP() << "no display";
  EXPECT_TRUE(GtkLoaded());
  const gui::Handle window = gui::CreateWindow("lazy", 100, 80, {});
  ASSERT_NE(window, gui::kNoHandle);
  EXPECT_TRUE(gui::IsWindow(window));
  gui::DestroyWindow(window);
  EXPECT_FALSE(gui::IsWindow(window));
}

}  // namespace
