#pragma once
// The mouse cursor's sprite on screen, the last 2D item of every frame.

// Draws the cursor centred at the mouse position (under a full-screen 2D
// projection); nothing while the mouse has no sprite to show.
void InputDrawCursor();
