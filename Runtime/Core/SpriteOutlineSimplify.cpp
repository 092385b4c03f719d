/*
 * Reduces traced outlines to fewer points, rounds them to whole pixels and turns them into a
 * triangle mesh. SimplifyOutline settles one amount for the whole set and runs SimplifyPath on
 * each path, which starts again from unsimplifiedPoints and removes one point per round. A round
 * refreshes normals, convexity and costs of the points listed in pendingIndices;
 * RemoveCheapestVertex then drops a point and lists the neighbours to refresh next. Dents are cut
 * across, while corners that stick out go by pushing both neighbours outward, so outer paths are
 * clipped back to their bounds at the end. GetOutlinePath and TriangulateOutline filter collinear
 * points from copies and leave the set unchanged.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/SpriteOutline.h"
#include "Runtime/Core/Tessellator.h"

namespace
{
struct V2
{
    float x, y;
};

inline V2 Pos(const OutlinePoint& p) { return V2{ p.x, p.y }; }
inline V2 Sub(V2 a, V2 b) { return V2{ a.x - b.x, a.y - b.y }; }
inline V2 Add(V2 a, V2 b) { return V2{ a.x + b.x, a.y + b.y }; }
inline V2 Mul(V2 a, float s) { return V2{ a.x * s, a.y * s }; }
inline float Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline bool Same(V2 a, V2 b) { return a.x == b.x && a.y == b.y; }
// Doubled signed area of the triangle a, b, c.
inline float Triangle(V2 a, V2 b, V2 c) { return Cross(Sub(b, a), Sub(c, a)); }

// Maps neighbour indices onto the closed path, negative ones included: -1 with n = 8 gives (-1 +
// 8) % 8 = 7. n must not be 0.
inline int Wrap(int i, int n) { return ((i % n) + n) % n; }

int32_t FloatBits(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Within `ulps` units in the last place, for non-negative floats.
bool NearInUlps(float a, float b, int32_t ulps)
{
    if (a < 0.0f || b < 0.0f)
        return false;
    // The bit patterns of non-negative floats rise with their values, so the integer difference
    // counts the representable steps between a and b.
    int32_t d = FloatBits(a) - FloatBits(b);
    return d <= ulps && d >= -ulps;
}

// The sign of the cross product tells on which side of the line from previous to next the point
// lies. Previous (0,0), point (1,1), next (2,0) gives 2 * 1 - 0 * 1 = 2, a dent.
void ComputeConvexity(OutlineArray<OutlinePoint>& points, int i)
{
    const int n = int(points.size());
    V2 p = Pos(points[size_t(Wrap(i - 1, n))]);
    V2 q = Pos(points[size_t(i)]);
    V2 nx = Pos(points[size_t(Wrap(i + 1, n))]);
    float c = Cross(Sub(nx, p), Sub(q, p));
    bool dent = c > 0.0f;
    // A point on the line itself has no side, so the direction of travel decides: a path running
    // towards larger y, or towards smaller x at equal y, counts it as a dent.
    if (c == 0.0f)
    {
        float tie = p.y != nx.y ? p.y - nx.y : nx.x - p.x;
        dent = tie < 0.0f;
    }
    points[size_t(i)].convexity = dent ? 1 : -1;
}

// The distance both neighbours move along their normals so that the edge
// between them passes through the removed corner; false when none exists.
bool SolveMoveDistance(V2 p, V2 q, V2 nx, V2 nP, V2 nN, float& m)
{
    float d = Dot(nP, nN);
    // Normals at a right angle or wider, or practically parallel, are refused. The plain zero test
    // also catches -0.0, whose bit pattern lies far from that of +0.0.
    if (d < 0.0f || d == 0.0f || NearInUlps(d, 0.0f, 10) || NearInUlps(d, 1.0f, 10))
        return false;
    // With p' = p + m * nP and n' = nx + m * nN, the corner q lies on the line p'n' when Cross(p'
    // - n', q - p') is 0. Multiplied out this is A * m * m - B * m + C = 0.
    float A = Cross(nN, nP);
    float B = Cross(Sub(p, nx), nP) + Cross(Sub(nN, nP), Sub(q, p));
    float C = Cross(Sub(p, nx), Sub(q, p));
    // Without a usable quadratic term the equation is B * m = C, which has no single solution when
    // B vanishes too.
    if (std::fabs(A) < 1e-5f)
    {
        if (std::fabs(B) <= 1e-5f)
            return false;
        m = C / B;
    }
    else
    {
        float disc = B * B - 4.0f * A * C;
        if (disc < 0.0f)
            return false;
        float s = std::sqrt(disc);
        float m1 = (B + s) / (2.0f * A);
        float m2 = (B - s) / (2.0f * A);
        // Two positive roots give the shorter move; otherwise the larger root is the only one that
        // can be non-negative. For p (0,0), q (1,-1), nx (2,0) and normals (-0.6,-0.8) and
        // (0.6,-0.8), A is -0.96, B 0.4 and C 2. The roots are about -1.67 and 1.25, so m is 1.25
        // and the new edge lies at y = -1.
        if (m1 > 0.0f && m2 > 0.0f)
            m = std::min(m1, m2);
        else
            m = std::max(m1, m2);
    }
    return !(m < 0.0f);
}

// The cost is a doubled area. Normals of both neighbours must be current before this runs, because
// a corner's cost depends on them.
void ComputeRemovalCost(OutlineArray<OutlinePoint>& points, int i)
{
    const int n = int(points.size());
    OutlinePoint& Q = points[size_t(i)];
    const OutlinePoint& P = points[size_t(Wrap(i - 1, n))];
    const OutlinePoint& N = points[size_t(Wrap(i + 1, n))];
    V2 p = Pos(P), q = Pos(Q), nx = Pos(N);
    if (Q.convexity == 1)
    {
        float c = Cross(Sub(nx, p), Sub(q, p));
        if (c >= 0.0f)
        {
            // Cutting across a dent adds just the triangle of the three points, and no neighbour
            // moves.
            Q.removalCost = c;
            Q.moveDistance = 0.0f;
        }
        else
            Q.removalCost = -1.0f;
        return;
    }

    V2 nP{ P.normalX, P.normalY }, nN{ N.normalX, N.normalY };
    float m = 0.0f;
    if (!SolveMoveDistance(p, q, nx, nP, nN, m))
    {
        Q.removalCost = -1.0f;
        Q.moveDistance = 0.0f;
        return;
    }
    V2 r2 = Pos(points[size_t(Wrap(i - 2, n))]);
    V2 r4 = Pos(points[size_t(Wrap(i + 2, n))]);
    V2 p2 = Add(p, Mul(nP, m));
    V2 n2 = Add(nx, Mul(nN, m));
    // Pushing the neighbours out adds four slivers: one at each edge beyond the neighbours and one
    // at each edge that meets in q. The areas are signed, and a sum below zero also bars the point
    // from removal, since the search passes over negative costs.
    Q.removalCost = Triangle(r2, p2, p) + Triangle(p2, q, p) + Triangle(q, n2, nx) + Triangle(n2, r4, nx);
    Q.moveDistance = m;
}

// Edges of the path from point i - 1 to point i; `skipFirst`/`skipCount`
// leave out a run of edges (identified by their end index) that the caller
// is replacing.
bool SegmentCrossesPath(const OutlineArray<OutlinePoint>& points, V2 a, V2 b, int skipFirst = -1, int skipCount = 0)
{
    const int n = int(points.size());
    for (int i = 1; i <= n; ++i)
    {
        int end = i % n;
        // The distance from skipFirst is wrapped, so a skipped run may pass the end of the array:
        // with n = 8, skipFirst 7 and skipCount 4, the edges ending at 7, 0, 1 and 2 are left out.
        if (skipCount > 0 && Wrap(end - skipFirst, n) < skipCount)
            continue;
        V2 c = Pos(points[size_t(i - 1)]);
        V2 d = Pos(points[size_t(end)]);
        // Edges that share an end point with the segment meet it there by construction, which is
        // not a crossing.
        if (Same(c, a) || Same(d, b) || Same(c, b) || Same(d, a))
            continue;
        float den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
        // Nearly parallel lines have no usable intersection, and den is the divisor below.
        if (std::fabs(den) < 1e-5f)
            continue;
        double t = double((a.y - c.y) * (d.x - c.x) - (a.x - c.x) * (d.y - c.y)) / double(den);
        double u = double((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / double(den);
        // t runs along a-b and u along c-d. Both ranges include their ends, so merely touching an
        // edge counts as crossing.
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
            return true;
    }
    return false;
}

// Removes the point with the lowest total cost whose replacement edges cross nothing, and reports
// whether one was removed. Costs must be up to date and pendingIndices empty on entry, since the
// indices added here are shifted together at the end.
bool RemoveCheapestVertex(OutlinePath& path)
{
    OutlineArray<OutlinePoint>& points = path.points;
    const int n = int(points.size());
    // A corner removal works on the point and two neighbours on each side; with fewer than five
    // points these would coincide.
    if (n < 5)
        return false;
    // A rejected candidate gets cost -1, so the next attempt picks a different point; n attempts
    // are enough to try them all.
    for (int attempt = 0; attempt < n; ++attempt)
    {
        int candidate = -1;
        float best = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const OutlinePoint& p = points[size_t(i)];
            if (p.removalCost < 0.0f)
                continue;
            // The absorbed cost makes points next to earlier removals dearer, which spreads the
            // loss around the path. On equal totals the lowest index wins.
            float cost = p.removalCost + p.absorbedCost;
            if (candidate < 0 || cost < best)
            {
                candidate = i;
                best = cost;
            }
        }
        if (candidate < 0)
            return false;

        OutlinePoint& Q = points[size_t(candidate)];
        int iP = Wrap(candidate - 1, n), iN = Wrap(candidate + 1, n);
        OutlinePoint& P = points[size_t(iP)];
        OutlinePoint& N = points[size_t(iN)];
        if (Q.convexity == -1)
        {
            V2 p2 = Add(Pos(P), Mul(V2{ P.normalX, P.normalY }, Q.moveDistance));
            V2 n2 = Add(Pos(N), Mul(V2{ N.normalX, N.normalY }, Q.moveDistance));
            V2 r2 = Pos(points[size_t(Wrap(candidate - 2, n))]);
            V2 r4 = Pos(points[size_t(Wrap(candidate + 2, n))]);
            // The four edges from two before to two after the corner are the
            // ones being replaced; the new edge through the corner would
            // otherwise always touch them at the corner itself.
            int skipFirst = Wrap(candidate - 1, n);
            if (SegmentCrossesPath(points, r2, p2, skipFirst, 4) || SegmentCrossesPath(points, p2, n2, skipFirst, 4) ||
                SegmentCrossesPath(points, n2, r4, skipFirst, 4))
            {
                Q.removalCost = -1.0f;
                continue;
            }
            // The neighbours move only after all three new edges have passed, so a rejected
            // candidate leaves the shape as it was.
            P.x = p2.x;
            P.y = p2.y;
            N.x = n2.x;
            N.y = n2.y;
            P.absorbedCost += Q.removalCost;
            N.absorbedCost += Q.removalCost;
            // Both moved points alter the surroundings of the points beyond them, so four points
            // need new values here, against two for a dent.
            path.pendingIndices.push_back(Wrap(candidate - 2, n));
            path.pendingIndices.push_back(iP);
            path.pendingIndices.push_back(iN);
            path.pendingIndices.push_back(Wrap(candidate + 2, n));
        }
        else
        {
            // No run is skipped here: the edges next to the cut all end in P or N and are passed
            // over as shared end points.
            if (SegmentCrossesPath(points, Pos(P), Pos(N)))
            {
                Q.removalCost = -1.0f;
                continue;
            }
            P.absorbedCost += Q.removalCost;
            N.absorbedCost += Q.removalCost;
            path.pendingIndices.push_back(iP);
            path.pendingIndices.push_back(iN);
        }

        // Erasing shifts later points down by one and the stored indices must follow. With n = 8
        // and candidate 0, the list 6, 7, 1, 2 becomes 5, 6, 0, 1. Q, P and N must not be used
        // after this.
        points.erase(points.begin() + candidate);
        for (int32_t& index : path.pendingIndices)
            if (index > candidate)
                --index;
        return true;
    }
    return false;
}

// Sutherland–Hodgman against one side of the bounds: axis 0 is x, 1 is y;
// keepGreater keeps coordinates at or above the limit.
void ClipToSide(OutlineArray<OutlinePoint>& points, int axis, float limit, bool keepGreater)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    OutlineArray<OutlinePoint> out;
    out.reserve(n + 4);
    auto coord = [axis](const OutlinePoint& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const OutlinePoint& p) { return keepGreater ? coord(p) >= limit : coord(p) <= limit; };
    auto crossing = [&](const OutlinePoint& s, const OutlinePoint& e) {
        // This runs only for edges with one end inside and one outside, so the ends differ along
        // the clipped axis. The slope is therefore finite for axis 0; for axis 1 a vertical edge
        // makes it infinite and keeps its own x. From (0,0) to (4,2) with limit x = 3 the slope is
        // 0.5 and the point is (3,1.5).
        double k = (double(e.y) - double(s.y)) / (double(e.x) - double(s.x));
        double b = double(s.y) - k * double(s.x);
        if (axis == 0)
            return OutlinePoint(limit, float(b + k * double(limit)));
        double x = std::isfinite(k) ? (double(limit) - b) / k : double(s.x);
        return OutlinePoint(float(x), limit);
    };
    // The walk starts with the edge from point 0 to point 1, so the output is the same closed path
    // with a shifted starting point.
    for (size_t i = 1; i <= n; ++i)
    {
        const OutlinePoint& s = points[i - 1];
        const OutlinePoint& e = points[i % n];
        if (inside(e))
        {
            if (!inside(s))
                out.push_back(crossing(s, e));
            out.push_back(e);
        }
        else if (inside(s))
            out.push_back(crossing(s, e));
    }
    points.swap(out);
}

// Restarting from the unsimplified points makes repeated calls independent of each other: a
// smaller amount brings detail back.
void SimplifyPath(OutlinePath& path, float amount)
{
    path.points = path.unsimplifiedPoints;
    path.pendingIndices.clear();
    const int n = int(path.points.size());
    if (n >= 5)
    {
        // NaN would pass through a clamp and make the target undefined; it
        // asks for nothing, so it simplifies least.
        const float d = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f;
        int target = int(float(n) * (1.0f - d));
        if (target < 5)
            target = 5;
        for (int i = 0; i < n; ++i)
            path.pendingIndices.push_back(i);
        for (;;)
        {
            int countAtStart = int(path.points.size());
            // Two passes are needed: a cost reads the normals of both neighbours, so those of the
            // listed points must be renewed first.
            for (int32_t i : path.pendingIndices)
            {
                ComputeOutlinePointNormal(path.points, i);
                ComputeConvexity(path.points, i);
            }
            for (int32_t i : path.pendingIndices)
                ComputeRemovalCost(path.points, i);
            path.pendingIndices.clear();
            bool removed = RemoveCheapestVertex(path);
            // The count was taken before the removal, so the round that starts at the target still
            // removes a point. 40 points with amount 0.75 give target 10 and end at 9, if enough
            // points can be removed; the smallest target, 5, can end at a quadrilateral.
            if (!removed || countAtStart <= target)
                break;
        }
        path.pendingIndices.clear();
    }
    if (path.sign == kOutlineSignOuter)
    {
        ClipToSide(path.points, 0, path.minX, true);
        ClipToSide(path.points, 0, path.maxX, false);
        ClipToSide(path.points, 1, path.minY, true);
        ClipToSide(path.points, 1, path.maxY, false);
    }
}

// Measures the distance from b to the segment a-c, not to its infinite line. Between (0,0) and
// (4,0), the point (2,0) is collinear, but (6,0) is clamped to t = 1, lies 2 away and stays as a
// spike.
bool IsCollinear(const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& c)
{
    V2 ab = Sub(Pos(c), Pos(a));
    V2 ap = Sub(Pos(b), Pos(a));
    float len2 = Dot(ab, ab);
    float t = len2 > 0.0f ? std::clamp(Dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    V2 closest = Add(Pos(a), Mul(ab, t));
    V2 d = Sub(Pos(b), closest);
    return std::sqrt(Dot(d, d)) <= 1e-4f;
}
}

void RemoveCollinearPoints(OutlineArray<OutlinePoint>& points)
{
    if (points.size() > 2)
    {
        size_t a = 0;
        // After an erase a stays put, so the same start is tested against the point that moved up.
        while (a + 2 < points.size())
        {
            if (IsCollinear(points[a], points[a + 1], points[a + 2]))
                points.erase(points.begin() + ptrdiff_t(a + 1));
            else
                ++a;
        }
    }
    // The loop does not test triples that span the seam, so the first and the last point are
    // checked separately. At least two points remain of a path that had them.
    if (points.size() >= 3 && IsCollinear(points.back(), points[0], points[1]))
        points.erase(points.begin());
    if (points.size() >= 3 && IsCollinear(points[points.size() - 2], points.back(), points[0]))
        points.pop_back();
}

void SimplifyOutline(OutlineSet& set, float amount, float areaTotal)
{
    if (amount < 0.0f)
    {
        float weight = 0.0f;
        // A simple polygon with n points splits into n - 2 triangles, which is the weight of an
        // outer path; a hole counts a flat 2.
        for (const OutlinePath& p : set.paths)
            weight += p.sign == kOutlineSignOuter ? float(int(p.points.size()) - 2) : 2.0f;
        const float k = 1.0f / 2457.6f;
        // More area per unit of weight means less simplification. One outer path of 12 points
        // weighs 10; with areaTotal 12288 the quotient is 5 / 10, so the amount is 0.5.
        amount = 1.0f - k * areaTotal / weight;
        // Without any vertex weight the amount is meaningless; keep the least.
        if (!(amount >= 0.0f))
            amount = 0.0f;
        if (amount > 1.0f)
            amount = 1.0f;
    }
    for (OutlinePath& p : set.paths)
        SimplifyPath(p, amount);
    // Halves round upward, 2.5 to 3 and -2.5 to -2. Rounding can line points up again, which is
    // why the readers below filter collinear points.
    for (OutlinePath& p : set.paths)
        for (OutlinePoint& q : p.points)
        {
            q.x = std::floor(q.x + 0.5f);
            q.y = std::floor(q.y + 0.5f);
        }
}

bool GetOutlinePath(const OutlineSet& set, int index, OutlinePath& outPath)
{
    if (index < 0 || size_t(index) >= set.paths.size())
        return false;
    outPath = set.paths[size_t(index)];
    RemoveCollinearPoints(outPath.points);
    return true;
}

void TriangulateOutline(const OutlineSet& set, OutlineArray<Vector2f>& outVertices, OutlineArray<int32_t>& outIndices)
{
    if (set.paths.empty())
        return;
    outVertices.clear();
    outIndices.clear();

    Tessellator tess;
    // AddContour receives raw pointers into these filtered copies, so they are kept until the
    // tessellator has been read out.
    OutlineArray<OutlineArray<OutlinePoint>> contours;
    contours.reserve(set.paths.size());
    for (const OutlinePath& path : set.paths)
    {
        contours.push_back(path.points);
        RemoveCollinearPoints(contours.back());
        if (!contours.back().empty())
            tess.AddContour(contours.back().data(), int(sizeof(OutlinePoint)), int(contours.back().size()));
    }
    // The outputs were cleared above, so a failed tessellation leaves them empty.
    if (!tess.Tessellate())
        return;

    const float* vertices = tess.GetVertices();
    const int* triangles = tess.GetTriangles();
    const int vertexCount = tess.GetVertexCount();
    for (int t = 0; t < tess.GetTriangleCount(); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            int v = triangles[t * 3 + k];
            if (v < 0 || v >= vertexCount)
                continue;
            Vector2f pos(vertices[v * 2], vertices[v * 2 + 1]);
            int32_t found = -1;
            // Corners within 1e-5 on both axes share one vertex. The search is linear, so the cost
            // grows with the square of the vertex count.
            for (size_t i = 0; i < outVertices.size(); ++i)
                if (std::fabs(outVertices[i].x - pos.x) <= 1e-5f && std::fabs(outVertices[i].y - pos.y) <= 1e-5f)
                {
                    found = int32_t(i);
                    break;
                }
            if (found < 0)
            {
                found = int32_t(outVertices.size());
                outVertices.push_back(pos);
            }
            outIndices.push_back(found);
        }
    }
    // Rounding comes after the merging, so vertices that were distinct keep separate indices even
    // if they land on the same pixel corner.
    for (Vector2f& v : outVertices)
    {
        v.x = std::floor(v.x + 0.5f);
        v.y = std::floor(v.y + 0.5f);
    }
}
