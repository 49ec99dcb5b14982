#pragma once
// What the title screen needs of the level that runs behind its menu: the
// world (data\levels\title.txt with its player soldier), its renderer and
// its music channel. The world container and its renderer provide it;
// until they exist a stand-in (title_scene_standin.cpp) plays the music and
// paints a sky behind the menu.
#include <memory>
#include <string>

#include "core/math/types.h"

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
    // WorldRenderer::PreRender (the current camera is the title's).
    virtual void PreRender() = 0;
    // Frustum slot 0 with near 2 and far 12500, then the scene, in the
    // current projection and camera.
    virtual void Render() = 0;
    // Shaders, pools and options again after a display change.
    virtual void OnDisplayChanged() = 0;
    // World::PlayMusic and World::StopMusic.
    virtual void PlayMusic(const std::string& file, bool loop, int loopStart, int volume) = 0;
    virtual void StopMusic(float fadeSeconds) = 0;
};

std::unique_ptr<TitleScene> CreateTitleScene();
