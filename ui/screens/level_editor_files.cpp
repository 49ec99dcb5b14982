// The level editor's files and fields: the model lists, the file dialogs
// (or the editor's own path entry), loading and saving levels, the camera
// dump, and the checked values of the menu's fields.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/helpers/data_text.h"
#include "core/math/vector.h"
#include "platform/files.h"
#include "platform/system.h"
#include "ui/menu/menu.h"
#include "ui/screens/level_editor.h"
#include "ui/widgets/widget_kinds.h"
#include "world/level_writer.h"
#include "world/unit_type_tables.h"

namespace {

// The index is the ObjectKind value, so the order must match the enum. A kind added there without
// a name here leaves a null entry, which the comparison in LevelEditorKindFromName may not be
// given.
const char* const kKindNames[CLevelEditor::kObjectKindCount] = {
    "Soldier", "Generic", "Vehicle", "Terrain", "Grenade", "Weapon",
    "Goal",    "Water",   "Grass",   "Tree",    "Flag",    "ControlPoint"};
// The index is the soldier type.
const char* const kSoldierNames[] = {"Machine Gun", "Rocket Launcher", "Flame Thrower", "Sword", "Grenade Launcher"};

// The first token of a model-list line: cut at a line end, tab, comma or
// parenthesis (spaces stay).
std::string FirstToken(const std::string& line) {
    // With no separator the whole line is the token; "tree01,2" gives "tree01", and a line that
    // starts with a separator gives an empty name.
    return line.substr(0, line.find_first_of("\r\n\t,()"));
}

// A chosen path as a game path under data\; "" when it lies elsewhere.
std::string GamePathFromChosen(std::string chosen) {
    std::replace(chosen.begin(), chosen.end(), '/', '\\');
    // A path already in game form needs no folder cut off.
    if (IsDataFilePath(chosen)) return chosen;
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec) return std::string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    // The closing backslash keeps a folder such as C:\game2 from passing as C:\game.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    auto lower = [](std::string s) {
        // tolower is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Case is ignored in the comparison but kept in the result: with the folder C:\Game\, the path
    // c:\game\data\levels\a.txt gives data\levels\a.txt.
    if (chosen.size() <= folder.size() || lower(chosen.substr(0, folder.size())) != lower(folder)) return std::string();
    const std::string inside = chosen.substr(folder.size());
    return IsDataFilePath(inside) ? inside : std::string();
}

// The typed text of a text field (its shown cursor left off).
std::string FieldText(const Widget* widget) {
    // Other widgets give their text as it is, and a missing widget gives an empty string.
    if (const TextBox* box = dynamic_cast<const TextBox*>(widget)) return box->GetTextWithoutCursor();
    return widget ? widget->GetText() : std::string();
}

}  // namespace

int SoldierTypeFromName(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kSoldierNames[i]) return i;
    // An unknown name cannot be told from "Machine Gun" by the result.
    return 0;
}

int LevelEditorKindFromName(const std::string& name) {
    for (int i = 0; i < CLevelEditor::kObjectKindCount; ++i)
        if (name == kKindNames[i]) return i;
    return -1;
}

void CLevelEditor::LoadModelLists() {
    // Cleared before the file is opened, so a failed open leaves the lists empty rather than old.
    genericModels.clear();
    terrainModels.clear();
    vehicleModels.clear();
    soldierModels.clear();
    DataTextReader reader;
    if (!reader.Open(kModelListFile)) {
        ReportDataProblem(std::string("level editor: cannot open ") + kModelListFile);
        return;
    }
    const struct {
        const char* name;
        std::vector<std::string>* list;
    } sections[] = {{"GenericModels", &genericModels},
                    {"TerrainModels", &terrainModels},
                    {"VehicleModels", &vehicleModels},
                    {"SoldierModels", &soldierModels}};
    // A list longer than this is not a list of models.
    constexpr long long kMaxEntries = 1000;
    for (const auto& section : sections) {
        // A section the file lacks is passed over without a report, while a bad count is reported;
        // the remaining sections are still read in both cases.
        if (!reader.SeekSection(section.name)) continue;
        long long count = 0;
        if (!reader.ReadSectionCount(&count) || count < 0 || count > kMaxEntries) {
            reader.Problem(std::string("the count of ") + section.name + " is not 0.." + std::to_string(kMaxEntries));
            continue;
        }
        std::string line;
        // Ends early when the lines run out. A skipped name still uses up one of the counted
        // lines.
        for (long long i = 0; i < count && reader.ReadLine(&line); ++i) {
            const std::string name = FirstToken(line);
            // Names become paths under data\: nothing that climbs out.
            if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
                reader.Problem("\"" + name + "\" is not a plain model name; skipped");
                continue;
            }
            section.list->push_back(name);
        }
    }
}

bool CLevelEditor::SetObjectKindByName(const std::string& name) {
    const int kind = LevelEditorKindFromName(name);
    if (kind < 0) return false;
    objectKind = kind;
    return true;
}

// Reads the name according to objectKind, so the kind has to be set first. "barrel" as a generic
// object becomes data\models\objects\barrel.mbm. An empty name keeps the earlier model, and kinds
// without a case here ignore the name.
void CLevelEditor::SetTypeByName(const std::string& name) {
    switch (objectKind) {
        case kPlaceSoldier: soldierType = SoldierTypeFromName(name); break;
        case kPlaceGeneric:
            if (!name.empty()) genericModel = "data\\models\\objects\\" + name + ".mbm";
            break;
        case kPlaceTerrain:
            if (!name.empty()) terrainModel = "data\\models\\land\\" + name + ".mbm";
            break;
        default: break;
    }
}

bool CLevelEditor::SetSide(const std::string& text) {
    long long value = 0;
    // The range is checked on the wide value, before the narrowing to int, so a huge number cannot
    // wrap into a valid side. A refused text leaves the old side in place.
    if (!ParseWholeInt(text, &value) || value < 0 || value >= kMaxSides) {
        status = "Side must be 0.." + std::to_string(kMaxSides - 1);
        return false;
    }
    side = static_cast<int>(value);
    return true;
}

bool CLevelEditor::SetGoalMinimum(const std::string& text) {
    long long value = 0;
    if (!ParseWholeInt(text, &value) || value < 0 || value > 255) {
        status = "Goal minimum must be 0..255";
        return false;
    }
    goalMinimum = static_cast<int>(value);
    return true;
}

bool CLevelEditor::SetAreaDensity(const std::string& text) {
    float value = 0.0f;
    // Written as !(value >= 0) so that NaN, which fails every comparison, is refused too; isfinite
    // then catches infinity.
    if (!ParseWholeFloat(text, &value) || !(value >= 0.0f) || !std::isfinite(value)) {
        status = "Density must be a number not below 0";
        return false;
    }
    areaDensity = value;
    return true;
}

bool CLevelEditor::SetWeaponKind(int value) {
    // Checked against the loaded table, so what is valid depends on the weapon types it holds.
    if (value < 0 || value >= WeaponTypeTable::Count()) {
        status = "No weapon kind " + std::to_string(value);
        return false;
    }
    weaponKind = value;
    return true;
}

// Runs the operation at once when the system has a dialog, or else opens the path entry and leaves
// the rest to FinishPathEntry. A cancelled dialog just clears the selection.
void CLevelEditor::FileDialog(int mode) {
    std::string chosen;
    const EditorDialogResult result = PlatformEditorFileDialog(mode == 1, fileType == 0 ? "txt" : "lua", &chosen);
    if (result == EditorDialogResult::kUnavailable) {
        // The editor's own page asks for the path; the operation runs when
        // it is confirmed.
        pathEntryMode = mode;
        // The mode is remembered above because this call returns before a path is known. The field
        // starts with the loaded level's path, or with the levels folder when there is none.
        menu->ShowGroup(kPathEntryGroup, false);
        if (Widget* field = menu->GetWidget(kIdPathEntry)) {
            field->SetText(levelName.empty() ? std::string("data\\levels\\") : levelName);
            menu->SetFocus(kIdPathEntry);
        }
        return;
    }
    if (result == EditorDialogResult::kChosen) {
        const std::string gamePath = GamePathFromChosen(chosen);
        if (gamePath.empty())
            status = "Levels are kept under data\\";
        else
            RunDialogResult(mode, gamePath);
    }
    ClearSelection();
}

void CLevelEditor::FinishPathEntry(bool confirmed) {
    // Without a waiting dialog there is nothing to finish, so a second confirmation does nothing.
    if (pathEntryMode < 0) return;
    const int mode = pathEntryMode;
    // Reset before the operation runs, so the entry counts as closed whatever the load or save
    // gives; the copy in mode says which of the two to run.
    pathEntryMode = -1;
    const std::string typed = FieldText(menu->GetWidget(kIdPathEntry));
    for (int id : {kIdPathEntry, kIdPathOk, kIdPathCancel}) menu->SetHidden(id, true);
    if (confirmed) {
        // Typed paths pass the same check as chosen ones, so neither way reaches a file outside
        // the data folder.
        const std::string gamePath = GamePathFromChosen(typed);
        if (gamePath.empty())
            status = "\"" + typed + "\" is not a file under data\\";
        else
            RunDialogResult(mode, gamePath);
    }
    ClearSelection();
}

void CLevelEditor::RunDialogResult(int mode, const std::string& gamePath) {
    if (mode == 0) {
        // Play is switched off before the load, because LoadLevelFile gives the new units the
        // current play state; they thus start frozen.
        SetPlay(false);
        if (fileType == 0) LoadLevelFile(gamePath);
    } else if (fileType == 0) {
        SaveLevel(gamePath);
    }
}

bool CLevelEditor::LoadLevelFile(const std::string& path) {
    // Comes before the load, which replaces the objects these pointers lead to.
    ClearSelection();
    if (!world.LoadLevel(path, LevelLoadMask::kAll)) {
        // levelName changes only after a successful load, so the path entry goes on offering the
        // last level that did load.
        status = "Cannot load " + path;
        return false;
    }
    world.SetUnitsActive(play);
    levelName = path;
    status = "Loaded " + path;
    return true;
}

bool CLevelEditor::SaveLevel(const std::string& path) {
    if (!SaveWorldLevel(world, path)) {
        status = "Cannot save " + path + "; the old file is kept";
        return false;
    }
    status = "Saved " + path;
    return true;
}

// Writes the free camera's position and target as script calls, followed by the ray point and the
// negated right vector, and then hands the file to the opener.
void CLevelEditor::SpewCamera() {
    const Vector3 p = *freeCamera.GetPosition();
    const Vector3 t = *freeCamera.GetTarget();
    Vector3 right{0.0f, 0.0f, 0.0f};
    freeCamera.GetRight(&right);
    // Brought to unit length so that the two decimals written below show the direction alone.
    Vector3Normalize(&right);
    // Long enough for the largest floats: one takes up to 43 characters with %.2f, so three take
    // 129, and the longest fixed text adds 39, making 168.
    char line[200];
    std::string text;
    // The same pair of calls is written twice, differing in the last argument, so that either can
    // be copied into a script.
    for (const char* snap : {"false", "true"}) {
        std::snprintf(line, sizeof line, "LG_Camera(\"SetPosition\",%.2f, %.2f, %.2f, \"%s\")\n", p.x, p.y, p.z, snap);
        text += line;
        std::snprintf(line, sizeof line, "LG_Camera(\"SetTarget\",%.2f, %.2f, %.2f, \"%s\")\n", t.x, t.y, t.z, snap);
        text += line;
        text += "\n";
    }
    std::snprintf(line, sizeof line, "Ray Pt: ,%.2f, %.2f, %.2f,\n", rayPoint.x, rayPoint.y, rayPoint.z);
    text += line;
    text += "\n";
    std::snprintf(line, sizeof line, "Ray Pt: ,%.2f, %.2f, %.2f,\n", -right.x, -right.y, -right.z);
    text += line;
    if (!WriteFileAtomically(HostPath(kSpewFile), text)) {
        status = std::string("Cannot write ") + kSpewFile;
        ReportDataProblem(std::string("level editor: cannot write ") + kSpewFile);
        return;
    }
    // Reached only once the file is written. Calling an empty std::function would throw, hence the
    // test.
    if (openTextFile) openTextFile(HostPath(kSpewFile));
}
