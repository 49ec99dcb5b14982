#pragma once
// The background of every 3D view: the sky dome coloured from horizon to
// apex by the time of day, the cloud layer, and in the main view the sun
// and moon with their glows. Drawn first in a scene pass, where it also
// clears depth and stencil for the frame.
#include "gfx/models/model.h"
#include "platform/renderer.h"

class LightingManager;

class Sky {
public:
    // Loads its models, images and programs; what fails stays empty and is
    // drawn without. lighting may be null (black sky, no sun or moon).
    explicit Sky(LightingManager* lighting);
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    void Update(float dt);
    // full adds the sun and moon (the main view; not the reflection faces).
    void Render(bool full);

    Texture fallbackCloudTexture;
    Model cloudModel;
    float time = 0.0f;
    ShaderProgram cloudFullShader;
    ShaderProgram cloudPartShader;
    ShaderProgram cloudBadShader;
    ShaderProgram skyShader;
    Model skyModel;
    LightingManager* lighting;
    Texture sunBase, sunAura, moonBase, moonAura;
    ShaderProgram billboardShader;

private:
    void RenderSunAndMoon();
};

// The sun's nearness to the horizon: 0 overhead, 1 on the horizon.
float SunHorizonFactor(float sunDirectionZ);
