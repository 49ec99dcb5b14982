// Pass 4: destructible generic objects as free bodies on the terrain.
#include "physics/collision_manager.h"

bool CollisionManager::UpdateObjects() { return CheckBudget(); }
void CollisionManager::StepItemBody(float, RigidBody*, Matrix3*, const void*) {}
void CollisionManager::StepObjectBody(float, RigidBody*, Matrix3*, const void*) {}
