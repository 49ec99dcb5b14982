#pragma once
// Shared between the entry point's own files.

// The instance handle GameMain was given, known before the window exists
// (g_AppInstance is stored only once the window does).
extern void* g_EntryInstance;

// The three font files, added at start-up and removed at shutdown in this
// order.
constexpr int kGameFontCount = 3;
extern const char* const kGameFontFiles[kGameFontCount];
