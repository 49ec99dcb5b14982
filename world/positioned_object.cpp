/*
 * Supplies the defaults of placed objects on top of the accessors the concrete class overrides, so
 * a class that ignores SetPosition ignores Move too.
 */
#include "world/positioned_object.h"

#include <cmath>

#include "core/math/matrix.h"
#include "core/math/vector.h"

namespace {
const Vector3 kNoVelocity{0.0f, 0.0f, 0.0f};
}

void PositionedObject::Move(const Vector3* delta) {
    Vector3 p;
    Vector3Add(*GetPosition(), &p, *delta);
    SetPosition(&p);
}

float PositionedObject::GetYaw() {
    Vector4 v;
    Matrix4MultiplyVector4(&v, *GetTransform(), Vector4{1.0f, 0.0f, 0.0f, 0.0f});
    // SetYaw(a) points the x axis at (cos a, -sin a), so the minus gives a back: 0.5 set reads as
    // 0.5.
    return -std::atan2(v.y, v.x);
}

void PositionedObject::SetYaw(float a) {
    const float c = std::cos(a), s = std::sin(a);
    const Vector3 p = *GetPosition();
    const Matrix4 m{{c, s, 0.0f, p.x, -s, c, 0.0f, p.y, 0.0f, 0.0f, 1.0f, p.z, 0.0f, 0.0f, 0.0f, 1.0f}};
    SetTransform(&m);
}

float PositionedObject::GetScale() const { return 1.0f; }

const Vector3* PositionedObject::GetVelocity() const { return &kNoVelocity; }

void PositionedObject::SetVelocity(const Vector3*) {}
