#pragma once
// The bots' difficulty level (0..1) that the settings' difficulty option
// (0..3) stands for; any other option reads as the hardest.
float DifficultyLevelForOption(int option);
