#pragma once
// Models: a handle over a shared record holding a tree of nodes. Loading a
// file keeps a prototype in the model cache and hands out instances: deep
// copies of the prototype's tree whose nodes share its mesh records.
#include <cstdint>
#include <list>
#include <string>

#include "gfx/models/model_node.h"
#include "gfx/models/model_startup.h"
#include "core/sys/resource_handle.h"

struct ModelData : ResourceRecord {
    static ResourceRegistry<ModelData>& Registry();
    ~ModelData();

    uint8_t readable = 0;    // the load asked for CPU-readable buffers
    uint8_t isInstance = 0;  // 0: a prototype kept by the cache
    std::string name;        // file name of the first load; "" when built in code
    float randomId = 0.0f;
    uint8_t useNormalMaps = 0;
    ModelNode* root = nullptr;
};

extern ResourceRegistry<ModelData> g_ModelRegistry;

class Model : public ResourceHandle<ModelData> {
public:
    Model() = default;
    Model(const Model& other) : ResourceHandle<ModelData>(other) {}
    Model& operator=(const Model& other) {
        ResourceHandle<ModelData>::operator=(other);
        return *this;
    }
    ~Model() override;
    // Returns the root and its owned subtree to the node pool.
    void ReleaseDeviceData() override;

    // False at once when readable and weld are both false; else clones a
    // cached prototype of the same name (letter case ignored) and readable
    // flag, or reads the .mbm file (or its cache) into a new prototype.
    bool Load(const std::string& path, bool useNormalMaps, bool readable, bool weld);
    // A fresh instance whose root is a new empty node (models built in code).
    void CreateEmpty(bool useNormalMaps);

    ModelNode* GetRootNode() const;
    // The root when its name matches, else the first match in a depth-first
    // pre-order walk; exact, case-sensitive names.
    ModelNode* FindNode(const std::string& name);
    ModelNode* FindNodeBelow(ModelNode* node);
    bool HasHiddenNode() const;
    void Draw(bool drawHidden);
    void DrawUntextured();

    // Texture overrides over the tree below start (the root when null),
    // start's own mesh included.
    bool ReplaceTexture(const std::string& fileName, const Texture& colour, const Texture& second,
                        ModelNode* start);
    // Overrides with colour and its "_norm." companion (empty when it does
    // not load).
    bool ReplaceTextureWithNormalMap(const std::string& fileName, const Texture& colour);
    // Empties the overrides below start (not start's own).
    void ClearTextureOverrides(ModelNode* start);

    // The name sought during FindNode, null otherwise.
    const std::string* searchName = nullptr;
};

// One handle per prototype, in load order.
extern std::list<Model>& g_ModelCache;

// Normal maps of every model that follows the shader quality setting.
void LoadModelNormalMaps();
void ReleaseModelNormalMaps();
