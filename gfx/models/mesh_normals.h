#pragma once
// Vertex normals computed in place in locked buffers.
class Mesh;
class VertexBuffer;
class IndexBuffer;

// Per-vertex normals of a shape buffer (position at byte 0, normal at 12,
// stride 24): the mean of the unnormalised face normals of the triangles
// using each vertex (larger triangles weigh more); not normalised.
void GenerateVertexNormals(VertexBuffer& vertices, IndexBuffer& indices);

// The operations below touch only parts laid out as position, normal,
// texture coordinate (stride 32); other parts are left alone.

// Flat unit normals; a vertex shared by several triangles keeps the last.
void ComputeFaceNormals(Mesh& mesh);
// Face normals, then one shared unit normal for all vertices within
// 0.00001 per axis of a group's first vertex.
void SmoothHeroNormals(Mesh& mesh);
// Normals pointing away from each part's mean position.
void ComputeRadialNormals(Mesh& mesh);
