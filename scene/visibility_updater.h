#pragma once
// The view frustums and the "Visibility Updater" thread. Slot 0 is the
// screen camera's frustum (rebuilt every frame), slots 1-6 the reflection
// cube faces. Any thread may test points and spheres against a slot; the
// thread, when asked (MarkDirty), walks the world's lists under the world
// lock and sets every model node's visible flag and every tree's culled
// flag.
//
// Threads: the planes are copied under a small lock, so a test never sees
// a slot half rebuilt. The thread reads only what the main thread keeps
// current under the world lock (body, part and instance spheres, node
// flags); it never syncs parts with nodes or rebuilds a node's matrix.
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/math/primitives.h"
#include "core/sys/threads.h"
#include "scene/scene_world.h"

struct CollisionPart;

// Left, right, bottom, top, far; no near plane. Inside: plane value > 0.
struct Frustum {
    Plane planes[5];
};

// Sphere against frustum: 1 outside, -1 crossing a plane, 0 inside.
int TestSphereFrustum(const Sphere& sphere, const Frustum& frustum);
// A point on a plane counts as outside.
bool IsPointOutsideFrustum(const Vector3& point, const Frustum& frustum);
// The planes for a camera at position looking at target (see BuildFrustum).
void MakeFrustum(Frustum* out, const Matrix4& projection, const Vector3& position, const Vector3& target,
                 const Vector3& up, float farDistance, float back);

class VisibilityUpdater {
public:
    // Starts the thread; world may be null (the passes then walk nothing).
    explicit VisibilityUpdater(SceneWorld* world);
    // Stops the thread first.
    ~VisibilityUpdater();
    VisibilityUpdater(const VisibilityUpdater&) = delete;
    VisibilityUpdater& operator=(const VisibilityUpdater&) = delete;

    void SetEnabled(bool on);
    void MarkDirty();
    bool IsEnabled() const { return enabled.load(std::memory_order_acquire) != 0; }
    bool IsDirty() const { return dirty.load(std::memory_order_acquire) != 0; }

    // Appends a slot and returns its index.
    int AddFrustum();
    // Removes the last slot; whether slots remain.
    bool PopFrustum();
    int GetFrustumCount() const;
    // The slot's planes from the current camera; nothing without one or for
    // a slot that does not exist. matrix is the projection as the graphics
    // interface holds it.
    void BuildFrustum(const Matrix4* matrix, float farDistance, float back, int slot);
    // A copy of the slot; false (out untouched) for a slot that does not exist.
    bool GetFrustum(int slot, Frustum* out) const;
    void SetCurrentSlot(int slot) { currentSlot.store(slot, std::memory_order_release); }
    int GetCurrentSlot() const { return currentSlot.load(std::memory_order_acquire); }

    // slot null: the current slot. With the "culling" state off, or for a
    // slot that does not exist, everything is inside.
    bool IsPointCulled(const Vector3& point, const int* slot = nullptr) const;
    int TestSphere(const Sphere& sphere, const int* slot = nullptr) const;

    // One object's model: 1 when any of it may be visible. force, when
    // given, sets every node to *force.
    int CullModel(CollisionBody* body, Model* model, const uint8_t* force);
    // Children first, then the part's own node.
    void CullParts(CollisionPart* part);

    // The passes; each takes the world lock and publishes its count.
    void CullTrees();
    void CullSoldiers();
    void CullSoldierScraps();
    void CullVehicles();
    void CullVehicleScraps();
    void CullObjects();
    void CullObjectScraps();
    void CullGrenades();
    void CullWeapons();
    // All nine in order.
    void RunPasses();
    // How many runs of the passes the thread has made.
    int GetRunCount() const { return runs.load(std::memory_order_acquire); }
    // How many times the thread has been round its loop: once it has gone
    // round after SetEnabled(false), no run that read the old value is left.
    int GetLoopCount() const { return loops.load(std::memory_order_acquire); }

private:
    static void ThreadProc(Thread* thread, void* user);
    // One pass over a list under the world lock; the number found visible.
    int RunModelPass(CullModelList list);
    int RunScrapPass(CullScrapList list);

    Thread* thread = nullptr;
    SceneWorld* world;
    std::atomic<uint8_t> enabled{1};
    std::atomic<uint8_t> dirty{1};
    mutable CriticalSection slotLock;
    std::vector<Frustum> frustums;
    std::atomic<int> currentSlot{0};
    std::atomic<int> runs{0};
    std::atomic<int> loops{0};

    // The passes' gathered lists (one pass runs at a time).
    std::vector<CullTree> trees;
    std::vector<CullModelEntry> models;
    std::vector<CullScrap> scraps;
};
