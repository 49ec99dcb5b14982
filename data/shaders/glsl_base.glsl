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
