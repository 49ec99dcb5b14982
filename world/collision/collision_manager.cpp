// The collision manager's budget and pass rotation.
#include "world/collision/collision_manager.h"

#include <utility>

#include "platform/time.h"
#include "world/collision/soldier_neighbours.h"

namespace {

// A stored budget below this means the world's time is stopped.
constexpr double kMinimumBudgetMs = 0.00001;

}  // namespace

bool CompareContactDepth(const WallContact& a, const WallContact& b) { return a.planeDistance > b.planeDistance; }

CollisionManager::CollisionManager() : clock(PlatformTimeGetTime) {}

CollisionManager::~CollisionManager() = default;

void CollisionManager::SetClock(Clock newClock) {
    clock = newClock ? std::move(newClock) : Clock(PlatformTimeGetTime);
}

bool CollisionManager::CheckBudget() {
    if (!timed) return true;
    const uint32_t now = clock();
    const double elapsed = static_cast<double>(static_cast<int32_t>(now - startMs));
    return !(elapsed > budgetMs);
}

bool CollisionManager::RunPass(int index) {
    switch (index) {
        case 0: return UpdateProjectiles();
        case 1: return UpdateStaticObjects();
        case 2: return UpdateSoldiers();
        case 3: return UpdateVehicles();
        case 4: return UpdateObjects();
        case 5: return UpdateItems();
        case 6: return CheckBudget();
        default: return false;
    }
}

void CollisionManager::Run(bool setBudget, double budget) {
    if (setBudget) budgetMs = budget;
    if (budgetMs < kMinimumBudgetMs) return;
    startMs = clock();
    // A pass always finishes; the budget is only looked at between passes,
    // and the next frame goes on with the pass after the one that ran out.
    for (int turn = 0; turn < kPassCount; ++turn) {
        const bool timeLeft = RunPass(static_cast<int>(passIndex));
        passIndex = (passIndex + 1) % kPassCount;
        if (!timeLeft) break;
    }
}

bool CollisionManager::UpdateStaticObjects() { return CheckBudget(); }
