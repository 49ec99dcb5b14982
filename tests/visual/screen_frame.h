#pragma once
// A whole screen drawn as the game draws it (its pre-pass, then its
// render, menus fully shown) into a power-of-two render texture cleared to
// black, and the top-left width x height of it read back and saved under
// the test's name and `name`. An invalid frame (the failure added) when the
// texture cannot be made.
#include <string>

#include "visual/frame.h"

class CScreen;
class World;

Frame DrawScreenFrame(CScreen& screen, int width, int height, const std::string& name);

// The screen run for `seconds` as the game's loop runs it: every frame
// drawn (as above, not read back), then updated by `step`. A world behind
// the screen culls against the view of the frame last drawn, as in the game.
void RunScreenFrames(CScreen& screen, float seconds, float step);

// A screen with a world behind it as a player sees it once the world has
// caught up with the view, which the game's loop does within a frame or two:
// a frame drawn (the view's frustum), the world's visibility thread's own
// passes over that view, and the screen's update that takes what they found
// (a still one, so that the picture is of the same moment); then
// DrawScreenFrame. The failure added when the thread makes no passes.
Frame DrawSettledScreenFrame(CScreen& screen, World& world, int width, int height, const std::string& name);
