#pragma once
// Run once at the very start of the program: seeds the random generator
// from the millisecond clock. (The file dialogs build their records on
// each call, so nothing else needs setting up.)
void InitRandomAndFileDialogs();
