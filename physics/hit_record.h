#pragma once
// The result record of every collision test and world query.
#include <cstdint>

#include "core/math/types.h"

// What `object` points to, by `kind`.
enum HitKind : int32_t {
    kHitNone = 0,
    kHitSoldier = 1,
    kHitVehicle = 2,
    kHitGenericObject = 3,
    kHitTerrain = 4,
    kHitGrenade = 5,
    kHitWeapon = 6,
    kHitModelNode = 7,  // only as detailKind: detail is a ModelNode
    kHitStaticObject = 8,
    kHitTree = 9,
    kHitLooseBodyPart = 10,
};

struct HitRecord {
    Vector3 point{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, 0.0f};
    void* detail = nullptr;  // the ModelNode of the hit part (detailKind 7)
    int32_t detailKind = 0;
    void* object = nullptr;  // the world object hit, by kind
    int32_t kind = 0;
};
