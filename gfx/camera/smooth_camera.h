#pragma once
// A camera that glides toward its goals at speeds read from distance tables
// and can travel to a destination at a set speed.
#include "gfx/camera/spring_camera.h"

// The glide speed (units per second) for a distance from the goal.
float SmoothCameraGlideSpeed(float distance);
float SmoothCameraUpGlideSpeed(float distance);

class SmoothCamera : public SpringCamera {
public:
    SmoothCamera() = default;
    void Update(float dt, bool moveGoals, bool moveCurrents) override;
};
