#pragma once
// The "Config.lua" keys of what the engine adds beyond its first design. Each is off (or at its
// old behaviour) when missing, so an existing game sees nothing new unless it asks; new games
// made by --new turn on what helps them.

class ScriptFileC;

struct ExtensionConfigC {
  // The console writes a report repeated in consecutive frames once, with its count when it stops.
  bool collapseRepeatedReports = false;
  // Errors drawn over the frame; on by default in editor mode.
  bool showErrorsOnScreen = false;
  // The master area reloaded when a script it loaded is saved; on by default in editor mode.
  bool reloadOnSave = false;
  // The frame profiler's key (F8) shows it over the frame; on by default in editor mode.
  bool frameProfiler = false;
  // The screen pass leaves out its gamma (1 / 2.2), so pictures show their own colours.
  bool noScreenGamma = false;
};

// Reads the keys; one of the wrong kind keeps its default after a warning naming it.
ExtensionConfigC ReadExtensionConfig(ScriptFileC& config);
// Hands each setting to the part of the engine that holds it.
void ApplyExtensionConfig(const ExtensionConfigC& settings);
