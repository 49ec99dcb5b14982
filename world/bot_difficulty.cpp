/*
 * Maps the option to a level through a fixed, stateless table.
 */
#include "world/bot_difficulty.h"

float DifficultyLevelForOption(int option) {
    switch (option) {
    case 0: return 0.0f;
    case 1: return 0.5f;
    case 2: return 0.8f;
    // Option 3 lands here, and so do negative values.
    default: return 1.0f;
    }
}
