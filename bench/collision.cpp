// Collision speed targets: both sides of each measured in one run, and the
// ratio of their processor times printed at the end:
//   - a ray down a model's box tree against testing all of its triangles
//     (a 6,000-triangle model): at least 20 x faster;
//   - a model's collision from its .col cache against building it from the
//     mesh (welding, tree, and the store that follows every build): at
//     least 10 x faster;
//   - the terrain grid's height query against searching every terrain
//     triangle (the 8,192-triangle test terrain).
#include <benchmark/benchmark.h>

#include "bench/side_by_side.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "core/math/intersect.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_instance.h"
#include "physics/collision_pools.h"
#include "physics/collision_tests.h"
#include "physics/quad_grid.h"
#include "tools/models/collision_models.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

using side_by_side::Comparison;
using side_by_side::Measure;

// The index ties a pair of benchmarks to its row: 0 for rays, 1 for the model cache, 2 for
// terrain. One of the pair fills fastSeconds and the other slowSeconds. The terrain row carries 0
// because no minimum ratio is set for it.
Comparison g_Results[3] = {{"ray: box tree vs every triangle", 0, 0, 20, ""},
                           {"model: .col cache vs building", 0, 0, 10, ""},
                           {"terrain height: grid vs every triangle", 0, 0, 0, ""}};

// A scratch working folder with the pools, for the whole run.
struct Scene {
    // Read by its initializer before the constructor body changes the folder, so the destructor
    // can go back to it.
    fs::path old = fs::current_path();
    fs::path dir;
    Scene() {
        // The clock value in the name keeps runs from sharing a folder and finding each other's
        // cache files.
        dir = fs::temp_directory_path() /
              ("korrin-bench-collision-" + std::to_string(Clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
        // The collision cache is written under a relative path, gen/data/collision, so moving the
        // working folder keeps it out of the real data.
        fs::current_path(dir);
        CreateModelNodePool();
        CreateCollisionPools();
    }
    ~Scene() {
        DestroyCollisionPools();
        // Leave the folder before deleting it, since some systems refuse to remove the current
        // one. The error code form keeps a failed removal from throwing out of a destructor.
        fs::current_path(old);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Made on first use. The other scenes call this inside their constructors, so this one is finished
// first and destroyed last, and the pools outlive the collision objects kept in those scenes.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// A ball of 6,000 triangles.
Mesh BallMesh() {
    Mesh mesh;
    mesh.shared->name = "BenchBall";
    mesh.shared->parts.emplace_back();
    // 60 rings of 50 quads give 6,000 triangles. The grid has 61 x 51 = 3,111 points, as the last
    // column repeats the first at the seam, and that count fits the 16-bit indices.
    const int rings = 60, segments = 50;
    for (int r = 0; r <= rings; ++r)
        for (int k = 0; k <= segments; ++k) {
            const float theta = 3.14159265f * float(r) / rings, phi = 6.2831853f * float(k) / segments;
            // Bumps of up to 8% keep the radius between 1.84 and 2.16.
            const float wobble = 1.0f + 0.08f * std::sin(phi * 5.0f) * std::sin(theta * 4.0f);
            mesh.shared->shapePositions.push_back(Vector3{2 * wobble * std::sin(theta) * std::cos(phi),
                                                          2 * wobble * std::sin(theta) * std::sin(phi),
                                                          2 * wobble * std::cos(theta)});
        }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            // A row is 51 points long. For r = 1, k = 0 the corners are a = 51, b = 52, d = 102
            // and e = 103, giving the triangles 51, 102, 52 and 52, 102, 103.
            const uint16_t a = uint16_t(r * (segments + 1) + k), b = uint16_t(a + 1), d = uint16_t(a + segments + 1),
                           e = uint16_t(d + 1);
            mesh.shared->shapeIndices.insert(mesh.shared->shapeIndices.end(), {a, d, b, b, d, e});
        }
    return mesh;
}

// Casts from random points in a cube of half-width 8 towards random points in one of half-width
// spread. The fixed seed gives the same rays on every run, so timings can be compared.
std::vector<Ray> Rays(int count, float spread) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        Vector3 from{u(random) * 8, u(random) * 8, u(random) * 8};
        Vector3 to{u(random) * spread, u(random) * spread, u(random) * spread};
        Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Directions are scaled to unit length.
        rays.push_back(Ray{from, Vector3{d.x / l, d.y / l, d.z / l}});
    }
    return rays;
}

// The nearest hit over every triangle.
bool BruteForce(const Ray& ray, const CollisionMesh& mesh, float* nearest) {
    bool found = false;
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        Vector3 p;
        float t;
        if (IntersectRayTriangle(ray, mesh.vertices[mesh.indices[k]], mesh.vertices[mesh.indices[k + 1]],
                                 mesh.vertices[mesh.indices[k + 2]], &p, &t) &&
            (!found || t < *nearest)) {
            *nearest = t;
            found = true;
        }
    }
    return found;
}

// The ball and its rays, made once for both sides.
struct RayScene {
    Mesh mesh = BallMesh();
    CollisionInstance ball;
    // Targets reach 2.5 from the centre on each axis while the ball's radius is about 2, so rays
    // can miss as well as hit.
    std::vector<Ray> rays = Rays(64, 2.5f);
    // -1 means that side has not run yet.
    int treeHits = -1, bruteHits = -1;
    RayScene() {
        TheScene();
        ball.Init(mesh, nullptr, false, 0.5f);
        ball.TransformAll();
    }
};

// Not the overload above, which makes a list of rays: this one returns the shared scene.
RayScene& Rays() {
    static RayScene scene;
    return scene;
}

void BM_RayDownTheBoxTree(benchmark::State& state) {
    RayScene& scene = Rays();
    // One measured pass casts all 64 rays, on this side and on the brute force side alike, so the
    // ratio of the two times is also the ratio per ray.
    Measure(state, &g_Results[0].fastSeconds, [&] {
        int hits = 0;
        for (const Ray& ray : scene.rays) {
            HitRecord hit;
            hits += IntersectRayCollisionInstance(ray, &scene.ball, &hit, 2, 0);
        }
        scene.treeHits = hits;
    });
    state.counters["triangles"] = double(scene.ball.mesh.indices.size() / 3);
}
BENCHMARK(BM_RayDownTheBoxTree)->Unit(benchmark::kMicrosecond);

void BM_RayAgainstEveryTriangle(benchmark::State& state) {
    RayScene& scene = Rays();
    Measure(state, &g_Results[0].slowSeconds, [&] {
        int hits = 0;
        for (const Ray& ray : scene.rays) {
            float t = 0;
            hits += BruteForce(ray, scene.ball.mesh, &t);
        }
        scene.bruteHits = hits;
    });
    // The tree benchmark is registered first and so normally runs first; if a filter left it out,
    // treeHits is still -1 and there is nothing to compare. The check compares the number of rays
    // that hit, not the distances.
    if (scene.treeHits >= 0 && scene.treeHits != scene.bruteHits)
        state.SkipWithError("the box tree and the brute force disagree");
}
BENCHMARK(BM_RayAgainstEveryTriangle)->Unit(benchmark::kMicrosecond);

void BM_ModelFromColCache(benchmark::State& state) {
    TheScene();
    Mesh mesh = BallMesh();
    // A different prefix from the build benchmark's, so the file deleted there is never the one
    // loaded here.
    const std::string prefix = "cached.mbm";
    {
        // The block destroys this instance before timing starts; only the file it stored is left
        // for the measured passes.
        CollisionInstance first;
        first.Init(mesh, &prefix, false, 0.5f);  // stores the cache
    }
    Measure(state, &g_Results[1].fastSeconds, [&] {
        CollisionInstance loaded;
        // A failed Init would give a meaningless time, so the run stops at once. The instance is
        // made and destroyed in each pass, so its teardown is part of the time.
        if (!loaded.Init(mesh, &prefix, false, 0.5f)) std::abort();
    });
}
BENCHMARK(BM_ModelFromColCache)->Unit(benchmark::kMillisecond);

void BM_ModelBuiltFromMesh(benchmark::State& state) {
    TheScene();
    Mesh mesh = BallMesh();
    const std::string prefix = "fresh.mbm";
    // Made of the prefix, an underscore and the mesh name set in BallMesh. It has to match the
    // file Init stores: otherwise the removal below would do nothing and later passes would load
    // the cache instead of building.
    const fs::path file = "gen/data/collision/fresh.mbm_BenchBall.col";
    Measure(state, &g_Results[1].slowSeconds, [&] {
        // No cache: built, and stored as every build is.
        std::error_code ec;
        // This has to happen in each pass, because the previous one stored the file again; its
        // small cost counts towards the build. In the first pass there may be no file, which is
        // not an error.
        fs::remove(file, ec);
        CollisionInstance built;
        if (!built.Init(mesh, &prefix, false, 0.5f)) std::abort();
    });
    state.counters["triangles"] = double(mesh.shared->shapeIndices.size() / 3);
}
BENCHMARK(BM_ModelBuiltFromMesh)->Unit(benchmark::kMillisecond);

// The test terrain's grid and query points, made once for both sides.
struct HeightScene {
    QuadGrid grid;
    std::vector<Vector3> points;
    double gridSum = 0, bruteSum = 0;
    HeightScene() {
        TheScene();
        const mbm_gen::Model model = mbm_gen::TestTerrain();
        const mbm_gen::Chunk& chunk = model.meshes[0].chunks[0];
        std::vector<Vector3> positions;
        std::vector<uint16_t> indices;
        for (const mbm_gen::Vertex& v : chunk.vertices) positions.push_back(Vector3{v.p[0], v.p[1], v.p[2]});
        // Narrowed to 16 bits for the grid, so the chunk may hold no more than 65,536 vertices.
        for (unsigned i : chunk.indices) indices.push_back(uint16_t(i));
        grid.Build(positions, indices, "benchhills", -64, -64, 64, 64);
        std::mt19937 random(5);
        // Query points stay half a unit inside the grid's bounds of -64 to 64.
        std::uniform_real_distribution<float> u(-63.5f, 63.5f);
        for (int i = 0; i < 256; ++i) points.push_back(Vector3{u(random), u(random), 0});
    }
    // The height under p among the listed triangles, or all of them.
    bool HeightAt(const Vector3& p, const CellList* cell, float* h) const {
        const Ray down{Vector3{p.x, p.y, 1000}, Vector3{0, 0, -1}};
        // The offset is the place of a triangle's first index, not the triangle's number: triangle
        // 5 starts at 15. The cell lists store the same kind of offset.
        auto test = [&](int offset) {
            Vector3 at;
            if (!IntersectLineTriangle(down, grid.land.vertices[grid.land.indices[offset]],
                                       grid.land.vertices[grid.land.indices[offset + 1]],
                                       grid.land.vertices[grid.land.indices[offset + 2]], &at))
                return false;
            *h = at.z;
            return true;
        };
        if (cell) {
            for (const CellTriangle& t : *cell)
                if (test(t.offset)) return true;
            return false;
        }
        for (size_t k = 0; k + 2 < grid.land.indices.size(); k += 3)
            if (test(int(k))) return true;
        return false;
    }
};

HeightScene& Heights() {
    static HeightScene scene;
    return scene;
}

void BM_HeightThroughTheGrid(benchmark::State& state) {
    HeightScene& scene = Heights();
    Measure(state, &g_Results[2].fastSeconds, [&] {
        double sum = 0;
        for (const Vector3& p : scene.points) {
            float h = 0;
            const CellList* cell = scene.grid.FindCell(scene.grid.KeyAt(p.x, p.y));
            // A point with no cell, or with no triangle under it, adds nothing to the sum; the
            // brute force side treats a miss the same way.
            if (cell && scene.HeightAt(p, cell, &h)) sum += h;
        }
        scene.gridSum = sum;
    });
    state.counters["triangles"] = double(scene.grid.land.indices.size() / 3);
}
BENCHMARK(BM_HeightThroughTheGrid)->Unit(benchmark::kMicrosecond);

void BM_HeightAmongEveryTriangle(benchmark::State& state) {
    HeightScene& scene = Heights();
    Measure(state, &g_Results[2].slowSeconds, [&] {
        double sum = 0;
        for (const Vector3& p : scene.points) {
            float h = 0;
            if (scene.HeightAt(p, nullptr, &h)) sum += h;
        }
        scene.bruteSum = sum;
    });
    // The heights are compared through their sums. The tolerance grows with the total, so a sum of
    // 500 may differ by about 0.5, which leaves room for rounding when a point on a shared edge is
    // answered by another triangle.
    if (std::fabs(scene.gridSum - scene.bruteSum) > 1e-3 * (1 + std::fabs(scene.bruteSum)))
        state.SkipWithError("the grid and the brute force find different heights");
}
BENCHMARK(BM_HeightAmongEveryTriangle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Has to follow the run, since the benchmarks fill g_Results as they go.
    side_by_side::PrintRatios("Collision speed", g_Results);
    benchmark::Shutdown();
    return 0;
}
