#pragma once
// The camera interface: a position, a look-at target and an up vector, each
// gliding toward a goal, and the current camera that the renderer's view
// matrix, culling, sky, particles and the sound listener follow.
// Class tree: Camera <- SpringCamera <- SmoothCamera <- DebugCamera, FreeCamera.
#include "core/math/types.h"

class Camera {
public:
    // When this camera is the current one, there is no current camera after.
    virtual ~Camera();

    // Without snap only the goal moves; with snap the current value too, and
    // its velocity stops.
    virtual void SetUp(const Vector3& up, bool snap) = 0;
    virtual const Vector3* GetUp() const = 0;
    virtual void SetPosition(const Vector3& position, bool snap) = 0;
    virtual const Vector3* GetPosition() const = 0;
    virtual void SetTarget(const Vector3& target, bool snap) = 0;
    virtual const Vector3* GetTarget() const = 0;
    // Units per second added to position and target by Update.
    virtual void SetDrift(const Vector3& drift) = 0;
    virtual Vector3* GetDrift(Vector3* out) const = 0;
    virtual void MoveTo(const Vector3& destination, float speed) = 0;
    virtual const Vector3* GetMoveDestination() const = 0;
    // One motion step.
    virtual void Update(float dt, bool moveGoals, bool moveCurrents) = 0;

    // The view matrix becomes this camera's look-at (preMultiply x view when
    // given) and this camera the current one; with the "debugcam" state on
    // and the override allowed, the debug camera takes over.
    void MakeCurrent(const Matrix4* preMultiply, bool allowDebugOverride);
    void BuildViewMatrix(Matrix4* out) const;
    Vector3* GetLookDirection(Vector3* out) const;
    Vector3* GetRight(Vector3* out) const;
    // The up vector made perpendicular to the view direction.
    Vector3* GetTrueUp(Vector3* out) const;
    void GetAngles(float* yaw, float* pitch) const;
};

extern Camera* g_CurrentCamera;
// Null before the first MakeCurrent.
Camera* GetCurrentCamera();
// The current camera's position as a plain value; false without a current
// camera or without a position.
bool CurrentCameraPosition(Vector3* position);

// Yaw = atan2(y, x), pitch = asin(z) of the normalised direction, each in
// 0 .. 2 pi.
void ViewDirectionToAngles(const Vector3& direction, float* yaw, float* pitch);

// A left-handed perspective projection in the graphics interfaces' memory
// layout; aspectFactor multiplies element 0 (callers pass height / width).
Matrix4* BuildPerspectiveMatrix(Matrix4* out, float fovY, float aspectFactor, float zNear, float zFar);
// The viewport and a 45-degree projection; nothing while the device is lost.
void SetPerspective(int x, int y, int width, int height, float zNear, float zFar);
