/*
 * Reads the optional Config.lua switches for later engine features and passes each one to the part
 * of the engine that holds it. ReadExtensionConfig only reads and ApplyExtensionConfig puts the
 * values into effect, so a caller can read, adjust and then apply.
 */
#include "app/extension_config.h"

#include <string>

#include "app/error_overlay.h"
#include "app/frame_profiler.h"
#include "app/reload_on_save.h"
#include "foundation/streams.h"
#include "host/script_file.h"
#include "scene/frame_pipeline.h"

namespace {

// Missing keys are silent: they are how every game written before the key reads.
bool ReadOptionalBool(ScriptFileC& config, const char* name, bool defaultValue) {
  // Only a key that is present with the wrong type warns; on that failure the default is returned,
  // not whatever GetBool left in the variable.
  if (!config.HasVariable(name)) return defaultValue;
  bool value = defaultValue;
  if (config.GetBool(name, value)) return value;
  gWarningStream << std::string("WARNING: ") + name +
                        " in Config.lua is not true or false, "
                        "defaulting to " +
                        (defaultValue ? "true" : "false")
                 << LineEnd;
  return defaultValue;
}

}  // namespace

ExtensionConfigC ReadExtensionConfig(ScriptFileC& config) {
  ExtensionConfigC settings;
  settings.collapseRepeatedReports =
      ReadOptionalBool(config, "collapseRepeatedReports", settings.collapseRepeatedReports);
  // Editor mode is read again quietly: start-up has already said what is wrong with it.
  bool editorMode = false;
  // An unreadable editorMode counts as off here, so it turns on none of the defaults below.
  if (config.HasVariable("editorMode") && !config.GetBool("editorMode", editorMode))
    editorMode = false;
  // These three default to editorMode: they are on in editor mode unless the game sets them to
  // false.
  settings.showErrorsOnScreen = ReadOptionalBool(config, "showErrorsOnScreen", editorMode);
  settings.reloadOnSave = ReadOptionalBool(config, "reloadOnSave", editorMode);
  settings.frameProfiler = ReadOptionalBool(config, "frameProfiler", editorMode);
  settings.noScreenGamma = ReadOptionalBool(config, "noScreenGamma", settings.noScreenGamma);
  return settings;
}

void ApplyExtensionConfig(const ExtensionConfigC& settings) {
  SetCollapseRepeatedReports(settings.collapseRepeatedReports);
  SetErrorOverlayEnabled(settings.showErrorsOnScreen);
  SetReloadOnSave(settings.reloadOnSave);
  SetFrameProfilerEnabled(settings.frameProfiler);
  // The key names the off state of the switch, so the setting is inverted here.
  SetScreenGammaEnabled(!settings.noScreenGamma);
}
