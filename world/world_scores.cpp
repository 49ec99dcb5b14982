// Kills, deaths and team kills by side; the ranking, names and colours the
// HUD shows.
#include <cstdio>

#include "core/profiles/profiles.h"
#include "world/local_player.h"
#include "world/world.h"

namespace {

// Keeps the per-side counters and derives scores, ranking, names and colours from them.
// ResetScores sets up the counters that suit the game type, and the other methods accept that they
// may be absent. The vectors get their size from the sides present at the reset, so a side added
// later reads as 0 and is not counted until the next one.
int Read(const ScoreRecord* scores, const std::vector<int> ScoreRecord::*counter, int side) {
    if (!scores || side < 0) return 0;
    const std::vector<int>& values = scores->*counter;
    return side < static_cast<int>(values.size()) ? values[side] : 0;
}

void Bump(ScoreRecord* scores, std::vector<int> ScoreRecord::*counter, int side) {
    if (!scores || side < 0) return;
    std::vector<int>& values = scores->*counter;
    if (side < static_cast<int>(values.size())) ++values[side];
}

// Indexed by side, so the length must match the limit of 9 in GetSideColour. Sides 0, 4 and 8
// share a colour.
const Vector3 kSideColours[10] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 0},
                                  {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}};

}  // namespace

// Score records take precedence. Without them only the local player's kills reach campaignKills,
// and a null killer never counts, even when there is no local player.
void World::CountKill(int side, Soldier* killer) {
    if (!ValidSide(side)) return;
    if (scores) {
        Bump(scores, &ScoreRecord::kills, side);
        return;
    }
    if (campaignKills && killer && killer == g_LocalPlayer) ++*campaignKills;
}

void World::CountDeath(int side) {
    if (ValidSide(side)) Bump(scores, &ScoreRecord::deaths, side);
}

void World::CountTeamKill(int side) {
    if (ValidSide(side)) Bump(scores, &ScoreRecord::teamKills, side);
}

int World::GetKills(int side) const { return ValidSide(side) ? Read(scores, &ScoreRecord::kills, side) : 0; }
int World::GetDeaths(int side) const { return ValidSide(side) ? Read(scores, &ScoreRecord::deaths, side) : 0; }
int World::GetTeamKills(int side) const {
    return ValidSide(side) ? Read(scores, &ScoreRecord::teamKills, side) : 0;
}

// May be negative: 2 kills, 3 deaths and 1 team kill give -2.
int World::GetScore(int side) const {
    if (!scores || !ValidSide(side)) return 0;
    return GetKills(side) - GetDeaths(side) - GetTeamKills(side);
}

void World::GetSideRanking(std::vector<int>* out) const {
    if (!out) return;
    out->clear();
    for (int side = 0; side < GetSideCount(); ++side) out->push_back(side);
    std::vector<int>& r = *out;
    // Exchange sort, highest score first. Ties need not stay in side order: scores 1, 1, 2 for
    // sides 0, 1, 2 come out as 2, 1, 0, because side 2 swaps places with side 0.
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = i + 1; j < r.size(); ++j)
            if (GetScore(r[i]) < GetScore(r[j])) std::swap(r[i], r[j]);
}

void World::GetPlayerName(std::string* out, int side) const {
    if (!out) return;
    out->clear();
    if (!scores || !ValidSide(side)) return;
    // Side 0 takes its name from the chosen profile; with an index outside the list the name stays
    // empty.
    if (side == 0) {
        const int p = descriptor.profileIndex;
        if (p >= 0 && p < static_cast<int>(g_Profiles.size())) *out = g_Profiles[p].name;
        return;
    }
    *out = "ZivOzo" + std::to_string(side);
}

void World::GetSideColour(Vector3* out, int side) const {
    if (!out) return;
    if (!scores || !ValidSide(side) || side > 9)
        *out = Vector3{1.0f, 1.0f, 1.0f};
    else
        *out = kSideColours[side];
}

void World::ResetScores() {
    // A Flag game keeps neither.
    if (descriptor.gameType == kGameTypeSlayer) {
        delete scores;
        scores = new ScoreRecord;
        // The sides must already exist here, which is why LoadLevel places the level before it
        // resets the scores.
        const size_t n = sides.size();
        scores->kills.assign(n, 0);
        scores->deaths.assign(n, 0);
        scores->teamKills.assign(n, 0);
    } else if (descriptor.gameType == kGameTypeObjective) {
        delete campaignKills;
        campaignKills = new int(0);
    }
}
