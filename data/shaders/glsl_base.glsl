#version 120
// The prelude of every GLSL stage: the stage's own file follows after one
// newline. Only what suits both stages belongs here.
//
// Matrices the game uploads (each program declares those it reads):
//   ModelMatrix           mat4  the world matrix
//   ModelView             mat4  the view matrix as stored (view space is pos * ModelView)
//   ViewProjectionMatrix  mat4  projection * view
//   WorldRotMatrix        mat3  the world matrix's rotation
// The fixed-function matrices (gl_ModelViewProjectionMatrix, ...) hold
// projection * view * world as well.

// How much of the sun's or the moon's light reaches the world, towardLight
// being the unit direction to it (light0Dir, light1Dir): none while it
// stands below the horizon, all of it from a quarter of the way up (about
// 15 degrees), rising smoothly between so that dawn and dusk do not pop.
float AboveHorizon(vec3 towardLight)
{
    return smoothstep(0.0, 0.25, towardLight.z);
}

// The share of that light falling on a surface facing n.
float SkyLight(vec3 n, vec3 towardLight)
{
    return AboveHorizon(towardLight) * max(dot(n, towardLight), 0.0);
}
