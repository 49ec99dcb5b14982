#pragma once
// The tables every world reads, as the program's start-up loads them once:
// the unit types (soldiers, weapons, grenades, vehicles, projectiles) and
// the animation listing. A missing file leaves its table empty.
void LoadGameTables();
// Empties them again, the loaded animations too (the program keeps them to
// its end; a test that loads them starts the next one afresh).
void ClearGameTables();
