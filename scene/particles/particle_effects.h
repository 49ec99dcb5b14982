#pragma once
// The manager's simple effects, one list entry each and no pool records:
// lightning bolts, smoke puffs, ground flashes and model effects.
#include <vector>

#include "core/math/types.h"
#include "gfx/models/model.h"
#include "scene/particles/particle.h"

// A jagged arc through random points, drawn as a glow band and a white
// core that both narrow and fade over the last half second.
struct LightningBolt {
    std::vector<Vector3> points;
    std::vector<Vector3> strip;  // two per point, moved 0.1 toward the viewer
    Vector3 side{0.0f, 0.0f, 0.0f};  // widening direction; its length is the sine of the view angle
    float life = 0.0f;
    int count = 0;
    Vector3 colour{0.0f, 0.0f, 0.0f};  // of the glow
};

// One rising, spinning billboard puff of its own colour.
struct SmokePuff {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    float life = 0.0f;
    Vector3 colour{0.0f, 0.0f, 0.0f};
    float spin = 0.0f;
    float size = 0.0f;
};

// A flat square of light on the ground that grows and fades.
struct GroundFlash {
    Vector3 position{0.0f, 0.0f, 0.0f};
    float size = 0.0f;  // half side
    float life = 0.0f;
};

// The explosion model shown for two seconds.
class ModelEffect : public Particle {
public:
    Model model;
};

constexpr float kBoltLifePerStrength = 0.5f;
constexpr float kSmokePuffLife = 3.0f;
constexpr float kGroundFlashLife = 2.0f;
constexpr float kModelEffectLife = 2.0f;
