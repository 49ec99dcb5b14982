#pragma once
// Weapon, impact and explosion sounds, synthesized when they happen. Each
// play function does nothing when its point is more than 75 units from the
// listener, the current camera (or there is no camera); otherwise it builds a generator
// with randomized parameters and queues it at the point
// (SoundManager::PlaySynth).
#include <memory>

#include "core/math/types.h"

class FmExplosionGenerator;
class FmToneGenerator;
class PartialGenerator;

constexpr float kSynthCullDistance = 75.0f;

void PlayGunshotSound(const Vector3& position, bool lower);
void PlayBulletHitSound(const Vector3& point, const Vector3& normal, const Vector3& direction);
void PlayBulletObjectHitSound(const Vector3& point, const Vector3& normal, const Vector3& direction);
void PlayBulletGroundHitSound(const Vector3& point, const Vector3& normal, const Vector3& direction);
void PlayExplosionSound(const Vector3& position);

// Within 75 units of the listener (false without one).
bool IsWithinSynthRange(const Vector3& point);

// Where the listener stands when a sound is made: the game hands in a
// source of the current camera's position (the camera lives above audio).
// Without a source, or when it answers false, there is no listener and
// nothing is synthesized.
using SynthListenerSource = bool (*)(Vector3* position);
void SetSynthListenerSource(SynthListenerSource source);

// The generators the play functions build, drawing the same random numbers
// in the same order.
std::unique_ptr<FmToneGenerator> CreateGunshotGenerator(bool lower);
std::unique_ptr<PartialGenerator> CreateBulletHitGenerator(const Vector3& normal, const Vector3& direction);
std::unique_ptr<PartialGenerator> CreateBulletObjectHitGenerator(const Vector3& normal, const Vector3& direction);
std::unique_ptr<PartialGenerator> CreateBulletGroundHitGenerator(const Vector3& normal, const Vector3& direction);
std::unique_ptr<FmExplosionGenerator> CreateExplosionGenerator();
