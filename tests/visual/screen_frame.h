#pragma once
// A whole screen drawn as the game draws it (its pre-pass, then its
// render, menus fully shown) into a power-of-two render texture cleared to
// black, and the top-left width x height of it read back and saved under
// the test's name and `name`. An invalid frame (the failure added) when the
// texture cannot be made.
#include <string>

#include "visual/frame.h"

class CScreen;

Frame DrawScreenFrame(CScreen& screen, int width, int height, const std::string& name);
