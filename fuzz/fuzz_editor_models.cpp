// libFuzzer target: the level editor's lists of placeable models
// (data\level editor\models.txt), read by an editor made once in a scratch
// working folder on the null device, then shown in the type list and
// chosen as the editor's fields choose them. Every list must stay within its
// bound and hold plain names only, and a chosen model must be a path under
// its own data folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_ui_support.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "ui/screens/level_editor.h"

namespace {

constexpr size_t kMaxListEntries = 1000;

CLevelEditor& Editor() {
    // Lives for the whole run: the editor owns a world and its renderer.
    static CLevelEditor* editor = [] {
        FuzzStartUiDevice();
        CreateModelNodePool();
        CreateCollisionPools();
        namespace fs = std::filesystem;
        fs::create_directories(FuzzScratch() / "data" / "level editor");
        fs::current_path(FuzzScratch());
        return new CLevelEditor();
    }();
    return *editor;
}

bool IsPlainName(const std::string& name) {
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

void Choose(CLevelEditor& editor, const char* kind, int placeKind, const char* folder) {
    const std::vector<std::string>& list = editor.GetModelList(placeKind);
    if (!editor.SetObjectKindByName(kind)) FuzzFail("a kind name is not known");
    editor.FillTypeList(placeKind);
    for (size_t i = 0; i < list.size() && i < 4; ++i) {
        editor.SetTypeByName(list[i]);
        const std::string& chosen =
            placeKind == CLevelEditor::kPlaceTerrain ? editor.GetTerrainModel() : editor.GetGenericModel();
        if (!list[i].empty() && chosen != std::string(folder) + list[i] + ".mbm") FuzzFail("a chosen model's path");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLevelEditor& editor = Editor();
    FuzzWriteFile("data/level editor/models.txt", data, size);
    editor.LoadModelLists();
    for (int kind : {CLevelEditor::kPlaceSoldier, CLevelEditor::kPlaceGeneric, CLevelEditor::kPlaceVehicle,
                     CLevelEditor::kPlaceTerrain}) {
        const std::vector<std::string>& list = editor.GetModelList(kind);
        if (list.size() > kMaxListEntries) FuzzFail("a model list longer than its bound");
        for (const std::string& name : list)
            if (!IsPlainName(name)) FuzzFail("a model name that is a path");
        editor.FillTypeList(kind);
    }
    Choose(editor, "Generic", CLevelEditor::kPlaceGeneric, "data\\models\\objects\\");
    Choose(editor, "Terrain", CLevelEditor::kPlaceTerrain, "data\\models\\land\\");
    return 0;
}
