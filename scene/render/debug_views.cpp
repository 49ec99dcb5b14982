// The collision views of the debug states "sphere" and "box": the boxes are
// brought up to date by the renderer's update, under the world lock, and the
// scene pass only draws them. The scene pass holds the render lock and the
// lighting lock, and the world lock must never be taken inside the render
// lock (pool lock, then world lock, then render lock: the pool thread frees
// resources that way).
#include "core/debug/debug_states.h"
#include "physics/collision_body.h"
#include "physics/collision_instance.h"
#include "scene/render/world_renderer.h"
#include "scene/trees/tree.h"

namespace {

constexpr CullModelList kBodyLists[] = {CullModelList::Soldiers, CullModelList::Vehicles, CullModelList::Objects,
                                        CullModelList::Weapons, CullModelList::Grenades};
constexpr CullScrapList kScrapLists[] = {CullScrapList::Soldiers, CullScrapList::Vehicles, CullScrapList::Objects};

void SyncBoxes(CollisionBody& body) {
    body.SyncWithNodes();
    body.TransformRootBoxes();
}

}  // namespace

// Syncing moves the parts' spheres, which the visibility thread reads under
// the world lock.
void WorldRenderer::SyncDebugBoxes() {
    if (!world || !DebugStateOn(DebugState::Box)) return;
    ScopedLock hold(world->GetLock());
    for (CullModelList list : kBodyLists) {
        m_debugModels.clear();
        world->GatherModels(list, m_debugModels);
        for (const CullModelEntry& entry : m_debugModels)
            if (entry.body) SyncBoxes(*entry.body);
    }
    for (CullScrapList list : kScrapLists) {
        m_debugScraps.clear();
        world->GatherScraps(list, m_debugScraps);
        for (const CullScrap& scrap : m_debugScraps)
            if (scrap.collision) scrap.collision->TransformRootBox();
    }
    if (const std::list<Tree*>* trees = world->GetTrees())
        for (Tree* tree : *trees) SyncBoxes(tree->collision);
}

void WorldRenderer::DrawDebugBodies(CullModelList list, bool spheres, bool boxes) {
    if (!world || (!spheres && !boxes)) return;
    m_debugModels.clear();
    world->GatherModels(list, m_debugModels);
    for (const CullModelEntry& entry : m_debugModels) {
        CollisionBody* body = entry.body;
        if (!body) continue;
        if (spheres) body->DrawBoundingSphere();
        if (boxes) body->DrawBoxes();
    }
}

void WorldRenderer::DrawDebugScraps(CullScrapList list, bool spheres, bool boxes) {
    if (!world || (!spheres && !boxes)) return;
    m_debugScraps.clear();
    world->GatherScraps(list, m_debugScraps);
    for (const CullScrap& scrap : m_debugScraps) {
        CollisionInstance* collision = scrap.collision;
        if (!collision) continue;
        if (spheres) collision->DrawSphere();
        if (boxes) collision->DrawBox();
    }
}

void WorldRenderer::DrawDebugTrees(bool spheres, bool boxes) {
    const std::list<Tree*>* trees = world ? world->GetTrees() : nullptr;
    if (!trees || (!spheres && !boxes)) return;
    for (Tree* tree : *trees) {
        if (spheres) tree->collision.DrawBoundingSphere();
        if (boxes) tree->collision.DrawBoxes();
    }
}
