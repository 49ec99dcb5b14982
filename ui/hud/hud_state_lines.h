#pragma once
// The HUD's values as the end-to-end checks read them (core/sys/state_lines.h):
// the mode (playing, pause, game over, nothing, ending), the view mode, the
// three status texts and, beside them, the rounds the local player's guns
// sent out, each written when it changes.
class CGameUI;
class World;

void ReportHudState(const CGameUI& ui, const World* world);
