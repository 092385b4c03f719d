#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Vector3.h"

class Matrix4x4f;

typedef std::vector<Vector3f, StlAllocatorWithLabel<Vector3f, kMemShadow>> ShadowHullPoints;

// One Sutherland–Hodgman step: the part of a polygon on the positive side of
// the plane (points on the plane count as inside). Crossing points are also
// appended to `newPoints`, so that several calls sharing that list collect the
// cap the plane cuts out of a closed volume. The output holds at most 255
// points and the new-point list at most 255. True when anything remains.
bool ClipPolygonByPlane(int vertexCount, const Vector3f* points, const Plane& plane,
                        uint8_t& outCount, Vector3f* outPoints,
                        uint8_t& newPointCount, Vector3f* newPoints);

// Clips each polygon by the plane, projects what is left by the full 4x4
// matrix and grows `box` by the projected points; x and y are then clamped to
// [-1, 1]. At most 128 clipped points and 128 new points are handled.
void ProjectClippedPolygonsToScreenRect(const Vector3f* points, const uint8_t* counts, uint8_t polygonCount,
                                        const Plane& plane, const Matrix4x4f& matrix, MinMaxAABB& box);

// Appends every vertex of the part of the frustum inside the box, each
// followed by the point where a ray from it against the light direction
// leaves the box. Appends nothing when frustum and box do not overlap.
void ClipFrustumByBoxAndSweep(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& box,
                              ShadowHullPoints& output);
