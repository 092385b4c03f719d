/*
 * Answers geometric questions about points, segments, triangles and convex polygons held as float
 * triples. The functions share no state and hand results back through return values and out
 * parameters. closestPtPointTriangle measures in full 3D; the others work in the xz plane, with y
 * used only to interpolate a height. The polygon loops let j trail i by one vertex, so edge j runs
 * from vertex j to vertex i and the closing edge comes first.
 */
#include "Runtime/Navigation/Core/NavGeometry.h"

// Tries the regions around the triangle in turn: corner a, corner b, edge ab, corner c, edge ac,
// edge bc. Each match returns at once, and what is left projects into the face.
void closestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    NavSub(ab, b, a);
    NavSub(ac, c, a);
    NavSub(ap, p, a);
    const float d1 = NavDot(ab, ap);
    const float d2 = NavDot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        NavCopy(closest, a);
        return;
    }
    float bp[3];
    NavSub(bp, p, b);
    const float d3 = NavDot(ab, bp);
    const float d4 = NavDot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        NavCopy(closest, b);
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // The quotient is how far along ab the point projects. With ab 4 long and p 1 along it, d1
        // is 4 and d3 is -12, so the step is 4 / 16 = 0.25.
        NavMad(closest, a, ab, d1 / (d1 - d3));
        return;
    }
    float cp[3];
    NavSub(cp, p, c);
    const float d5 = NavDot(ab, cp);
    const float d6 = NavDot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        NavCopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        NavMad(closest, a, ac, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        NavSub(bc, c, b);
        NavMad(closest, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

bool closestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float e0[3], e1[3], e2[3];
    NavSub(e0, c, a);
    NavSub(e1, b, a);
    NavSub(e2, p, a);
    const float dot00 = NavDot2D(e0, e0);
    const float dot01 = NavDot2D(e0, e1);
    const float dot02 = NavDot2D(e0, e2);
    const float dot11 = NavDot2D(e1, e1);
    const float dot12 = NavDot2D(e1, e2);
    // A triangle without area in the plane has no height under any point;
    // dividing by its zero determinant would answer with infinities.
    const float det = dot00 * dot11 - dot01 * dot01;
    // NaN compares as unequal to zero, so it takes the finite test to stop coordinates that
    // overflowed or were not numbers.
    if (!(det != 0.0f) || !std::isfinite(det))
        return false;
    const float inv = 1.0f / det;
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    // Rounding can put a point on a shared edge just outside both triangles; the tolerance, a
    // fraction of the triangle's sides, lets them accept it.
    const float epsilon = 0.0001f;
    if (u >= -epsilon && v >= -epsilon && (u + v) <= 1.0f + epsilon)
    {
        h = a[1] + e0[1] * u + e1[1] * v;
        return true;
    }
    return false;
}

bool intersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax, int& segMin,
    int& segMax)
{
    const float kEpsilon = 0.00000001f;
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    float dir[3];
    NavSub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        NavSub(edge, &verts[i * 3], &verts[j * 3]);
        NavSub(diff, p0, &verts[j * 3]);
        // n is positive on the inner side, and d is negative when the segment heads inward. For
        // the unit square and a segment from x = -1 to x = 3, the edge at x = 0 gives -1 / -4 =
        // 0.25 as entry and the one at x = 1 gives 2 / 4 = 0.5 as exit.
        const float n = edge[2] * diff[0] - edge[0] * diff[2];
        const float d = dir[2] * edge[0] - dir[0] * edge[2];
        if (std::fabs(d) < kEpsilon)
        {
            // Parallel to the edge: outside it means no overlap at all.
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

float distancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // When p and q share one xz position there is no direction to project on, so p itself is the
    // closest point.
    if (d > 0.0f)
        t /= d;
    else
        t = 0.0f;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

bool pointInConvexPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The strict comparison keeps points on an edge inside. The sign fits one winding only,
        // such as (0,0), (0,1), (1,1), (1,0) in (x, z).
        if ((pt[0] - vj[0]) * (vi[2] - vj[2]) < (pt[2] - vj[2]) * (vi[0] - vj[0]))
            return false;
    }
    return true;
}

bool distancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool c = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // An edge of constant z fails the first half, so the division never sees a zero height
        // difference.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) && (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            c = !c;
        ed[j] = distancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return c;
}

namespace
{
void ProjectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = NavDot2D(axis, &poly[0]);
    for (int i = 1; i < npoly; ++i)
    {
        const float d = NavDot2D(axis, &poly[i * 3]);
        rmin = d < rmin ? d : rmin;
        rmax = d > rmax ? d : rmax;
    }
}

bool SeparatedOnEdgesOf(const float* edges, int nedges, const float* polya, int npolya, const float* polyb, int npolyb)
{
    // Polygons that merely touch count as separated. The axes are not normalised, so the margin in
    // distance shrinks as the edge gets longer.
    const float eps = 0.0001f;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edges[j * 3];
        const float* vb = &edges[i * 3];
        const float n[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        ProjectPoly(n, polya, npolya, amin, amax);
        ProjectPoly(n, polyb, npolyb, bmin, bmax);
        if (bmax < amin + eps || bmin > amax - eps)
            return true;
    }
    return false;
}
} // namespace

bool overlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    if (SeparatedOnEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    if (SeparatedOnEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb))
        return false;
    return true;
}

uint8_t classifyOffMeshPoint(const float* pt, const float* bmin, const float* bmax)
{
    // Bits 1 and 2 mean beyond the maximum in x and z, 4 and 8 below the minimum. Sides run from
    // +x towards +z in eighths of a turn: beyond both maxima gives 3, which is side 1. A point on
    // a maximum border is already outside, one on a minimum border is not.
    const int code = (pt[0] >= bmax[0] ? 1 : 0) | (pt[2] >= bmax[2] ? 2 : 0) | (pt[0] < bmin[0] ? 4 : 0) | (pt[2] < bmin[2] ? 8 : 0);
    switch (code)
    {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 6: return 3;
    case 4: return 4;
    case 12: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return 255;
    }
}
