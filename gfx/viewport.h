#pragma once
// Viewport rectangles and the 2D pixel projection (origin at the top left,
// y growing downwards, depth 0) that menus, HUD, text and the cursor use.

void GetViewportRect(int* x, int* y, int* width, int* height);
void SetViewportRect(int x, int y, int width, int height);
// (0, 0, screen width, screen height).
void SetFullScreenViewport();

// Identity world and view, a pixel projection over the rectangle, and the
// rectangle as the viewport.
void SetOrtho2D(int x, int y, int width, int height);
void SetFullScreenOrtho2D();
