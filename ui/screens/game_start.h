#pragma once
// The hand-over from the menus to play: the screen that plays a level. The
// campaign screen pushes what this returns for the mission the player
// chose. The game screen defines it; until it exists a stand-in
// (game_start_standin.cpp) names the level and returns to the campaign.
class CScreen;
struct LevelDescriptor;

CScreen* CreateGameScreen(const LevelDescriptor& descriptor);
