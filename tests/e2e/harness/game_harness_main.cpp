// The game started straight on the game screen, for the end-to-end checks:
// the same program as the game's, but its first screen plays a level (a
// Slayer game on KORRIN_HARNESS_LEVEL, else data\levels\land02.txt, with a
// time limit of KORRIN_HARNESS_SECONDS, else five minutes). With
// KORRIN_HARNESS_TIME_OF_DAY (0..1, 0.5 noon) the day stands at that hour,
// for checks that read the scene's colours. When the game ends, one line
// tells the checks how it ended, on standard output and among the value
// lines (core/sys/state_lines.h) when those are on:
//   game over: winner side W; side 0 kills K deaths D score S; side 1 ...
// With the value lines on, what the debug console shows of its watched
// values ("show NAME") is written there too, as "watch NAME: TEXT". With
// KORRIN_HARNESS_TREE_AHEAD=D, once the level is in, a tree grows D units
// from the player where the way to it and a few units beyond lies open and
// dry, on the gentlest such way (a tree as the scatter plants them, for checks that walk
// into one), and one line names its trunk's axis, the foot of the trunk and
// the unit vector up along it:
//   tree: X Y Z UX UY UZ
// or "tree: none" when no way around him is open.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/debug/debug_pane.h"
#include "core/sys/state_lines.h"
#include "gfx/models/model_node.h"
#include "scene/render/world_renderer.h"
#include "scene/trees/tree.h"
#include "ui/screens/game.h"
#include "world/generic_object.h"
#include "world/level_descriptor.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

constexpr int kEndingMode = 4;
// The way to the planted tree: how much room it must have, how far past
// the tree it stays open, how gentle its ground must at least be (the
// gentlest is taken), and how many directions around the player are tried.
constexpr float kWayRoom = 3.0f;
constexpr float kWayBeyond = 4.0f;
constexpr float kGentleUp = 0.7f;
constexpr int kWaysTried = 36;
// As the scatter sets a tree on the ground.
constexpr float kTreeLift = 0.1f;

void ReportShownWatches() {
    DebugPane* pane = g_DebugPane.load();
    if (!pane || !StateLinesOn()) return;
    for (const DebugHook& hook : pane->GetHooks())
        if (hook.shown) ReportState("watch " + hook.name, pane->GetHookText(hook));
}

float FlatDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How gentle the ground under every half unit of the way is (the least
// up of its normals), or 0 where it is missing or under water.
float Gentleness(World& world, const Vector3& a, const Vector3& b) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    float least = 1.0f;
    for (float t = 0.0f; t <= length; t += 0.5f) {
        const Vector3 p{a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length, 0.0f};
        float z = 0.0f;
        Vector3 normal{0.0f, 0.0f, 1.0f};
        if (!world.terrain.GetHeightAt(p.x, p.y, &z, &normal, nullptr)) return 0.0f;
        if (world.IsUnderWater(Vector3{p.x, p.y, z + 0.1f}, nullptr)) return 0.0f;
        least = std::min(least, normal.z);
    }
    return least;
}

// No tree, object, vehicle or soldier but the player within reach of the way.
bool NothingOnTheWay(World& world, const Vector3& a, const Vector3& b, const Soldier* player) {
    auto near = [&](const Vector3& p) { return FlatDistanceToSegment(p, a, b) < kWayRoom; };
    for (const Tree* tree : world.trees)
        if (near(tree->position)) return false;
    for (const GenericObject* object : world.genericObjects)
        if (near(object->body.position)) return false;
    for (const Vehicle* vehicle : world.vehicles)
        if (near(vehicle->body.position)) return false;
    for (const Soldier* soldier : world.soldiers)
        if (soldier != player && near(soldier->motion.position)) return false;
    return true;
}

// The trunk's axis: its node's origin and z axis.
bool TrunkAxis(Tree* tree, Vector3* foot, Vector3* up) {
    ModelNode* root = tree->model.GetRootNode();
    if (!root || root->children.empty()) return false;
    const Matrix4& m = root->children.front()->GetWorldMatrix();
    *foot = Vector3{m.m[3], m.m[7], m.m[11]};
    *up = Vector3{m.m[2], m.m[6], m.m[10]};
    return up->z > 0.5f;
}

// A tree planted `distance` from the player on the gentlest open way
// around him; its trunk's axis.
std::string PlantTreeAhead(World& world, float distance) {
    ScopedLock hold(world.lock);
    Soldier* player = world.GetLocalPlayer();
    if (!player) return "none";
    const Vector3 from = player->motion.position;
    float best = kGentleUp, bestAngle = 0.0f;
    for (int i = 0; i < kWaysTried; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kWaysTried;
        const Vector3 end{from.x + std::cos(a) * (distance + kWayBeyond), from.y + std::sin(a) * (distance + kWayBeyond),
                          0.0f};
        const float gentle = Gentleness(world, from, end);
        if (gentle > best && NothingOnTheWay(world, from, end, player)) {
            best = gentle;
            bestAngle = a;
        }
    }
    if (best <= kGentleUp) return "none";
    Vector3 at{from.x + std::cos(bestAngle) * distance, from.y + std::sin(bestAngle) * distance, 0.0f};
    world.terrain.GetHeightAt(at.x, at.y, &at.z, nullptr, nullptr);
    at.z += kTreeLift;
    Tree* tree = world.AddTree(std::make_unique<Tree>());
    if (!tree) return "none";
    tree->SetPosition(&at);
    tree->SetYaw(bestAngle);
    Vector3 foot, up;
    if (!TrunkAxis(tree, &foot, &up)) return "none";
    char text[160];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.4f %.4f %.4f", foot.x, foot.y, foot.z, up.x, up.y, up.z);
    return text;
}

// The hour the day stands at, or below 0 when it turns as in the game.
float PinnedTimeOfDay() {
    const char* value = std::getenv("KORRIN_HARNESS_TIME_OF_DAY");
    if (!value || !*value) return -1.0f;
    const double t = std::atof(value);
    return t >= 0.0 && t < 1.0 ? static_cast<float>(t) : -1.0f;
}

// How far from the player a tree is planted, or 0 for none.
float TreeAhead() {
    const char* value = std::getenv("KORRIN_HARNESS_TREE_AHEAD");
    const double d = value && *value ? std::atof(value) : 0.0;
    return d > 0.0 && d < 100.0 ? static_cast<float>(d) : 0.0f;
}

class HarnessGame : public CGame {
public:
    using CGame::CGame;

    void Update(float dt) override {
        if (timeOfDay >= 0.0f) GetWorld().phase = timeOfDay;
        CGame::Update(dt);
        ReportShownWatches();
        PlantTree();
        if (reported || GetUi().GetMode() != kEndingMode) return;
        reported = true;
        World& world = GetWorld();
        std::vector<int> ranking;
        world.GetSideRanking(&ranking);
        std::string line = "game over: winner side " + (ranking.empty() ? std::string("none") : std::to_string(ranking[0]));
        for (int side = 0; side < world.GetSideCount(); ++side)
            line += "; side " + std::to_string(side) + " kills " + std::to_string(world.GetKills(side)) + " deaths " +
                    std::to_string(world.GetDeaths(side)) + " score " + std::to_string(world.GetScore(side));
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        GetStateLines().Write(line);
    }

private:
    void PlantTree() {
        if (treePlanted || treeAhead <= 0.0f || !GetWorld().GetLocalPlayer()) return;
        treePlanted = true;
        const std::string line = "tree: " + PlantTreeAhead(GetWorld(), treeAhead);
        // Drawn like the level's trees; the pool lock comes before the
        // world lock, so outside it.
        GetWorld().RebuildPoolNow(kPoolTrees);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        GetStateLines().Write(line);
    }

    bool reported = false;
    bool treePlanted = false;
    const float treeAhead = TreeAhead();
    const float timeOfDay = PinnedTimeOfDay();
};

CScreen* StartOnGameScreen() {
    LevelDescriptor descriptor;
    const char* level = std::getenv("KORRIN_HARNESS_LEVEL");
    descriptor.levelPath = level && *level ? level : CGame::kDefaultLevel;
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 9000.0f;  // five minutes
    if (const char* seconds = std::getenv("KORRIN_HARNESS_SECONDS"); seconds && std::atof(seconds) > 0.0)
        descriptor.missionValue = static_cast<float>(std::atof(seconds) * 30.0);
    descriptor.profileIndex = -1;
    return new HarnessGame(&descriptor);
}

int RunHarness(void* instance) {
    SetFirstScreenFactory(StartOnGameScreen);
    return GameMain(instance);
}

}  // namespace

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunHarness(instance); }
#else
int main() { return RunHarness(nullptr); }
#endif
