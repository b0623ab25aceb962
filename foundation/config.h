#pragma once
// The two builds of the engine come from this one switch. The checked build carries the
// error-check layer (reports name their method, handles and casts are validated, caches are
// capped); the release build drops the reports but keeps every memory-safety test.

#ifndef VORPANE_CHECKED
#define VORPANE_CHECKED 1
#endif

inline constexpr bool kChecked = VORPANE_CHECKED != 0;

// The method-name argument of a report: the qualified name in the checked build, empty text in
// the release build, so release reports keep their layout without naming anything.
#define VP_METHOD(name) (kChecked ? (name) : "")
