#pragma once
#include <cstdint>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Ray.h"
#include "Runtime/Core/Sphere.h"
#include "Runtime/Core/Vector3.h"

class Matrix4x4f;

// Boxes against boxes, spheres and rays. The strict test fails for boxes
// that only touch; the inclusive one passes.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Strict: a sphere that only touches the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// Slab test; tNear is negative when the origin lies inside the box.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outNear, float* outFar);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outNear);

// The six frustum planes of a world-to-clip matrix, unit normals facing in.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane outPlanes[6]);

// False when the box lies wholly on the negative side of at least one plane.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// Only planes whose bit is set in the mask are tested.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
// The smallest amount by which p lies outside any plane it is outside of; 0 inside.
float SmallestOutsideDistanceToPlanes(const Vector3f& p, const Plane* planes, int count);

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outDistance);
bool IntersectSegmentPlane(const Vector3f& start, const Vector3f& end, const Plane& plane, Vector3f* outPoint);
// Two-sided.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outDistance);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Corners in clip-sign order: near face (-,-), (+,-), (+,+), (-,+), then far.
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8]);
void CalculateFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8]);
void CalculateBoundingSphereOfFrustum(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The circumscribed sphere; for four coplanar points (no such sphere) the
// sphere about their centroid that holds all four.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);
// Apex (the matrix's translation), then the four far corners.
void CalculateLightPyramid(float distance, float divisor, const Matrix4x4f& lightMatrix, Vector3f outPoints[5]);
