// The renderer's calls into the shadow manager. Shadows are built apart
// from the renderer; until the manager exists these steps do nothing, and
// the scene pass keeps its place in the order for them.
#include "scene/render/world_renderer.h"

void WorldRenderer::CreateShadowManager() { shadows = nullptr; }

void WorldRenderer::DestroyShadowManager() { shadows = nullptr; }

void WorldRenderer::UpdateShadowManager(float) {}

void WorldRenderer::RenderShadowManager() {}
