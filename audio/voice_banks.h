#pragma once
// The shared voice sounds (ally engage, ally death, player death, enemy
// death), loaded at start-up and freed at shutdown.

void LoadVoiceBanks();
// Safe when they were never loaded.
void FreeVoiceBanks();
