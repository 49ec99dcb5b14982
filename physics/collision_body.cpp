// Collision bodies: part trees that follow a model's nodes, and the body
// sphere with its .sph cache.
#include "physics/collision_body.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "physics/cache_text.h"
#include "physics/collision_cache_files.h"

ObjectPool<CollisionPart>* g_CollisionPartPool = nullptr;
// Shared between bodies and counted by refCount. A list keeps its elements in place, so the
// sphereEntry pointers in the bodies survive other entries being added or erased.
std::list<SphereCacheEntry> g_SphereCache;

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// A part before its children.
template <class Visit>
void PreOrder(CollisionPart* part, Visit& visit) {
    if (!part) return;
    visit(part);
    for (CollisionPart* child : part->children) PreOrder(child, visit);
}

template <class Visit>
void PostOrder(CollisionPart* part, Visit& visit) {
    if (!part) return;
    for (CollisionPart* child : part->children) PostOrder(child, visit);
    visit(part);
}

CollisionPart* FindBoundTo(CollisionPart* part, const ModelNode* node) {
    if (!part) return nullptr;
    if (part->node == node) return part;
    for (CollisionPart* child : part->children)
        if (CollisionPart* found = FindBoundTo(child, node)) return found;
    return nullptr;
}

// Parts for the children of part's node, in order; a child whose mesh gives
// no collision model ends the walk over its later siblings. False when the
// pool ran dry.
bool BuildChildParts(CollisionPart* part, const std::string& prefix, float modelId) {
    for (ModelNode* childNode : part->node->children) {
        CollisionPart* child = g_CollisionPartPool ? g_CollisionPartPool->Alloc() : nullptr;
        // The parts built so far stay linked under their parents, so BuildParts can free them all
        // from the top.
        if (!child) return false;
        child->parent = part;
        child->node = childNode;
        part->children.push_back(child);
        if (!child->Init(childNode->mesh, &prefix, false, modelId)) {
            // The child was linked before Init ran and is still last in the list, so pop_back
            // removes exactly this one.
            part->children.pop_back();
            g_CollisionPartPool->Free(child);
            break;
        }
        if (!BuildChildParts(child, prefix, modelId)) return false;
    }
    return true;
}

// "gen\data\collision\soldier.mbm.sph" -> "soldier.mbm"
std::string PrefixOfSphereName(const std::string& name) {
    std::string file = name.substr(name.find_last_of('\\') == std::string::npos ? 0 : name.find_last_of('\\') + 1);
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Pairs parts with nodes by position, the order in which BuildChildParts made them. The count
// check keeps childNode from running past the node's children.
bool Rebind(CollisionPart* part, ModelNode* node) {
    part->node = node;
    if (node->children.size() != part->children.size()) return false;
    auto childNode = node->children.begin();
    for (CollisionPart* child : part->children) Rebind(child, *childNode++);
    return true;
}

}  // namespace

// Children go first because the recursion reads their parent's list. The part is not removed from
// the list of a parent above it, so a subtree must be detached before it is freed on its own.
void FreeCollisionPartTree(CollisionPart* part) {
    if (!part || !g_CollisionPartPool) return;
    for (CollisionPart* child : part->children) FreeCollisionPartTree(child);
    part->children.clear();
    g_CollisionPartPool->Free(part);
}

bool CollisionBody::BuildParts(ModelNode* rootNode, const std::string& prefix, float modelId) {
    CollisionPart* part = g_CollisionPartPool ? g_CollisionPartPool->Alloc() : nullptr;
    if (!part) return false;
    part->node = rootNode;
    // A root without a collision model still carries its children's parts.
    if (!part->Init(rootNode->mesh, &prefix, false, modelId) && rootNode->children.empty()) {
        g_CollisionPartPool->Free(part);
        return false;
    }
    if (!BuildChildParts(part, prefix, modelId)) {
        FreeCollisionPartTree(part);
        return false;
    }
    // Set only once the whole tree stands, so a failed build does not leave root pointing at freed
    // parts.
    root = part;
    return true;
}

// The record is checked before Release, so a model without data leaves the body as it was, while a
// later build failure leaves it released. The parts must exist before LoadSphere, which may have
// to measure their vertices.
bool CollisionBody::Create(Model& model, const std::string& prefix, const float* modelId) {
    ModelData* record = model.shared;
    if (!record || !record->root) return false;
    Release();
    const float id = modelId ? *modelId : record->randomId;
    if (!BuildParts(record->root, prefix, id)) return false;
    LoadSphere(prefix, id);
    enabled = 1;
    return true;
}

// Gives back the reference LoadSphere took; the last one erases the entry, found by address
// because erase needs an iterator. Once the part pool is gone, only the pointer is dropped and the
// count is left alone.
void CollisionBody::ReleaseSphereEntry() {
    if (sphereEntry && g_CollisionPartPool && --sphereEntry->refCount <= 0) {
        for (auto it = g_SphereCache.begin(); it != g_SphereCache.end(); ++it)
            if (&*it == sphereEntry) {
                g_SphereCache.erase(it);
                break;
            }
    }
    sphereEntry = nullptr;
}

void CollisionBody::Release() {
    if (!enabled) return;
    if (!g_CollisionPartPool) root = nullptr;  // freed with the pools at exit
    ReleaseSphereEntry();
    sphereCentre = Vector3{0.0f, 0.0f, 0.0f};
    sphereRadius = 0.0f;
    enabled = 0;
    needsRebind = 0;
    FreeCollisionPartTree(root);
    root = nullptr;
}

// Starts from the entry's stored centre, not from sphereCentre, so repeated calls do not pile one
// transform on another. The radius is not touched.
void CollisionBody::UpdateBoundingSphere() {
    if (!enabled || !root || !root->node || !sphereEntry) return;
    Matrix4TransformPoint(&sphereCentre, root->node->GetWorldMatrix(), sphereEntry->centre);
}

bool CollisionBody::SyncWithNodes() {
    if (!enabled) return false;
    auto sync = [](CollisionPart* part) {
        if (part->node) part->SetWorldMatrix(part->node->GetWorldMatrix());
    };
    PreOrder(root, sync);
    return true;
}

bool CollisionBody::TransformRootBoxes() {
    if (!enabled) return false;
    auto transform = [](CollisionPart* part) { part->TransformRootBox(); };
    PreOrder(root, transform);
    return true;
}

void CollisionBody::TransformAllGeometry() {
    if (!enabled) return;
    auto transform = [](CollisionPart* part) { part->TransformGeometry(); };
    PreOrder(root, transform);
}

// The match is exact, case included, and the first in PreOrder wins. The walk cannot stop early,
// so !found keeps later matches from replacing it.
CollisionPart* CollisionBody::FindPartByNodeName(const std::string& name) {
    CollisionPart* found = nullptr;
    auto match = [&](CollisionPart* part) {
        if (!found && part->node && part->node->name == name) found = part;
    };
    PreOrder(root, match);
    return found;
}

// Looks no further than the root and its first child: with both disabled the result is null, even
// if a later sibling is enabled.
CollisionPart* CollisionBody::FirstSolidPart() const {
    if (!enabled || !root) return nullptr;
    if (root->IsEnabled()) return root;
    CollisionPart* first = root->children.empty() ? nullptr : root->children.front();
    return first && first->IsEnabled() ? first : nullptr;
}

// The list of an earlier parent is left as it is, so a part that still hangs in a tree has to be
// taken out with DetachPart first. On false the part has not been linked.
bool CollisionBody::AttachPart(CollisionPart* part, ModelNode* parentNode) {
    if (!part) return false;
    CollisionPart* parent = FindBoundTo(root, parentNode);
    if (!parent) return false;
    parent->children.push_back(part);
    // Its old parent may belong to a body that is gone by now.
    part->parent = parent;
    return true;
}

// The whole subtree comes off, and this body's Release no longer reaches it, so the caller must
// attach it again or free it. The root is returned but not unlinked: the body still holds it.
CollisionPart* CollisionBody::DetachPart(ModelNode* node) {
    CollisionPart* part = FindBoundTo(root, node);
    if (part && part != root && part->parent) part->parent->children.remove(part);
    return part;
}

bool CollisionBody::CopyFrom(const CollisionBody& other) {
    // Copying a body onto itself would otherwise let Release below destroy the source.
    if (&other == this) return enabled != 0;
    Release();
    if (!other.enabled || !other.root || !other.root->node) return false;
    const std::string prefix = other.sphereEntry ? PrefixOfSphereName(other.sphereEntry->name) : std::string();
    // The parts are built anew from the other body's nodes and stay bound to those until
    // RebindToModel moves them to another model's; needsRebind records that.
    if (!BuildParts(other.root->node, prefix, 0.0f)) return false;
    LoadSphere(prefix, 0.0f);
    enabled = 1;
    needsRebind = 1;
    return true;
}

// needsRebind is cleared only on success, so a failed call can be repeated.
bool CollisionBody::RebindToModel(Model& model) {
    if (!needsRebind) return true;
    ModelData* record = model.shared;
    if (!record || !record->root || !root) return false;
    if (!Rebind(root, record->root)) return false;
    needsRebind = 0;
    return true;
}

bool CollisionBody::LoadSphere(const std::string& prefix, float modelId) {
    const std::string name = SphereCacheName(prefix);
    // A hit goes by name alone, ignoring case: modelId is not compared and no file is read.
    for (SphereCacheEntry& entry : g_SphereCache)
        if (SameNoCase(entry.name, name)) {
            sphereCentre = entry.centre;
            sphereRadius = entry.radius;
            sphereEntry = &entry;
            ++entry.refCount;
            return true;
        }
    const std::string file = SphereCacheFile(prefix);
    std::string text;
    float storedId = 0.0f;
    // Parsing needs the text just read, and the id check needs the parsed id. If any step fails,
    // ComputeSphere overwrites both sphere fields, including whatever a failed parse left there.
    if (!ReadCacheFile(file, &text) || !ParseSphFile(text, &storedId, &sphereRadius, &sphereCentre) ||
        !IsCacheIdValid(storedId, modelId))
        ComputeSphere(file, modelId);
    SphereCacheEntry entry;
    entry.name = name;
    entry.centre = sphereCentre;
    entry.radius = sphereRadius;
    entry.refCount = 1;
    g_SphereCache.push_back(entry);
    sphereEntry = &g_SphereCache.back();
    return true;
}

// The centre is the mean of the part centres weighted by their radii, and the radius reaches the
// vertex furthest from it. Centres at x = 0 and 4 with radii 1 and 3 give (0 * 1 + 4 * 3) / 4 = 3.
// Without vertices both come out zero. The result tells only whether the file was written; the
// fields are set either way.
bool CollisionBody::ComputeSphere(const std::string& path, float modelId) {
    struct Weighted {
        Vector3 centre;
        float radius;
        const Matrix4* world;
        const std::vector<Vector3>* vertices;
    };
    std::vector<Weighted> parts;
    auto collect = [&](CollisionPart* part) {
        // Geometry comes from the part's model if it has one, otherwise from its own mesh. Parts
        // without vertices or a node are left out and do not pull the centre.
        const std::vector<Vector3>& vertices = part->model ? part->model->mesh.vertices : part->mesh.vertices;
        if (vertices.empty() || !part->node) return;
        const Matrix4& world = part->node->GetWorldMatrix();
        Weighted w{{0, 0, 0}, part->model ? part->model->sphereRadius : part->sphereRadius, &world, &vertices};
        Matrix4TransformPoint(&w.centre, world, part->model ? part->model->sphereCentre : part->sphereCentre);
        parts.push_back(w);
    };
    PreOrder(root, collect);
    Vector3 centre{0.0f, 0.0f, 0.0f};
    float weights = 0.0f;
    for (const Weighted& w : parts) {
        centre = Vector3{centre.x + w.centre.x * w.radius, centre.y + w.centre.y * w.radius,
                         centre.z + w.centre.z * w.radius};
        weights += w.radius;
    }
    if (weights > 0.0f) {
        centre = Vector3{centre.x / weights, centre.y / weights, centre.z / weights};
    } else if (!parts.empty()) {
        // Parts without extent (radius 0) weigh alike.
        centre = Vector3{0.0f, 0.0f, 0.0f};
        for (const Weighted& w : parts) centre = Vector3{centre.x + w.centre.x, centre.y + w.centre.y, centre.z + w.centre.z};
        const float n = static_cast<float>(parts.size());
        centre = Vector3{centre.x / n, centre.y / n, centre.z / n};
    }
    float largest = 0.0f;
    for (const Weighted& w : parts)
        for (const Vector3& v : *w.vertices) {
            Vector3 p;
            Matrix4TransformPoint(&p, *w.world, v);
            const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
            // Squared distances order the same way, so one square root at the end is enough.
            largest = std::max(largest, dx * dx + dy * dy + dz * dz);
        }
    sphereCentre = centre;
    sphereRadius = std::sqrt(largest);
    return WriteCacheFile(path, FormatSphFile(modelId, sphereRadius, sphereCentre));
}
