// Soldier-type names for the rich text's %u code.
#include "gfx/rich_text.h"

#include "world/unit_type_tables.h"

bool RichTextSoldierTypeName(int index, std::string* name) {
    // The table's Get has no range check of its own.
    if (index < 0 || index >= SoldierTypeTable::Count()) return false;
    const SoldierType* type = SoldierTypeTable::Get(index);
    if (!type) return false;
    *name = type->name;
    return true;
}
