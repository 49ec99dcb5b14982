/*
 * Tests bounding spheres against view frustums on a thread of its own and writes the visible and
 * culled flags that drawing goes by. BuildFrustum fills a slot from the current camera, and
 * MarkDirty asks for a run. The thread then makes one pass per kind of object: it takes the
 * world's lock, gathers the entries into a reused list, tests each and reports a count to the
 * debug pane. The slots have a lock of their own, and tests work on a copy of the frustum.
 */
#include "scene/visibility_updater.h"

#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "platform/time.h"

namespace {

constexpr int kPeriodSeveralMs = 25;
constexpr int kPeriodOneMs = 50;

float PlaneValue(const Plane& p, const Vector3& q) { return p.a * q.x + p.b * q.y + p.c * q.z + p.d; }

// Before scaling, the plane's value is sign * x - w in clip space. The tests take positive as
// inside, and both planes of a pair can be positive only where w is negative, so the matrices
// combined in MakeFrustum must give points ahead of the eye a negative w. Normalising turns the
// value into a distance that can be compared with a radius.
Plane RowCombination(const Matrix4& m, int row, float sign) {
    // sign * row - row 3
    Plane p{sign * m.m[4 * row + 0] - m.m[12], sign * m.m[4 * row + 1] - m.m[13], sign * m.m[4 * row + 2] - m.m[14],
            sign * m.m[4 * row + 3] - m.m[15]};
    PlaneNormalize(&p);
    return p;
}

bool CullingOn() { return DebugStateOn(DebugState::Culling); }

}  // namespace

// Returns 1 outside, 0 wholly inside, -1 crossing. For radius 2, a plane value of -3 means outside
// at once, 1 means crossing and 5 inside. A sphere near a corner can lie outside without being
// fully behind one plane; it then counts as crossing and is still drawn.
int TestSphereFrustum(const Sphere& sphere, const Frustum& frustum) {
    bool crossing = false;
    for (const Plane& plane : frustum.planes) {
        const float s = PlaneValue(plane, sphere.centre);
        if (s < -sphere.radius) return 1;
        if (s < sphere.radius) crossing = true;
    }
    return crossing ? -1 : 0;
}

// A point exactly on a plane is outside; the negated comparison also puts a NaN there.
bool IsPointOutsideFrustum(const Vector3& point, const Frustum& frustum) {
    for (const Plane& plane : frustum.planes)
        if (!(PlaneValue(plane, point) > 0.0f)) return true;
    return false;
}

void MakeFrustum(Frustum* out, const Matrix4& projection, const Vector3& position, const Vector3& target,
                 const Vector3& up, float farDistance, float back) {
    Vector3 d;
    Vector3Subtract(target, &d, position);
    Vector3Normalize(&d);
    // The apex sits `back` behind the camera, so that what lies just beside
    // or behind the lens is still drawn.
    const Vector3 apex{position.x - back * d.x, position.y - back * d.y, position.z - back * d.z};
    Matrix4 view, m;
    Matrix4LookAt(&view, apex, target, up, false, false);
    Matrix4Multiply(&m, projection, view);
    out->planes[0] = RowCombination(m, 0, 1.0f);
    out->planes[1] = RowCombination(m, 0, -1.0f);
    out->planes[2] = RowCombination(m, 1, 1.0f);
    out->planes[3] = RowCombination(m, 1, -1.0f);
    // Measured from the camera, not the apex: with farDistance 500 and back 10 the far plane lies
    // 520 ahead. Its normal points back at the camera, so nearer points get positive values.
    const float reach = 2.0f * back + farDistance;
    const Vector3 farPoint{position.x + reach * d.x, position.y + reach * d.y, position.z + reach * d.z};
    Plane farPlane{-d.x, -d.y, -d.z, Vector3Dot(d, farPoint)};
    PlaneNormalize(&farPlane);
    out->planes[4] = farPlane;
}

VisibilityUpdater::VisibilityUpdater(SceneWorld* w) : world(w) {
    // The thread may run before the constructor returns, so the members it reads must be
    // initialised by now.
    thread = new Thread(&VisibilityUpdater::ThreadProc, "Visibility Updater", this);
}

VisibilityUpdater::~VisibilityUpdater() {
    // Must not happen while the caller holds the world's lock: a pass waiting for that lock would
    // never end, nor would this wait.
    delete thread;  // sets the stop flag and waits
    thread = nullptr;
}

void VisibilityUpdater::SetEnabled(bool on) { enabled.store(on ? 1 : 0, std::memory_order_release); }

void VisibilityUpdater::MarkDirty() { dirty.store(1, std::memory_order_release); }

int VisibilityUpdater::AddFrustum() {
    ScopedLock lock(slotLock);
    // Only the last slot can be removed, so a slot keeps its index as long as it exists.
    frustums.push_back(Frustum{});
    return static_cast<int>(frustums.size()) - 1;
}

bool VisibilityUpdater::PopFrustum() {
    ScopedLock lock(slotLock);
    if (!frustums.empty()) frustums.pop_back();
    return !frustums.empty();
}

int VisibilityUpdater::GetFrustumCount() const {
    ScopedLock lock(slotLock);
    return static_cast<int>(frustums.size());
}

void VisibilityUpdater::BuildFrustum(const Matrix4* matrix, float farDistance, float back, int slot) {
    const Camera* camera = GetCurrentCamera();
    if (!camera || !matrix) return;
    Frustum built;
    MakeFrustum(&built, *matrix, *camera->GetPosition(), *camera->GetTarget(), *camera->GetUp(), farDistance, back);
    ScopedLock lock(slotLock);
    // Checked under the same lock as the write, since PopFrustum may have removed the slot while
    // the frustum was being built.
    if (slot < 0 || slot >= static_cast<int>(frustums.size())) return;
    frustums[static_cast<size_t>(slot)] = built;
}

bool VisibilityUpdater::GetFrustum(int slot, Frustum* out) const {
    ScopedLock lock(slotLock);
    if (slot < 0 || slot >= static_cast<int>(frustums.size())) return false;
    *out = frustums[static_cast<size_t>(slot)];
    return true;
}

bool VisibilityUpdater::IsPointCulled(const Vector3& point, const int* slot) const {
    if (!CullingOn()) return false;
    Frustum f;
    if (!GetFrustum(slot ? *slot : GetCurrentSlot(), &f)) return false;
    return IsPointOutsideFrustum(point, f);
}

int VisibilityUpdater::TestSphere(const Sphere& sphere, const int* slot) const {
    if (!CullingOn()) return 0;
    Frustum f;
    // Culling switched off or a missing slot counts as wholly inside, so doubt leads to drawing.
    if (!GetFrustum(slot ? *slot : GetCurrentSlot(), &f)) return 0;
    return TestSphereFrustum(sphere, f);
}

int VisibilityUpdater::CullModel(CollisionBody* body, Model* model, const uint8_t* force) {
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    if (force) {
        if (root) root->SetVisible(*force != 0);
        return *force;
    }
    if (!root || !body) return 0;
    // A model with a hidden node is not switched as a whole; CullParts leaves its hidden nodes out
    // one by one.
    if (!model->HasHiddenNode()) {
        const int side = TestSphere(body->GetSphere());
        if (side == 0) {
            root->SetVisible(true);
            return 1;
        }
        if (side == 1) {
            root->SetVisible(false);
            return 0;
        }
    }
    // Part by part, on the spheres the main thread last synced.
    CullParts(body->root);
    // Counted as visible even if every part turns out to be outside.
    return 1;
}

void VisibilityUpdater::CullParts(CollisionPart* part) {
    if (!part) return;
    // Children are visited even when this part has no node or lies outside, as each part is judged
    // by its own sphere.
    for (CollisionPart* child : part->children) CullParts(child);
    ModelNode* node = part->node;
    if (!node) return;
    const bool shown = !node->IsHidden() && TestSphere(part->GetSphere()) != 1;
    node->visible.store(shown ? 1 : 0, std::memory_order_relaxed);
}

void VisibilityUpdater::CullTrees() {
    if (!world) return;
    // TestSphere takes slotLock while this lock is held, so code holding slotLock must not wait
    // for the world's lock.
    ScopedLock lock(world->GetLock());
    trees.clear();
    world->GatherTrees(trees);
    int count = 0;
    for (const CullTree& tree : trees) {
        if (!tree.body || !tree.culled) continue;
        const bool outside = TestSphere(tree.body->GetSphere()) == 1;
        // Only the flag is set here; the tree's model follows when the main thread next runs
        // Tree::UpdateVisibility or TreeBillboards::Update.
        tree.culled->store(outside ? 1 : 0, std::memory_order_relaxed);
        if (!outside) ++count;
    }
    DebugPane::SetHookInt(count, "visibletreecount");
}

int VisibilityUpdater::RunModelPass(CullModelList list) {
    if (!world) return 0;
    ScopedLock lock(world->GetLock());
    // The pointers gathered here are meant for use under the lock only; the list is a member so
    // that its memory is reused.
    models.clear();
    world->GatherModels(list, models);
    int count = 0;
    for (const CullModelEntry& entry : models) count += CullModel(entry.body, entry.model, nullptr);
    return count;
}

int VisibilityUpdater::RunScrapPass(CullScrapList list) {
    if (!world) return 0;
    ScopedLock lock(world->GetLock());
    scraps.clear();
    world->GatherScraps(list, scraps);
    int count = 0;
    for (const CullScrap& scrap : scraps) {
        if (!scrap.node) continue;
        // Only the scrap's own node, not its children.
        const bool outside = scrap.collision && TestSphere(scrap.collision->GetSphere()) == 1;
        // A scrap without collision cannot be tested and is shown unless hidden.
        const bool shown = !scrap.node->IsHidden() && !outside;
        scrap.node->visible.store(shown ? 1 : 0, std::memory_order_relaxed);
        if (shown) ++count;
    }
    return count;
}

void VisibilityUpdater::CullSoldiers() {
    DebugPane::SetHookInt(RunModelPass(CullModelList::Soldiers), "visiblesoldiercount");
}

void VisibilityUpdater::CullSoldierScraps() {
    DebugPane::SetHookInt(RunScrapPass(CullScrapList::Soldiers), "visibles_scrapcount");
}

void VisibilityUpdater::CullVehicles() {
    DebugPane::SetHookInt(RunModelPass(CullModelList::Vehicles), "visiblevehiclecount");
}

void VisibilityUpdater::CullVehicleScraps() {
    DebugPane::SetHookInt(RunScrapPass(CullScrapList::Vehicles), "visiblev_scrapcount");
}

void VisibilityUpdater::CullObjects() {
    DebugPane::SetHookInt(RunModelPass(CullModelList::Objects), "visibleobjectcount");
}

void VisibilityUpdater::CullObjectScraps() {
    DebugPane::SetHookInt(RunScrapPass(CullScrapList::Objects), "visibleo_scrapcount");
}

void VisibilityUpdater::CullGrenades() {
    DebugPane::SetHookInt(RunModelPass(CullModelList::Grenades), "visiblegrenadecount");
}

void VisibilityUpdater::CullWeapons() {
    DebugPane::SetHookInt(RunModelPass(CullModelList::Weapons), "visibleweaponcount");
}

// Each pass takes and releases the world's lock by itself, so other threads get a turn in between.
void VisibilityUpdater::RunPasses() {
    CullTrees();
    CullSoldiers();
    CullSoldierScraps();
    CullVehicles();
    CullVehicleScraps();
    CullObjects();
    CullObjectScraps();
    CullGrenades();
    CullWeapons();
}

void VisibilityUpdater::ThreadProc(Thread* thread, void* user) {
    VisibilityUpdater* self = static_cast<VisibilityUpdater*>(user);
    const unsigned period = static_cast<unsigned>(ThreadPeriodMs(kPeriodSeveralMs, kPeriodOneMs));
    // Several requests between two rounds merge into one run. While disabled the dirty flag is not
    // touched, so a request waits until culling is enabled. The sleep comes in every round, so a
    // stop can take one run plus one period to be noticed.
    while (!thread->StopRequested()) {
        // Cleared before the run: a request made meanwhile starts the next one.
        if (self->enabled.load(std::memory_order_acquire) && self->dirty.exchange(0, std::memory_order_acq_rel)) {
            self->RunPasses();
            // Counted after the passes, so a changed value means a complete run.
            self->runs.fetch_add(1, std::memory_order_acq_rel);
        }
        PlatformSleep(period);
        self->loops.fetch_add(1, std::memory_order_acq_rel);
    }
}
