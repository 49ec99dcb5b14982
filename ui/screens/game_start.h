#pragma once
// The hand-over from the menus to play: the screen that plays a level. The
// campaign screen pushes what this returns for the mission the player
// chose. The game screen (game.cpp) defines it.
class CScreen;
struct LevelDescriptor;

CScreen* CreateGameScreen(const LevelDescriptor& descriptor);
