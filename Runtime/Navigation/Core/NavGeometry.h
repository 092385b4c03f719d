#pragma once
#include <cmath>
#include <cstdint>

// Geometry on points of three floats (x, y, z), y up. "2D" is the xz plane.
// No state, no allocation.

inline void NavCopy(float* dest, const float* a)
{
    dest[0] = a[0];
    dest[1] = a[1];
    dest[2] = a[2];
}
inline void NavSub(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] - b[0];
    dest[1] = a[1] - b[1];
    dest[2] = a[2] - b[2];
}
inline void NavAdd(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] + b[0];
    dest[1] = a[1] + b[1];
    dest[2] = a[2] + b[2];
}
// dest = a + b * s
inline void NavMad(float* dest, const float* a, const float* b, float s)
{
    dest[0] = a[0] + b[0] * s;
    dest[1] = a[1] + b[1] * s;
    dest[2] = a[2] + b[2] * s;
}
inline void NavLerp(float* dest, const float* a, const float* b, float t)
{
    dest[0] = a[0] + (b[0] - a[0]) * t;
    dest[1] = a[1] + (b[1] - a[1]) * t;
    dest[2] = a[2] + (b[2] - a[2]) * t;
}
inline float NavDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float NavDot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
inline float NavDistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float NavDist(const float* a, const float* b) { return std::sqrt(NavDistSqr(a, b)); }
inline float NavDistSqr2D(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
inline bool NavIsFinite(const float* a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }
// Twice the signed area of abc in the xz plane.
inline float NavTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// The closest point of triangle abc to p, in 3D.
void closestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
// The height of triangle abc under p. False (h untouched) when p lies
// outside it beyond a small tolerance, or the triangle has no area in 2D.
bool closestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
// Clips segment p0p1 against a convex polygon: the parameters of entry and
// exit and the indices of the edges crossed there (-1 for none).
bool intersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax, int& segMin,
    int& segMax);
// Squared 2D distance from pt to segment pq; t is the parameter of the
// closest point, in [0, 1].
float distancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);
// True when pt lies on the inner side of, or on, every edge.
bool pointInConvexPolygon(const float* pt, const float* verts, int nverts);
// Per edge j (vertex j to j + 1) its squared 2D distance and parameter;
// returns the crossing-number inside test.
bool distancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et);
// Separating-axis test of two convex polygons in 2D.
bool overlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);
// The side of box bmin..bmax on which pt lies (0..7), 255 inside.
uint8_t classifyOffMeshPoint(const float* pt, const float* bmin, const float* bmax);
