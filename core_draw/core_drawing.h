#pragma once
// Hands core the drawing of what it keeps: the console's view, the screen
// stack's frame-rate label and the cursor's picture. Start-up calls it once,
// before the console, the mouse and the first screen are made; so do tests
// that look at what those draw.
void InstallCoreDrawing();
