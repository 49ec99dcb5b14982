#pragma once
// A procedural tree of a level: a random trunk, tilted and turned at
// random, with a small random hierarchy of branch nodes that share the tree
// template. Created by the scenery scatter, owned by the world's tree list,
// drawn as its model or, far away, as a billboard. It answers position,
// transform and scale as the world's placed objects do, without being one:
// scene/ knows nothing of the world's object interface.
//
// Threads: made and updated on the main thread; the visibility thread
// writes culled under the world lock while the main thread reads it.
#include <atomic>
#include <cstdint>

#include "core/math/types.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/rigid_body.h"

class Tree final {
public:
    // A random tree at the origin; without its trunk model it stays an
    // invisible tree without collision.
    Tree();
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const Vector3* GetPosition() const { return &position; }
    void SetPosition(const Vector3* p);
    const Matrix4* GetTransform();
    void SetTransform(const Matrix4* m);
    // Minus the angle of the transform's x axis in the ground plane.
    float GetYaw();
    // A rotation about z by a, kept at the position, through SetTransform.
    void SetYaw(float a);
    float GetScale() const { return scale; }

    // Once a frame: follows its body when that moved, and sways while shaken.
    void Update(float dt);
    void SetDrawnAsModel(bool value);
    // The model shows exactly when not culled and drawn as a model.
    void UpdateVisibility();
    bool IsCulled() const { return culled.load(std::memory_order_relaxed) != 0; }

    Model model;
    RigidBody body;
    CollisionBody collision;
    Vector3 position{0.0f, 0.0f, 0.0f};
    std::atomic<uint8_t> culled{0};  // outside the camera frustum
    bool drawnAsModel = true;        // else a billboard stands in
    float scale = 1.0f;              // fade between model and billboard
    uint8_t swaying = 0;             // set when a bullet shakes the tree
    float swayTimer = 0.0f;          // wraps at kTreeSwayPeriod

private:
    // The sphere and the parts follow the model's nodes.
    void FollowModel();
};

constexpr float kTreeSwayPeriod = 0.3f;
constexpr float kTreeMass = 3000.0f;
