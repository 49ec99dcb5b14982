#pragma once
// The HUD as the mission rules see it: the mode and the score-table calls.
#include "world/mission_link.h"

class RecordingMissionHud : public MissionHud {
public:
    void StartFade(uint32_t, float, bool, bool) override {}
    void SetMissionComplete() override {}
    bool IsMissionComplete() const override { return false; }
    int ToggleScoreTable(float) override { return ++scoreTables; }
    void SetMode(int m) override { mode = m; }
    int GetMode() const override { return mode; }

    int mode = 0;
    int scoreTables = 0;
};
