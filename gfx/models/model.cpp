/*
 * Loads models as trees of nodes and hands out separate instances of them. The first load of a
 * file makes a prototype record, kept alive by g_ModelCache; that load and later ones with the
 * same path and readability give the caller an instance record whose tree is copied from the
 * prototype. Searching, drawing and texture replacement work on the tree of the handle's own
 * record. Normal maps can be loaded or released for all records that carry the useNormalMaps flag.
 */
#include "gfx/models/model.h"

#include <vector>

#include "core/math/random.h"
#include "core/settings/settings.h"
#include "core/sys/string_utils.h"
#include "gfx/models/model_paths.h"
#include "gfx/models/text_model.h"

ResourceRegistry<ModelData> g_ModelRegistry;

ResourceRegistry<ModelData>& ModelData::Registry() { return g_ModelRegistry; }

// Never destroyed: shutdown empties it (ClearModelCache) while the node pool
// and the renderer still exist; nothing is left to release at exit.
std::list<Model>& g_ModelCache = *new std::list<Model>();

// The record owns its tree; handles share the record and do not free nodes themselves.
ModelData::~ModelData() {
    if (root) FreeModelNode(root);
}

Model::~Model() { ReleaseData(); }

void Model::ReleaseDeviceData() {
    if (!shared || !shared->root) return;
    FreeModelNode(shared->root);
    // Set to null so that the record's destructor does not free the tree a second time. Other
    // handles to this record then find no root either.
    shared->root = nullptr;
}

void ClearModelCache() { g_ModelCache.clear(); }

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

// The meshes of every node below root (root's own excluded).
template <class Visit>
void ForEachDescendantMesh(ModelNode* root, Visit visit) {
    if (!root) return;
    std::list<ModelNode*> nodes;
    root->CollectDescendants(nodes);
    for (ModelNode* node : nodes) visit(node->mesh);
}

// Handles to every record that follows the normal-map setting, taken under
// the registry lock and used after it.
std::vector<Model> ModelsUsingNormalMaps() {
    const std::vector<ModelData*> records =
        g_ModelRegistry.ShareAll([](const ModelData& record) { return record.useNormalMaps != 0; });
    std::vector<Model> models(records.size());
    // The handles in this vector keep the records alive while the caller works through their
    // trees.
    for (size_t i = 0; i < records.size(); ++i) models[i].AdoptSharedRecord(records[i]);
    return models;
}

}  // namespace

bool Model::Load(const std::string& path, bool useNormalMaps, bool readable, bool weld) {
    // Tested before ReleaseData, so this refusal leaves the handle's present model alone. The
    // failures further down come after the release.
    if (!readable && !weld) return false;
    ReleaseData();

    ModelData* prototype = g_ModelRegistry.FindAndShare(
        [&](const ModelData& r) {
            // Instances are passed over because their trees may have been changed since the copy.
            // Readability is part of the match, so one file can have a readable prototype and
            // another that is not.
            return !r.isInstance && !r.name.empty() && EqualsIgnoringCase(r.name, path) &&
                   (r.readable != 0) == readable;
        },
        /*oldestFirst=*/true);
    if (prototype) {
        // Takes hold of the shared prototype at once, so its share is given back on every way out,
        // including the return when no node can be had.
        Model held;
        held.AdoptSharedRecord(prototype);
        ModelNode* root = AllocModelNode();
        if (!root) return false;
        ModelData* record = NewRecord();
        record->isInstance = 1;
        record->name = prototype->name;
        record->root = root;
        if (prototype->root) root->CopyFrom(*prototype->root);
        record->readable = prototype->readable;
        record->randomId = prototype->randomId;
        // This flag follows the present call, while name, readability and random id come from the
        // prototype.
        record->useNormalMaps = useNormalMaps ? 1 : 0;
        return true;
    }

    // Reached only when no prototype matched. The extension is compared in lower case, so Hero.MBM
    // is accepted; a path without a dot is refused.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || ToLowerAscii(path.substr(dot + 1)) != "mbm") return false;

    ModelLoadResult result;
    if (!ReadTextModel(path, readable, result, weld)) return false;
    if (!result.root) return false;
    // The instance's root is obtained before any record is made. If that fails, the loaded tree is
    // all there is to undo.
    ModelNode* instanceRoot = AllocModelNode();
    if (!instanceRoot) {
        FreeModelNode(result.root);
        return false;
    }

    // Done on the prototype's tree before the instance is copied from it. At lower quality the
    // maps are left out, but the flag is still stored below, so LoadModelNormalMaps can find the
    // record later.
    if (useNormalMaps && g_Settings.shaderQuality >= 2)
        ForEachDescendantMesh(result.root, [](Mesh& mesh) { mesh.LoadNormalMaps(); });

    ModelData* proto = NewRecord();
    proto->isInstance = 0;
    proto->name = path;
    proto->root = result.root;
    proto->readable = readable ? 1 : 0;
    proto->randomId = result.randomId;
    proto->useNormalMaps = useNormalMaps ? 1 : 0;
    // Must come before the next NewRecord: the cache's copy of this handle keeps the prototype
    // alive once this handle moves on to the instance record, and proto is still read after that.
    g_ModelCache.push_back(*this);

    ModelData* instance = NewRecord();
    instance->isInstance = 1;
    instance->name = path;
    instance->root = instanceRoot;
    instanceRoot->CopyFrom(*proto->root);
    instance->readable = proto->readable;
    instance->randomId = proto->randomId;
    instance->useNormalMaps = proto->useNormalMaps;
    return true;
}

// Marked as an instance with an empty name, either of which keeps Load from taking it for a
// prototype. If no node can be had the root is null, and the methods that use GetRootNode treat
// the model as empty.
void Model::CreateEmpty(bool useNormalMaps) {
    ModelData* record = NewRecord();
    record->isInstance = 1;
    record->name.clear();
    record->root = AllocModelNode();
    record->readable = 0;
    record->randomId = static_cast<float>(RandomInt()) / 32767.0f;
    record->useNormalMaps = useNormalMaps ? 1 : 0;
}

ModelNode* Model::GetRootNode() const { return shared ? shared->root : nullptr; }

ModelNode* Model::FindNode(const std::string& name) {
    ModelNode* root = GetRootNode();
    if (!root) return nullptr;
    if (root->name == name) return root;
    // Holds the caller's string for the length of the search, so the recursion passes only a node.
    // It is cleared afterwards, since the string may not outlive the call.
    searchName = &name;
    ModelNode* found = FindNodeBelow(root);
    searchName = nullptr;
    return found;
}

// Goes depth first: a child's whole subtree is searched before its next sibling. Where names
// repeat, a deeper node under an earlier child wins over a later child.
ModelNode* Model::FindNodeBelow(ModelNode* node) {
    if (!node || !searchName) return nullptr;
    for (ModelNode* child : node->children) {
        if (child->name == *searchName) return child;
        if (ModelNode* found = FindNodeBelow(child)) return found;
    }
    return nullptr;
}

bool Model::HasHiddenNode() const {
    ModelNode* root = GetRootNode();
    if (!root) return false;
    if (root->IsHidden()) return true;
    std::list<ModelNode*> nodes;
    root->CollectDescendants(nodes);
    for (const ModelNode* node : nodes)
        if (node->IsHidden()) return true;
    return false;
}

void Model::Draw(bool drawHidden) {
    if (ModelNode* root = GetRootNode()) root->Draw(true, drawHidden);
}

void Model::DrawUntextured() {
    if (ModelNode* root = GetRootNode()) root->DrawUntextured(true);
}

bool Model::ReplaceTexture(const std::string& fileName, const Texture& colour, const Texture& second,
                           ModelNode* start) {
    if (!start) start = GetRootNode();
    if (!start) return false;
    bool matched = false;
    // The walk does not stop at a match, so all nodes below start that use the file get the
    // override.
    for (ModelNode* child : start->children)
        if (ReplaceTexture(fileName, colour, second, child)) matched = true;
    if (start->mesh.ReplaceTexture(fileName, colour, second)) matched = true;
    return matched;
}

bool Model::ReplaceTextureWithNormalMap(const std::string& fileName, const Texture& colour) {
    Texture normalMap;
    const std::string name = NormalMapName(colour.GetName());
    // Without a usable normal map the override gets an empty second texture, and the parts it
    // covers draw without the map they had.
    if (!IsModelTexturePath(name) || !normalMap.Load(name, kTextureAsFile, true, true)) normalMap.ReleaseData();
    return ReplaceTexture(fileName, colour, normalMap, GetRootNode());
}

void Model::ClearTextureOverrides(ModelNode* start) {
    if (!start) start = GetRootNode();
    if (!start) return;
    std::list<ModelNode*> nodes;
    start->CollectDescendants(nodes);
    // With its overrides gone a mesh draws its parts' own textures again, since FindOverride
    // returns null.
    for (ModelNode* node : nodes) node->mesh.overrides.clear();
}

void LoadModelNormalMaps() {
    for (Model& model : ModelsUsingNormalMaps())
        ForEachDescendantMesh(model.GetRootNode(), [](Mesh& mesh) { mesh.LoadNormalMaps(); });
}

// The useNormalMaps flag stays set, so a later LoadModelNormalMaps reaches the same records and
// brings the maps back.
void ReleaseModelNormalMaps() {
    for (Model& model : ModelsUsingNormalMaps())
        ForEachDescendantMesh(model.GetRootNode(), [](Mesh& mesh) { mesh.ReleaseNormalMaps(); });
}
