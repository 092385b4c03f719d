/*
 * Clips convex polygons against planes and feeds the results to screen bounds or to the point set
 * of a shadow volume. ClipBounded does the clipping for the three public functions, which differ
 * in how they store its output. Lists of polygons are kept as points laid end to end plus a count
 * per polygon, so readers walk them by advancing a pointer by each count. Crossing points go to a
 * second list that grows over several calls and forms the cap of a cut volume.
 */
#include "Runtime/Core/PolygonClipping.h"
#include <cmath>
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Matrix4x4.h"

namespace
{
// The clipping step with explicit room in both outputs: points that would
// not fit are dropped rather than written past the buffers.
bool ClipBounded(int count, const Vector3f* points, const Plane& plane,
                 int& outCount, Vector3f* out, int outCapacity,
                 int& newCount, Vector3f* newPoints, int newCapacity)
{
    // Only outCount is reset; newCount carries on from its incoming value so that calls can share
    // one list.
    outCount = 0;
    if (count <= 2)
        return false;

    auto emit = [&](const Vector3f& p) {
        if (outCount < outCapacity)
            out[outCount++] = p;
    };
    auto emitNew = [&](const Vector3f& p) {
        emit(p);
        if (newCount < newCapacity)
            newPoints[newCount++] = p;
    };

    // Each step handles the edge from a to b and emits b at most, so a kept vertex appears once,
    // as the end of its edge. Take the square (0,0), (2,0), (2,2), (0,2) and keep x <= 1: the
    // edges yield (1,0), nothing, (1,2) with (0,2), then (0,0), and the two points at x = 1 also
    // become new points.
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % count];
        bool aInside = !(plane.GetDistanceToPoint(a) < 0.0f);
        bool bInside = !(plane.GetDistanceToPoint(b) < 0.0f);
        Vector3f hit;
        if (aInside && bInside)
            emit(b);
        else if (aInside)
        {
            if (IntersectSegmentPlane(a, b, plane, &hit))
                emitNew(hit);
        }
        else if (bInside)
        {
            // The crossing goes before b to keep the points in order around the polygon.
            if (IntersectSegmentPlane(a, b, plane, &hit))
                emitNew(hit);
            emit(b);
        }
    }
    return outCount != 0;
}
}

bool ClipPolygonByPlane(int vertexCount, const Vector3f* points, const Plane& plane,
                        uint8_t& outCount, Vector3f* outPoints,
                        uint8_t& newPointCount, Vector3f* newPoints)
{
    int count = 0;
    // Starts from the caller's count, so it must be set to zero before the first polygon of a cap.
    // The limit of 255 keeps both counts within uint8_t; the arrays themselves must have room for
    // what is produced.
    int newCount = newPointCount;
    bool result = ClipBounded(vertexCount, points, plane, count, outPoints, 255, newCount, newPoints, 255);
    outCount = uint8_t(count);
    newPointCount = uint8_t(newCount);
    return result;
}

void ProjectClippedPolygonsToScreenRect(const Vector3f* points, const uint8_t* counts, uint8_t polygonCount,
                                        const Plane& plane, const Matrix4x4f& matrix, MinMaxAABB& box)
{
    const int kCapacity = 128;
    Vector3f clipped[kCapacity];
    Vector3f newPoints[kCapacity];
    int used = 0;
    int newCount = 0;
    const Vector3f* src = points;
    for (int k = 0; k < polygonCount; ++k)
    {
        int count = 0;
        ClipBounded(counts[k], src, plane, count, clipped + used, kCapacity - used, newCount, newPoints, kCapacity);
        used += count;
        // Advances by the input count, however many points survived the clip.
        src += counts[k];
    }

    for (int i = 0; i < used; ++i)
    {
        Vector3f p;
        matrix.PerspectiveMultiplyPoint3(clipped[i], p);
        box.Encapsulate(p);
    }

    // The box was grown from the caller's bounds, not reset, so the clamp applies to those too; z
    // keeps its full range.
    if (box.m_Min.x < -1.0f)
        box.m_Min.x = -1.0f;
    if (box.m_Min.y < -1.0f)
        box.m_Min.y = -1.0f;
    if (box.m_Max.x > 1.0f)
        box.m_Max.x = 1.0f;
    if (box.m_Max.y > 1.0f)
        box.m_Max.y = 1.0f;
}

namespace
{
const int kSweepPoints = 256;
const int kSweepPolygons = 128;

struct PolygonList
{
    Vector3f points[kSweepPoints];
    int counts[kSweepPolygons];
    int polygonCount;
    int pointCount;
};

// Where the ray p − s·L (s ≥ 0) leaves the box; false when it misses.
bool SweepAgainstLight(const Vector3f& p, const Vector3f& light, const MinMaxAABB& box, Vector3f& out)
{
    // Slab test along p + s·d with d = -light: each axis narrows the range [t0, t1], and an empty
    // range is a miss. With y from 0 to 10, p.y = 4 and light (0,-1,0), d.y is 1, the slab gives
    // -4 to 6, and the exit lies at y = 10.
    float t0 = 0.0f, t1 = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        float d = -light[axis];
        // An axis the ray does not move along cannot be divided by; p must already lie between its
        // two faces.
        if (d > -1e-10f && d < 1e-10f)
        {
            if (p[axis] < box.m_Min[axis] || p[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float s1 = (box.m_Min[axis] - p[axis]) / d;
        float s2 = (box.m_Max[axis] - p[axis]) / d;
        if (s1 > s2)
        {
            float tmp = s1;
            s1 = s2;
            s2 = tmp;
        }
        if (s1 > t0)
            t0 = s1;
        if (s2 < t1)
            t1 = s2;
        if (t0 > t1)
            return false;
    }
    if (t1 >= 0.0f)
        out = p - light * t1;
    else if (t0 >= 0.0f)
        out = p - light * t0;
    else
        return false;
    return true;
}
}

void ClipFrustumByBoxAndSweep(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& box,
                              ShadowHullPoints& output)
{
    const Plane planes[6] = {
        Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y),
        Plane(1, 0, 0, -box.m_Min.x), Plane(-1, 0, 0, box.m_Max.x),
        Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z),
    };
    // Corners 0 to 3 must run round one end of the frustum and 4 to 7 round the other in the same
    // order, with i and i + 4 joined by an edge.
    static const int kFaces[6][4] = {
        { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 },
    };

    // Two alternating working buffers: each plane clips one into the other.
    PolygonList lists[2];
    PolygonList* current = &lists[0];
    PolygonList* next = &lists[1];
    current->polygonCount = 6;
    current->pointCount = 24;
    for (int f = 0; f < 6; ++f)
    {
        current->counts[f] = 4;
        for (int i = 0; i < 4; ++i)
            current->points[f * 4 + i] = corners[kFaces[f][i]];
    }

    Vector3f newPoints[kSweepPoints];
    for (int p = 0; p < 6; ++p)
    {
        // Restarted for each plane, so the list holds the cap of this plane alone.
        int newCount = 0;
        next->polygonCount = 0;
        next->pointCount = 0;
        const Vector3f* src = current->points;
        for (int k = 0; k < current->polygonCount; ++k)
        {
            if (next->polygonCount >= kSweepPolygons)
                break;
            int count = 0;
            if (ClipBounded(current->counts[k], src, planes[p], count, next->points + next->pointCount,
                            kSweepPoints - next->pointCount, newCount, newPoints, kSweepPoints))
            {
                next->counts[next->polygonCount++] = count;
                next->pointCount += count;
            }
            src += current->counts[k];
        }
        // Nothing is left inside the box; output has not been touched yet and keeps its earlier
        // points.
        if (next->polygonCount == 0)
            return;
        // The cap this plane cut off closes the volume for the next planes.
        if (p < 5 && newCount > 0 && next->polygonCount < kSweepPolygons)
        {
            // The last plane needs no cap, since its crossing points already stand in the clipped
            // faces and no further plane follows.
            int room = kSweepPoints - next->pointCount;
            int count = newCount < room ? newCount : room;
            for (int i = 0; i < count; ++i)
                next->points[next->pointCount + i] = newPoints[i];
            next->counts[next->polygonCount++] = count;
            next->pointCount += count;
        }
        PolygonList* tmp = current;
        current = next;
        next = tmp;
    }

    // Vertices repeat, because each corner belongs to three faces: a frustum wholly inside the box
    // has 24 points here and gives up to 48.
    output.reserve(output.size() + size_t(current->pointCount) * 2);
    for (int i = 0; i < current->pointCount; ++i)
    {
        const Vector3f& v = current->points[i];
        output.push_back(v);
        Vector3f swept;
        // A vertex that rounding left just outside the box can miss, and is then added without a
        // swept partner.
        if (SweepAgainstLight(v, lightDirection, box, swept))
            output.push_back(swept);
    }
}
