/*
 * Holds the one shared settings instance and reports its screen size.
 */
#include "foundation/host_settings.h"

HostSettingsC gHostSettings;

std::uint32_t GetScreenWidth() { return gHostSettings.screenWidth; }
std::uint32_t GetScreenHeight() { return gHostSettings.screenHeight; }
