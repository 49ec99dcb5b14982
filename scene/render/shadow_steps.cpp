// The renderer's calls into its shadow manager.
#include "scene/render/world_renderer.h"
#include "scene/shadows/shadow_manager.h"

// The manager receives the lighting pointer, so the constructor creates the lighting first and the
// destructor deletes the manager before it.
void WorldRenderer::CreateShadowManager() { shadows = new ShadowManager(world, lighting, this); }

void WorldRenderer::DestroyShadowManager() {
    delete shadows;
    shadows = nullptr;
}

void WorldRenderer::UpdateShadowManager(float dt) {
    if (shadows) shadows->Update(dt);
}

void WorldRenderer::RenderShadowManager() {
    if (shadows) shadows->Render();
}
