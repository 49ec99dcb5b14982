/*
 * Maps four virtual keys to their ASCII control codes and the rest to 0.
 */
#include "platform/common/key_characters.h"

#include "platform/window.h"

unsigned TranslatedKeyCharacter(std::uintptr_t virtualKey) {
    switch (virtualKey) {
        case kVkBack: return 8;
        case kVkTab: return 9;
        case kVkReturn: return 13;
        case kVkEscape: return 27;
        default: return 0;
    }
}
