#pragma once
// What the developer test screens share at the start of a draw.

// Colour, depth and stencil cleared: black, stencil 0.
void ClearTestScreen();
// The whole screen as the viewport under the game's perspective.
void SetTestScreenPerspective(float zNear, float zFar);
