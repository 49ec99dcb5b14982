// Soldier-type names for the rich text's %u code, looked up through the
// table the world hands in.
#include <atomic>

#include "gfx/rich_text.h"

namespace {
std::atomic<SoldierTypeNameLookup> g_soldierTypeNames{nullptr};
}  // namespace

void SetRichTextSoldierTypeNames(SoldierTypeNameLookup lookup) { g_soldierTypeNames.store(lookup); }

bool RichTextSoldierTypeName(int index, std::string* name) {
    const SoldierTypeNameLookup lookup = g_soldierTypeNames.load();
    return lookup && lookup(index, name);
}
