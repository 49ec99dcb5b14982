#pragma once
// What the title screen needs of the level that runs behind its menu: the
// world (data\levels\title.txt with its player soldier), its renderer and
// its music, kept behind this small interface so the title screen's code
// stays free of the world's headers.
#include <memory>
#include <string>

#include "core/math/types.h"

class World;

class TitleScene {
public:
    virtual ~TitleScene() = default;

    // World::LoadLevel with every section.
    virtual bool LoadLevel(const std::string& path) = 0;
    // The level's player soldier; false when the level has none.
    virtual bool GetPlayerPosition(Vector3* position) const = 0;
    virtual void SetPlayerPosition(const Vector3& position) = 0;
    // World::Update and WorldRenderer::Update.
    virtual void Update(float dt) = 0;
    // WorldRenderer::PreRender, in the current projection and camera.
    virtual void PreRender() = 0;
    // Frustum slot 0 of the projection (far 12500, 2 behind the eye), then
    // the scene, in that projection and the current camera.
    virtual void Render(const Matrix4& projection) = 0;
    // Shaders, pools and options again after a display change.
    virtual void OnDisplayChanged() = 0;
    // World::PlayMusic and World::StopMusic.
    virtual void PlayMusic(const std::string& file, bool loop, int loopStart, int volume) = 0;
    virtual void StopMusic(float fadeSeconds) = 0;
    // The world itself, for those who look into it.
    virtual World& GetWorld() = 0;
};

std::unique_ptr<TitleScene> CreateTitleScene();
