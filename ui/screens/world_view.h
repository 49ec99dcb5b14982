#pragma once
// The 3D pass of a screen that shows a world: the whole screen as the
// viewport under a 45-degree perspective, the visibility thread's frustum
// from the screen's camera, then the scene.
#include <functional>

class World;
class WorldRenderer;

// The renderer's pre-pass under a perspective of zNear..zFar from the
// camera makeCameraCurrent makes current. Nothing without a display.
void PreRenderWorldView(WorldRenderer& renderer, float zNear, float zFar,
                        const std::function<void()>& makeCameraCurrent);
// Draws the scene; false (nothing drawn) without a display size.
bool RenderWorldView(World& world, WorldRenderer& renderer, float zNear, float zFar, float frustumBack,
                     const std::function<void()>& makeCameraCurrent);
