#pragma once
// Host settings that the window, the input driver and the frame code share. Start-up fills the
// screen size from "Config.lua"; it never changes afterwards.

#include <cstdint>

struct HostSettingsC {
  std::uint32_t screenWidth = 800;
  std::uint32_t screenHeight = 600;
  bool minimized = false;  // written by the game window's procedure
};

extern HostSettingsC gHostSettings;

std::uint32_t GetScreenWidth();
std::uint32_t GetScreenHeight();
