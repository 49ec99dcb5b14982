// Soldier-type names for the rich text's %u code.
#include "gfx/rich_text.h"

#include "world/unit_type_tables.h"

namespace {

// Uses the table's Count and Get once the world's unit tables offer them.
template <class Table>
auto LookUp(int index, std::string* name, int) -> decltype(Table::Count(), Table::Get(0)->name, bool()) {
    if (index < 0 || index >= Table::Count()) return false;
    const auto* type = Table::Get(index);
    if (!type) return false;
    *name = type->name;
    return true;
}

template <class Table>
bool LookUp(int, std::string*, long) {
    return false;
}

}  // namespace

bool RichTextSoldierTypeName(int index, std::string* name) { return LookUp<SoldierTypeTable>(index, name, 0); }
