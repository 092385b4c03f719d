#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// Camera scripts: components that place or turn a transform (usually a
// camera) relative to a target.

// Orbits the target under the mouse, the pitch held between two limits.
struct MouseOrbit : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* target;
    float distance;
    float xSpeed;
    float ySpeed;
    int32_t yMinLimit;
    int32_t yMaxLimit;
    float x;
    float y;

    void Construct();
    void Start();
    void LateUpdate();
    // The angle brought once into (-360, 360), then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
    void Main() {}
};

// Follows behind the target at a height, turning and rising with damping.
struct SmoothFollow : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* target;
    float distance;
    float height;
    float heightDamping;
    float rotationDamping;

    void Construct();
    void LateUpdate();
    void Main() {}
};

// Turns towards the target, damped or at once.
struct SmoothLookAt : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* target;
    float damping;
    bool smooth;

    void Construct();
    void LateUpdate();
    void Start();
    void Main() {}
};

// Follows the target in x and y with smoothing; depth stays.
struct SmoothFollow2D : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* target;
    float smoothTime;
    TevloEngine::Transform* thisTransform;
    TevloEngine::Vector2 velocity;

    void Construct();
    void Start();
    void Update();
    void Main() {}
};

// Sits on another transform, optionally facing its way.
struct FollowTransform : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* targetTransform;
    bool faceForward;
    TevloEngine::Transform* thisTransform;

    void Start();
    void Update();
    void Main() {}
};

// A camera under a pivot that moves along its own forward axis by `zoom`,
// held in front of anything between `origin` and where it wants to be.
struct ZoomCamera : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* origin;
    float zoom;
    float zoomMin;
    float zoomMax;
    float seekTime;
    bool smoothZoomIn;
    TevloEngine::Vector3 defaultLocalPosition;
    TevloEngine::Transform* thisTransform;
    float currentZoom;
    float targetZoom;
    float zoomVelocity;

    void Construct();
    void Start();
    void Update();
    void Main() {}
};

// Moves the camera's near plane onto the horizontal plane through `plane`.
struct ObliqueNear : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* plane;

    void OnPreCull();
    // The projection with its third row replaced, so that the near clipping
    // plane becomes `clipPlane` (in camera space).
    TevloEngine::Matrix4x4 CalculateObliqueMatrix(TevloEngine::Matrix4x4 projection, TevloEngine::Vector4 clipPlane);
    void Main() {}
};

// Keeps the rotation about one local axis within [min, max] degrees of the
// starting angle.
struct RotationConstraint : TevloEngine::MonoBehaviour
{
    enum class ConstraintAxis : int32_t
    {
        X = 0,
        Y = 1,
        Z = 2,
    };

    ConstraintAxis axis;
    float min;
    float max;
    TevloEngine::Transform* thisTransform;
    TevloEngine::Vector3 rotateAround;
    TevloEngine::Quaternion minQuaternion;
    TevloEngine::Quaternion maxQuaternion;
    float range;

    void Start();
    void LateUpdate();
    void Main() {}
};

void RegisterCameraScripts(ScriptImage* image);
