/*
 * Brings up a null renderer, a scratch folder, a camera and a particle manager in that order, and
 * takes them down in reverse, so the manager is gone before the renderer stops. Tests then read
 * results back from the pool's ranges, the shared vertex buffer and the device's draw log.
 */
#include "scene/particle_test_fixture.h"

#include "scene/particles/view_basis.h"

void ParticleTest::SetUp() {
    ASSERT_TRUE(StartNullRenderer());
    m_scratch = std::make_unique<ScratchDir>();
    m_workingDir = std::make_unique<ScopedWorkingDir>(m_scratch->Path());
    ASSERT_TRUE(m_workingDir->Active());
    m_camera = std::make_unique<SmoothCamera>();
    LookFrom(Vector3{0.0f, 0.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
    m_manager = std::make_unique<ParticleManager>();
    // Clearing comes last, so a test's log holds nothing from the set-up.
    NullClearLog();
}

void ParticleTest::TearDown() {
    m_manager.reset();
    EXPECT_FALSE(ParticlePool::Exists()) << "the last manager frees the pools";
    m_camera.reset();
    m_workingDir.reset();
    m_scratch.reset();
    StopNullRenderer();
}

void ParticleTest::LookFrom(const Vector3& eye, const Vector3& target) {
    m_camera->SetPosition(eye, true);
    m_camera->SetTarget(target, true);
    m_camera->SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
    m_camera->MakeCurrent(nullptr, false);
    UpdateViewBasis();
}

int ParticleTest::RecordsInUse(int pool) {
    int n = 0;
    for (const PoolRange& r : ParticlePool::Ranges(pool)) n += r.end - r.first;
    return n;
}

std::vector<ParticleVertex> ParticleTest::QuadVertices(int count) {
    std::vector<ParticleVertex> out;
    VertexBufferLock lock(&g_ParticleQuadVertices, false);
    ParticleVertex* v = nullptr;
    if (!lock.GetPointer(&v)) return out;
    // Nothing checks count against the buffer's size, so callers must ask only for vertices that a
    // batch has written.
    out.assign(v, v + count);
    return out;
}

std::vector<NullDrawCall> QuadDraws() {
    std::vector<NullDrawCall> draws;
    for (const NullDrawCall& d : NullGetDrawCalls())
        if (d.kind == NullDrawKind::IndexedTriangles && d.vertexBuffer == g_ParticleQuadVertices.shared) draws.push_back(d);
    return draws;
}
