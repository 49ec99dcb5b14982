#pragma once
// Developer views of the collision data: translucent boxes and spheres
// drawn with a unit box and a unit sphere scaled by vertex-only shaders,
// and flat triangles with their normals. The resources load on the first
// drawing that needs them (a load that fails is not retried until they are
// released) and are released in the shutdown sequence, before the
// renderer and the model-node pool go.
class Model;
class ShaderProgram;

extern Model g_CollisionBoxModel;           // data\models\misc\boxcol.mbm
extern ShaderProgram g_CollisionBoxShader;  // data\shaders\scalexyz: scalex/y/z, color
extern Model g_CollisionSphereModel;        // data\particles\sphere.mbm
extern ShaderProgram g_CollisionSphereShader;  // data\shaders\scale: scale, color

void ReleaseCollisionDrawResources();
