#pragma once
// The value types of the math library. World space: z is up, left-handed.
// Matrix4 is row-major for column vectors: element (row i, column j) at
// m[4*i + j], translation in m[3], m[7], m[11], bottom row 0 0 0 1.
#include <cstdint>

struct Vector3 {
    float x, y, z;
};

struct Vector4 {
    float x, y, z, w;
};

// Nine floats, row by row; a vector is transformed as row i dot v.
struct Matrix3 {
    float m[9];
};

struct Matrix4 {
    float m[16];
};

// w first.
struct Quaternion {
    float w, x, y, z;
};

// 32 bits in the active back end's byte order (Direct3D 0xAARRGGBB,
// OpenGL 0xAABBGGRR).
using PackedColor = uint32_t;

// The one tolerance of the math and geometry code.
constexpr float MathEpsilon = 0.00001f;
