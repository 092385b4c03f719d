#pragma once
#include <cstdint>
#include "Runtime/Core/Vector3.h"

// The ray-cast service of the process (GetRaycastInterface): the physics
// module installs it; lens flares and other users below physics reach it
// through this interface only.
struct Ray3
{
    Vector3f origin;
    Vector3f direction;
};

struct RaycastServiceHit
{
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID = 0;
    int rigidbodyOrColliderInstanceID = 0;
};

struct RaycastSegment
{
    uintptr_t unused = 0;
    Vector3f start;
    Vector3f end;
};

struct RaycastSegmentResult
{
    uint32_t index = 0;
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID = 0;
    int rigidbodyOrColliderInstanceID = 0;
};

// The ray-cast service: answers in instance IDs, and intersects many
// segments at once, also from worker threads.
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    virtual int BatchIntersect(const RaycastSegment* segments, int count, RaycastSegmentResult* results, uint32_t layerMask, bool staticOnly) = 0;
    virtual bool Raycast(const Ray3& ray, float distance, uint32_t layerMask, RaycastServiceHit& hit) = 0;
};
