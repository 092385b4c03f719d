/*
 * Cuts obstacle boxes out of navigation mesh tiles so that agents path around them. Update gathers
 * the records whose obstacle moved and the bounds left dirty by moves and removals, finds the
 * tiles these overlap, restores each from its baked bytes and then carves it with every box that
 * reaches it, so cuts do not pile up from one update to the next. Carving turns each box into
 * planes widened by the agent's size, splits the tile's ground polygons against them on a welded
 * grid, rebuilds adjacency and swaps the finished bytes in for the old tile.
 */
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
// A point is inside a hull when n · p + d <= 0 for every plane.
struct Plane
{
    // BuildHull gives n unit length, so n · p + d is a distance in world units and can be compared
    // with the grid step.
    Vector3f n;
    float d;
};
using Hull = std::vector<Plane>;

// The carving form of one tile: vertices relative to the tile centre on the
// quantisation grid, welded through a fixed hash with 16-bit chains.
struct CarvingMesh
{
    static constexpr int kBuckets = 4096;
    // Marks an empty bucket and the end of a chain, so 0xFFFF cannot serve as a vertex index.
    static constexpr uint16_t kEnd = 0xFFFF;

    struct Poly
    {
        // Index of the polygon across each edge plus one, with 0 for none. Filled at the end of
        // NavMeshCarveTile, once polygon and vertex indices are final.
        uint16_t neighbours[kNavMaxVertsPerPoly] = {};
        uint16_t verts[kNavMaxVertsPerPoly] = {};
        uint8_t count = 0;
        // 1 for a piece cut by a hull. Such a piece no longer fits its source's detail triangles,
        // so BuildTileData gives it a plain fan unless the tile's flag has all detail copied.
        uint8_t carved = 0;
    };

    std::vector<Poly> polys;
    // Parallel to polys: the tile polygon each one came from, which supplies area, flags and
    // detail. Both lists must be moved and erased together.
    std::vector<int> sources;
    std::vector<Vector3f> verts;
    std::vector<int64_t> keys; // per vertex: its grid coordinates, packed
    // The newest vertex in each bucket; chain leads from there to older ones.
    std::vector<uint16_t> buckets = std::vector<uint16_t>(kBuckets, kEnd);
    std::vector<uint16_t> chain = std::vector<uint16_t>(65536, kEnd);
    // Also the tolerance within which a point counts as lying on a plane.
    float step = 1.0f;
    // Once set, polygons may hold the placeholder index 0, so the whole mesh has to be thrown
    // away.
    bool overflow = false;
    // Vertices asked for, beyond the limit too.
    int requested = 0;

    // Rounds to the nearest grid line, halves upwards: with step 0.25, 0.4 gives floor(1.6 + 0.5)
    // = 2 and so 0.5.
    float Snap(float v) const { return step * std::floor(v / step + 0.5f); }
    Vector3f Snap(const Vector3f& p) const { return Vector3f(Snap(p.x), Snap(p.y), Snap(p.z)); }

    // Expects a snapped point. Rounding absorbs the error of the division, so equal grid points
    // always give equal integers.
    void Grid(const Vector3f& snapped, int32_t& ix, int32_t& iy, int32_t& iz) const
    {
        ix = int32_t(std::lround(snapped.x / step));
        iy = int32_t(std::lround(snapped.y / step));
        iz = int32_t(std::lround(snapped.z / step));
    }
    static uint32_t Bucket(int32_t ix, int32_t iy, int32_t iz)
    {
        // Unsigned arithmetic lets negative coordinates and large products wrap instead of
        // overflowing.
        return (uint32_t(ix) * 0x8da6b343u + uint32_t(iy) * 0xd8163841u + uint32_t(iz) * 0xcb1ab31fu) % uint32_t(kBuckets);
    }
    static int64_t Key(int32_t ix, int32_t iy, int32_t iz)
    {
        // Only equality matters; a mix of the three is enough with the
        // coordinates compared again below.
        return (int64_t(ix) * 73856093) ^ (int64_t(iy) * 19349663) ^ (int64_t(iz) * 83492791);
    }

    // Appends without looking for a duplicate.
    int Append(const Vector3f& p)
    {
        ++requested;
        if (verts.size() >= size_t(NavMeshCarving::kMaxVertices))
        {
            // Index 0 keeps callers running without a special case; they must test overflow before
            // using the result.
            overflow = true;
            return 0;
        }
        const Vector3f s = Snap(p);
        int32_t ix, iy, iz;
        Grid(s, ix, iy, iz);
        const uint32_t b = Bucket(ix, iy, iz);
        const int index = int(verts.size());
        verts.push_back(s);
        keys.push_back(Key(ix, iy, iz));
        chain[size_t(index)] = buckets[b];
        buckets[b] = uint16_t(index);
        return index;
    }

    // Returns the vertex already on the same grid point, or appends one. Pieces of neighbouring
    // polygons thereby share indices, which the edge matching in NavMeshCarveTile depends on.
    int Weld(const Vector3f& p)
    {
        const Vector3f s = Snap(p);
        int32_t ix, iy, iz;
        Grid(s, ix, iy, iz);
        const uint32_t b = Bucket(ix, iy, iz);
        for (uint16_t i = buckets[b]; i != kEnd; i = chain[i])
        {
            const Vector3f& v = verts[i];
            int32_t jx, jy, jz;
            Grid(v, jx, jy, jz);
            // Different points can share a bucket, so the coordinates themselves decide.
            if (jx == ix && jy == iy && jz == iz)
                return i;
        }
        return Append(p);
    }
};

// The horizontal cross product at b of the corner a, b, c, signed so that
// the tile's own polygons turn positive.
float Corner(const Vector3f& a, const Vector3f& b, const Vector3f& c, float winding)
{
    // Twice the triangle's area seen from above, with height ignored. For (x, z) points (0,0),
    // (1,0), (0,1) it is 1, the same sign PolygonArea2 gives, so winding can be taken from that
    // function.
    const float cross = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    return cross * winding;
}

Vector3f TriangleNormal(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Left unnormalised: its length is twice the triangle's area, and zero means the corners are
    // in line or coincide.
    return Cross(b - a, c - a);
}

bool Overlaps(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Strict comparisons: boxes that only share a face do not overlap.
    return a.m_Min.x < b.m_Max.x && a.m_Max.x > b.m_Min.x && a.m_Min.y < b.m_Max.y && a.m_Max.y > b.m_Min.y && a.m_Min.z < b.m_Max.z &&
        a.m_Max.z > b.m_Min.z;
}

MinMaxAABB TileBox(const NavTileHeader& h)
{
    // Hulls are widened by the agent radius, so an obstacle standing just beside the tile can
    // still cut into it.
    const float r = h.walkableRadius;
    return MinMaxAABB(Vector3f(h.bmin[0] - r, h.bmin[1], h.bmin[2] - r), Vector3f(h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r));
}

MinMaxAABB WorldBounds(const Matrix4x4f& m, const Vector3f& e)
{
    MinMaxAABB box;
    for (int k = 0; k < 8; ++k)
    {
        // Each bit of k picks the sign of one axis: k = 5 is (+x, -y, +z).
        const Vector3f corner((k & 1) ? e.x : -e.x, (k & 2) ? e.y : -e.y, (k & 4) ? e.z : -e.z);
        box.Encapsulate(m.MultiplyPoint3(corner));
    }
    return box;
}

// The support of the agent's margin box ([-r, r] sideways, [-h, 0] in
// height) in direction m.
float MarginSupport(const Vector3f& m, float r, float h)
{
    // How far a face with outward normal m must move out. With r = 0.5 and h = 2, a sideways face
    // moves 0.5, a downward one 2 and an upward one 0: ground up to the agent's height below the
    // box is blocked, ground above it is not.
    return r * std::fabs(m.x) + r * std::fabs(m.z) + (m.y < 0.0f ? h * std::fabs(m.y) : 0.0f);
}

// Builds the widened box relative to the tile centre: two planes for each box axis and up to six
// along the world axes. Needs record.bounds to be current. Returns false for a box with a
// collapsed axis or non-finite values, and the caller then leaves that box out.
bool BuildHull(const NavMeshCarveRecord& record, const Vector3f& centre, float r, float h, Hull& hull)
{
    hull.clear();
    hull.reserve(12);
    const Vector3f t = record.matrix.GetPosition();
    const float e[3] = {record.extents.x, record.extents.y, record.extents.z};
    Vector3f normals[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector4f column = record.matrix.GetColumn(k);
        const Vector3f a(column.x, column.y, column.z);
        const float lengthSq = SqrMagnitude(a);
        // Written as a negation so that NaN is refused too. The limit is on the square, so axes
        // shorter than 1e-4 fail before they are divided by.
        if (!(lengthSq >= 1e-8f))
            return false;
        const Vector3f n = a / std::sqrt(lengthSq);
        normals[k] = n;
        // Centres of the two opposite faces. The column still carries the scale, so a * e[k] is
        // the half size in world units.
        const Vector3f lo = t - centre - a * e[k];
        const Vector3f hi = t - centre + a * e[k];
        const Vector3f mlo = -n;
        hull.push_back({mlo, -Dot(mlo, lo) - MarginSupport(mlo, r, h)});
        // Subtracting the margin pushes the plane outwards: a face at x = 2 with r = 0.5 gets d =
        // -2.5, and points up to x = 2.5 count as inside.
        hull.push_back({n, -Dot(n, hi) - MarginSupport(n, r, h)});
    }
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int a = 0; a < 3; ++a)
    {
        bool aligned = false;
        // Both vectors have unit length, so this holds when a box axis is within about 10 degrees
        // of the world axis, in either direction.
        for (const Vector3f& n : normals)
            if (std::fabs(Dot(n, axes[a])) > 0.9848077f)
                aligned = true;
        // A nearly aligned axis already has its pair of planes. For the others, planes at the
        // widened world bounds trim the sharp corners that slanted faces leave when moved
        // outwards.
        if (aligned)
            continue;
        const float lo = (&record.bounds.m_Min.x)[a] - (&centre.x)[a];
        const float hi = (&record.bounds.m_Max.x)[a] - (&centre.x)[a];
        // The margin reaches down by the agent's height and not up, but equally to both sides,
        // matching MarginSupport.
        const float below = a == 1 ? h : r;
        const float above = a == 1 ? 0.0f : r;
        hull.push_back({axes[a], -(hi + above)});
        hull.push_back({-axes[a], lo - below});
    }
    // One non-finite plane would spoil every distance taken from it, so the whole box is refused.
    for (const Plane& p : hull)
        if (!std::isfinite(p.d) || !std::isfinite(p.n.x) || !std::isfinite(p.n.y) || !std::isfinite(p.n.z))
            return false;
    return true;
}

struct ClipVertex
{
    Vector3f p;
    // Where the vertex came from: a value below 0x80 is a corner index of the polygon, 0x80 + k is
    // a crossing with plane k. OutsideTriangles uses it to find the plane of an edge.
    int code;
};

// The part of a polygon inside the hull; empty when it lies outside.
std::vector<ClipVertex> ClipToHull(const std::vector<Vector3f>& corners, const Hull& hull, float q)
{
    // Clips against one plane after another, each pass working on what the previous one left.
    std::vector<ClipVertex> poly;
    for (size_t i = 0; i < corners.size(); ++i)
        poly.push_back({corners[i], int(i)});
    std::vector<float> dist;
    for (size_t k = 0; k < hull.size(); ++k)
    {
        const Plane& plane = hull[k];
        dist.resize(poly.size());
        float lo = 1e30f, hi = -1e30f;
        for (size_t i = 0; i < poly.size(); ++i)
        {
            float d = Dot(plane.n, poly[i].p) + plane.d;
            // Points within a grid step count as on the plane, so a near miss makes no sliver.
            if (std::fabs(d) < q)
                d = 0.0f;
            dist[i] = d;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // Every vertex is strictly inside this plane, so it cuts nothing.
        if (hi < 0.0f)
            continue;
        // One plane with every vertex strictly outside proves that the polygon and the hull are
        // apart.
        if (lo > 0.0f)
            return {};
        std::vector<ClipVertex> out;
        for (size_t i = 0; i < poly.size(); ++i)
        {
            const size_t j = (i + 1) % poly.size();
            if (dist[i] <= 0.0f)
                out.push_back(poly[i]);
            // Both signs must be strict: a vertex on the plane was kept just above and would
            // otherwise appear twice.
            if ((dist[i] < 0.0f && dist[j] > 0.0f) || (dist[i] > 0.0f && dist[j] < 0.0f))
            {
                // Fraction of the way to the crossing: distances 2 and -6 give 2 / 8 = 0.25. The
                // signs differ, so the divisor is never zero.
                const float s = dist[i] / (dist[i] - dist[j]);
                out.push_back({poly[i].p + (poly[j].p - poly[i].p) * s, 0x80 + int(k)});
            }
        }
        poly.swap(out);
        if (poly.empty())
            return {};
    }
    return poly;
}

// Twice the signed area seen from above; the unit square gives 2 or -2 depending on its direction.
// The sign is the tile's winding and the size tells whether a cut has any area.
float PolygonArea2(const std::vector<Vector3f>& p)
{
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const Vector3f& a = p[i];
        const Vector3f& b = p[(i + 1) % p.size()];
        area += a.x * b.z - b.x * a.z;
    }
    return area;
}

using Piece = std::vector<Vector3f>;

// The triangles that cover the polygon outside the hull, made from the
// polygon's own corners so that an edge the hull does not reach stays whole
// (and keeps its link). Each edge of the inside part that lies on a hull
// plane gets the triangle to the corner farthest outside that plane; the
// corners between two such far corners are fanned from the inside vertex the
// two edges share. The plane is the one the edge lies on: the plane a vertex
// was made on is the plane of the edge into it only for the second of the two
// crossings a plane makes, and the far corner of the other plane can lie
// across the hull.
void OutsideTriangles(const std::vector<Vector3f>& corners, const std::vector<ClipVertex>& inside, const Hull& hull,
    const CarvingMesh& mesh, float winding, std::vector<Piece>& pieces)
{
    const int n = int(corners.size());
    const int m = int(inside.size());
    const float q = mesh.step;
    auto add = [&](const Vector3f& a0, const Vector3f& b0, const Vector3f& c) {
        // Only the inside part's points are off the grid.
        const Vector3f a = mesh.Snap(a0), b = mesh.Snap(b0);
        // A triangle whose normal vanishes before or after snapping is
        // dropped, and ends the walk it belongs to.
        if (SqrMagnitude(TriangleNormal(a0, b0, c)) == 0.0f || SqrMagnitude(TriangleNormal(a, b, c)) == 0.0f)
            return false;
        // Every piece turns the way the tile's polygons do, so pieces merge
        // and the tile stays consistent.
        if (Corner(a, b, c, winding) < 0.0f)
            pieces.push_back({a, c, b});
        else
            pieces.push_back({a, b, c});
        return true;
    };
    // Uses the same tolerance as ClipToHull, so both agree on which points lie on a plane.
    auto distance = [&](int plane, const Vector3f& p) {
        const float d = Dot(hull[size_t(plane)].n, p) + hull[size_t(plane)].d;
        return std::fabs(d) < q ? 0.0f : d;
    };
    auto liesOn = [&](int plane, const Vector3f& a, const Vector3f& b) {
        return plane >= 0 && plane < int(hull.size()) && distance(plane, a) == 0.0f && distance(plane, b) == 0.0f;
    };
    // Corners the outside fans may not step onto: those inside the hull, and those whose incoming
    // edge already has a triangle. This keeps the fans out of the hull and off each other.
    std::vector<bool> marked(size_t(n), false);
    for (const ClipVertex& v : inside)
        if (v.code < 0x80 && v.code < n)
            marked[size_t(v.code)] = true;
    // Per inside vertex, the far corner of the edge that ends there and of the edge that starts
    // there; -1 when that edge has nothing outside it.
    std::vector<int> firstFar(size_t(m), -1), secondFar(size_t(m), -1);
    for (int i = 0; i < m; ++i)
    {
        const int prev = (i + m - 1) % m;
        const Vector3f& a = inside[size_t(prev)].p;
        const Vector3f& b = inside[size_t(i)].p;
        int plane = -1;
        // The planes the two end points were made on are tried first, the end of the edge before
        // its start. The scan below covers edges whose ends are both polygon corners, or were made
        // on other planes.
        for (const int code : {inside[size_t(i)].code, inside[size_t(prev)].code})
            if (plane < 0 && code >= 0x80 && liesOn(code - 0x80, a, b))
                plane = code - 0x80;
        for (int k = 0; plane < 0 && k < int(hull.size()); ++k)
            if (liesOn(k, a, b))
                plane = k;
        // An edge on the polygon's own boundary has nothing outside it.
        if (plane < 0)
            continue;
        int far = -1;
        float farthest = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float d = distance(plane, corners[size_t(k)]);
            // Starts at zero, so only corners truly outside the plane qualify; on a tie the lowest
            // index wins.
            if (d > farthest)
            {
                farthest = d;
                far = k;
            }
        }
        if (far < 0)
            continue;
        firstFar[size_t(i)] = far;
        secondFar[size_t(prev)] = far;
        add(b, a, corners[size_t(far)]);
    }
    for (int i = 0; i < m; ++i)
    {
        const Vector3f& from = inside[size_t(i)].p;
        const int first = firstFar[size_t(i)], second = secondFar[size_t(i)];
        // Walks forward along the polygon from the first far corner, making a triangle with each
        // edge. With four corners, first = 1 and second = 3, it covers edges 1-2 and 2-3. If
        // second is -1, it ends at a marked corner or a triangle without area; steps limits it to
        // one round.
        if (first >= 0 && first != second)
            for (int j = first, steps = 0; steps < n; ++steps)
            {
                const int next = (j + 1) % n;
                if (marked[size_t(next)] || !add(from, corners[size_t(j)], corners[size_t(next)]))
                    break;
                marked[size_t(next)] = true;
                j = next;
                if (j == second)
                    break;
            }
        // Walks back from the second far corner to cover what a blocked forward walk left. An edge
        // is recorded under its later corner in both directions, so after a complete forward walk
        // this one stops at once.
        if (second >= 0 && second != first)
            for (int j = second, steps = 0; steps < n; ++steps)
            {
                const int before = (j + n - 1) % n;
                if (marked[size_t(j)] || !add(from, corners[size_t(before)], corners[size_t(j)]))
                    break;
                marked[size_t(j)] = true;
                j = before;
                if (j == first)
                    break;
            }
    }
}

// Joins two pieces along the edge a→b of `x` that `y` runs b→a; empty when
// they share no edge.
Piece JoinAlongSharedEdge(const Piece& x, const Piece& y)
{
    const int nx = int(x.size()), ny = int(y.size());
    for (int i = 0; i < nx; ++i)
    {
        const Vector3f& a = x[size_t(i)];
        const Vector3f& b = x[size_t((i + 1) % nx)];
        // Exact comparison works because the corners and the snapped points of the pieces all lie
        // on the same grid.
        for (int j = 0; j < ny; ++j)
            if (y[size_t(j)] == b && y[size_t((j + 1) % ny)] == a)
            {
                // x from b round to a, then y from a round to b (without
                // the shared ends).
                Piece merged;
                // The result has nx + ny - 2 corners. Joining p, q, r with r, q, s over the edge
                // q-r gives r, p, q, s.
                for (int k = 0; k < nx; ++k)
                    merged.push_back(x[size_t((i + 1 + k) % nx)]);
                for (int k = 2; k < ny; ++k)
                    merged.push_back(y[size_t((j + k) % ny)]);
                return merged;
            }
    }
    return {};
}

bool Convex(const Piece& p, float winding)
{
    const int n = int(p.size());
    // Straight corners and very slight turns fail as well as inward ones, so merging leaves no
    // needless corner in the middle of an edge. The negated test also refuses NaN.
    for (int i = 0; i < n; ++i)
        if (!(Corner(p[size_t((i + n - 1) % n)], p[size_t(i)], p[size_t((i + 1) % n)], winding) > 0.01f))
            return false;
    return true;
}

void MergePieces(std::vector<Piece>& pieces, float winding)
{
    // Greedy: piece i grows in place and is tried against each later piece. Running j from the
    // back keeps the indices still to be visited valid after an erase.
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = pieces.size(); j-- > i + 1;)
        {
            // The two shared corners are counted in both pieces; 3 + 3 - 2 makes a quad. The check
            // also guarantees that the result fits the fixed arrays of Poly.
            if (pieces[i].size() + pieces[j].size() - 2 > size_t(kNavMaxVertsPerPoly))
                continue;
            Piece merged = JoinAlongSharedEdge(pieces[i], pieces[j]);
            if (merged.empty() || !Convex(merged, winding))
                continue;
            pieces[i] = std::move(merged);
            pieces.erase(pieces.begin() + long(j));
        }
}

// Cuts every hull out of the mesh's polygons; true when a polygon changed.
bool SubtractHulls(CarvingMesh& mesh, const std::vector<Hull>& hulls, float winding)
{
    bool changed = false;
    std::vector<Vector3f> corners;
    std::vector<Piece> pieces;
    // Hulls are subtracted one after another, so pieces left by one are cut again by the next, and
    // the order of the hulls shapes the result.
    for (const Hull& hull : hulls)
    {
        const size_t count = mesh.polys.size();
        // Slots before front are consumed. Slots from front up to i hold polygons that stay, so
        // the one at front can be moved into a freed slot without losing anything.
        size_t front = 0;
        // Pieces wait here until the pass ends, so the hull that made them does not cut them
        // again.
        std::vector<CarvingMesh::Poly> appended;
        std::vector<int> appendedSources;
        for (size_t i = 0; i < count; ++i)
        {
            // A copy, because its slot is overwritten while the polygon is still needed.
            const CarvingMesh::Poly poly = mesh.polys[i];
            corners.clear();
            for (int k = 0; k < poly.count; ++k)
                corners.push_back(mesh.verts[poly.verts[k]]);
            const std::vector<ClipVertex> inside = ClipToHull(corners, hull, mesh.step);
            if (inside.empty())
                continue;
            // An inside part without area (the hull only touches the polygon
            // within the grid step) leaves the polygon alone.
            std::vector<Vector3f> insidePoints;
            for (const ClipVertex& v : inside)
                insidePoints.push_back(v.p);
            if (inside.size() < 3 || std::fabs(PolygonArea2(insidePoints)) <= mesh.step * mesh.step)
                continue;
            pieces.clear();
            OutsideTriangles(corners, inside, hull, mesh, winding, pieces);
            MergePieces(pieces, winding);
            // Read before the slot is overwritten; every piece inherits it.
            const int source = mesh.sources[i];
            // The polygon leaves: the first one not yet consumed takes its
            // slot, and the consumed front is dropped after the pass.
            mesh.polys[i] = mesh.polys[front];
            mesh.sources[i] = mesh.sources[front];
            ++front;
            // Set even when no piece is left: a polygon wholly inside the hull simply disappears.
            changed = true;
            for (const Piece& piece : pieces)
            {
                CarvingMesh::Poly out;
                out.count = uint8_t(piece.size());
                out.carved = 1;
                // MergePieces keeps pieces within the array's size. Welding also makes edges cut
                // in neighbouring polygons meet at shared vertices.
                for (size_t k = 0; k < piece.size(); ++k)
                    out.verts[k] = uint16_t(mesh.Weld(piece[k]));
                appended.push_back(out);
                appendedSources.push_back(source);
            }
        }
        mesh.polys.erase(mesh.polys.begin(), mesh.polys.begin() + long(front));
        mesh.sources.erase(mesh.sources.begin(), mesh.sources.begin() + long(front));
        mesh.polys.insert(mesh.polys.end(), appended.begin(), appended.end());
        mesh.sources.insert(mesh.sources.end(), appendedSources.begin(), appendedSources.end());
        // Pieces may now refer to the placeholder vertex, so further cutting is pointless; the
        // caller discards the mesh.
        if (mesh.overflow)
            return changed;
    }
    return changed;
}

// Codes an edge on the tile's border so that it can link to the next tile: the high bit marks it
// as external and the low bits name the side. In a tile whose largest x is 10, an edge from (x, z)
// = (10, 6) to (10, 2) gives 0x8000. The direction must match the side; 0 is a plain wall.
uint16_t BorderCode(const Vector3f& a, const Vector3f& b, const NavTileHeader& h)
{
    const float e = 0.01f;
    if (b.z < a.z && std::fabs(a.x - h.bmax[0]) < e && std::fabs(b.x - h.bmax[0]) < e)
        return 0x8000;
    if (b.x > a.x && std::fabs(a.z - h.bmax[2]) < e && std::fabs(b.z - h.bmax[2]) < e)
        return 0x8002;
    if (b.z > a.z && std::fabs(a.x - h.bmin[0]) < e && std::fabs(b.x - h.bmin[0]) < e)
        return 0x8004;
    if (b.x < a.x && std::fabs(a.z - h.bmin[2]) < e && std::fabs(b.z - h.bmin[2]) < e)
        return 0x8006;
    return 0;
}

// Takes the next block of the buffer and moves the cursor past it. The calls must follow the
// tile's layout order, and their sizes must add up to the allocation.
template<class T>
T* Section(unsigned char*& at, size_t count)
{
    T* p = reinterpret_cast<T*>(at);
    at += sizeof(T) * count;
    return p;
}

// The new tile's bytes from the carved mesh and the old tile's detail
// meshes and off-mesh connections; null on failure.
unsigned char* BuildTileData(const CarvingMesh& mesh, const dtMeshTile& tile, const Vector3f& centre, int& dataSize)
{
    // Reads the old tile throughout, so that tile has to stay in the mesh until this returns. The
    // buffer comes from NavAlloc and belongs to the caller.
    const NavTileHeader& old = *tile.header;
    const int n = int(mesh.polys.size());
    if (n > NavMeshCarving::kMaxPolygons)
    {
        ErrorString(FormatString("NavMesh carving failed. Too many polygons created (%i where maximum is %i)", n, NavMeshCarving::kMaxPolygons));
        return nullptr;
    }
    // Off-mesh connections are carried over whole. Each needs one polygon and two vertices of its
    // own after the ground ones, and room for four links.
    const int offMesh = old.offMeshConCount;
    const int meshVerts = int(mesh.verts.size());
    if (meshVerts + 2 * offMesh > NavMeshCarving::kMaxVertices)
    {
        ErrorString(FormatString("NavMesh carving failed. Too many vertices created (%i where maximum is %i)", meshVerts + 2 * offMesh,
            NavMeshCarving::kMaxVertices));
        return nullptr;
    }
    int edgeLinks = 0;
    for (const CarvingMesh::Poly& p : mesh.polys)
        edgeLinks += p.count;
    // The old tile's spare links (for neighbours' connections that land
    // here) are kept as well.
    int oldUsed = 4 * offMesh;
    for (int i = 0; i < old.polyCount; ++i)
        if (tile.polys[i].getType() == kNavPolyTypeGround)
            oldUsed += tile.polys[i].vertCount;
    // With 60 old links, 40 ground edges and one connection, 60 - 44 = 16 are spare. If carving
    // raises the edges to 52, the new tile gets 52 + 4 + 16 = 72.
    const int spare = std::max(0, old.maxLinkCount - oldUsed);
    const int linkCount = edgeLinks + 4 * offMesh + spare;

    const bool copyAllDetail = (old.meshFlags & kNavTileNoDetail) != 0;
    const bool hasDetail = old.detailMeshCount > 0;
    int detailVerts = 0, detailTris = 0;
    if (hasDetail)
        for (int i = 0; i < n; ++i)
        {
            const NavPolyDetail& src = tile.detailMeshes[mesh.sources[size_t(i)]];
            if (copyAllDetail || mesh.polys[size_t(i)].carved == 0)
            {
                detailVerts += src.vertCount;
                detailTris += src.triCount;
            }
            else
                detailTris += mesh.polys[size_t(i)].count - 2;
        }
    const int detailMeshes = hasDetail ? n : 0;

    // Must list the same blocks as the Section calls below: 12 bytes are one vertex of three
    // floats, 8 bytes one detail triangle of four 16-bit values.
    const size_t size = sizeof(NavTileHeader) + size_t(meshVerts + 2 * offMesh) * 12 + size_t(n + offMesh) * sizeof(NavPoly) +
        size_t(linkCount) * sizeof(NavLink) + size_t(detailMeshes) * sizeof(NavPolyDetail) + size_t(detailVerts) * 12 +
        size_t(detailTris) * 8 + size_t(offMesh) * sizeof(NavOffMeshConnection);
    auto* data = static_cast<unsigned char*>(NavAlloc(size));
    if (data == nullptr)
        return nullptr;
    std::memset(data, 0, size);
    unsigned char* at = data;
    auto* header = Section<NavTileHeader>(at, 1);
    float* verts = Section<float>(at, size_t(meshVerts + 2 * offMesh) * 3);
    NavPoly* polys = Section<NavPoly>(at, size_t(n + offMesh));
    // Only reserves the space, which stays zeroed; skipping the call would shift every later
    // block.
    Section<NavLink>(at, size_t(linkCount));
    NavPolyDetail* details = Section<NavPolyDetail>(at, size_t(detailMeshes));
    float* dverts = Section<float>(at, size_t(detailVerts) * 3);
    uint16_t* dtris = Section<uint16_t>(at, size_t(detailTris) * 4);
    auto* connections = Section<NavOffMeshConnection>(at, size_t(offMesh));

    *header = old;
    // The header was copied for its bounds and agent sizes; every count that describes the
    // contents has to be replaced.
    header->polyCount = n + offMesh;
    header->vertCount = meshVerts + 2 * offMesh;
    header->maxLinkCount = linkCount;
    header->detailMeshCount = detailMeshes;
    header->detailVertCount = detailVerts;
    header->detailTriCount = detailTris;
    // The old bounding box tree refers to the old polygons and no block is laid out for one, so
    // its count must be zero.
    header->bvNodeCount = 0;
    header->offMeshBase = n;

    for (int i = 0; i < meshVerts; ++i)
    {
        const Vector3f v = mesh.verts[size_t(i)] + centre;
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
    }
    for (int i = 0; i < n; ++i)
    {
        const CarvingMesh::Poly& p = mesh.polys[size_t(i)];
        const NavPoly& src = tile.polys[mesh.sources[size_t(i)]];
        NavPoly& out = polys[i];
        out.vertCount = p.count;
        for (int k = 0; k < p.count; ++k)
        {
            out.verts[k] = p.verts[k];
            // A neighbour inside the tile takes precedence; only open edges are tested against the
            // border.
            if (p.neighbours[k] != 0)
                out.neis[k] = p.neighbours[k];
            else
            {
                const Vector3f a = mesh.verts[p.verts[k]] + centre;
                const Vector3f b = mesh.verts[p.verts[(k + 1) % p.count]] + centre;
                out.neis[k] = BorderCode(a, b, old);
            }
        }
        out.setArea(src.getArea());
        out.setType(kNavPolyTypeGround);
        // Areas beyond the 32 the flag word holds keep the baked flags.
        out.flags = src.getArea() < 32 ? (1u << src.getArea()) : src.flags;
    }

    if (hasDetail)
    {
        int vertAt = 0, triAt = 0;
        for (int i = 0; i < n; ++i)
        {
            const CarvingMesh::Poly& p = mesh.polys[size_t(i)];
            const int sourceIndex = mesh.sources[size_t(i)];
            const NavPolyDetail& src = tile.detailMeshes[sourceIndex];
            NavPolyDetail& out = details[i];
            out.vertBase = uint32_t(vertAt);
            out.triBase = uint32_t(triAt);
            if (copyAllDetail || p.carved == 0)
            {
                out.vertCount = src.vertCount;
                out.triCount = src.triCount;
                std::memcpy(dverts + vertAt * 3, tile.detailVerts + size_t(src.vertBase) * 3, size_t(src.vertCount) * 12);
                // Detail indices below the corner count mean polygon corners, higher ones extra
                // detail vertices, so the latter move with the corner count. A three-cornered
                // piece of a quad has shift -1, and index 4 becomes 3.
                const int shift = int(p.count) - int(tile.polys[sourceIndex].vertCount);
                for (int t = 0; t < src.triCount; ++t)
                {
                    const uint16_t* tri = tile.detailTris + (size_t(src.triBase) + size_t(t)) * 4;
                    uint16_t* o = dtris + (size_t(triAt) + size_t(t)) * 4;
                    for (int k = 0; k < 3; ++k)
                        o[k] = tri[k] >= tile.polys[sourceIndex].vertCount ? uint16_t(int(tri[k]) + shift) : tri[k];
                    o[3] = tri[3];
                }
                vertAt += src.vertCount;
                triAt += src.triCount;
            }
            else
            {
                const int count = p.count - 2;
                out.vertCount = 0;
                out.triCount = uint16_t(count);
                for (int j = 0; j < count; ++j)
                {
                    // Fan from corner 0: five corners give 0-1-2, 0-2-3 and 0-3-4.
                    uint16_t* o = dtris + (size_t(triAt) + size_t(j)) * 4;
                    o[0] = 0;
                    o[1] = uint16_t(j + 1);
                    o[2] = uint16_t(j + 2);
                    // Two bits per triangle edge mark those on the polygon's outline. The middle
                    // edge always is, the first only in the first triangle, the last only in the
                    // last: five corners give 5, 4 and 20.
                    o[3] = uint16_t(4 | (j == 0 ? 1 : 0) | (j == count - 1 ? 16 : 0));
                }
                triAt += count;
            }
        }
    }

    for (int k = 0; k < offMesh; ++k)
    {
        const NavOffMeshConnection& con = tile.offMeshConnections[k];
        const NavPoly& srcPoly = tile.polys[con.poly];
        NavPoly& outPoly = polys[n + k];
        outPoly = srcPoly;
        // The copied value would point into the old tile's links.
        outPoly.firstLink = 0;
        const int v = meshVerts + 2 * k;
        for (int e = 0; e < 2; ++e)
        {
            // End points are copied from the old tile directly, so they keep their exact position
            // instead of being snapped to the grid.
            std::memcpy(verts + (v + e) * 3, tile.verts + size_t(srcPoly.verts[e]) * 3, 12);
            outPoly.verts[e] = uint16_t(v + e);
        }
        connections[k] = con;
        connections[k].poly = uint16_t(n + k);
    }
    dataSize = int(size);
    return data;
}
} // namespace

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    NavMeshCarveRecord record;
    // A zero matrix has axes of zero length, so BuildHull refuses the record until a snapshot
    // fills it.
    std::memset(record.matrix.m_Data, 0, sizeof(record.matrix.m_Data));
    record.obstacle = &obstacle;
    handle = int(m_Records.size());
    m_Records.push_back(record);
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    if (handle < 0 || handle >= int(m_Records.size()))
    {
        handle = -1;
        return;
    }
    // The hole this obstacle left is closed by the next Update, which restores the tiles under
    // these bounds.
    m_DirtyBounds.push_back(m_Records[size_t(handle)].bounds);
    m_Records[size_t(handle)] = m_Records.back();
    m_Records.pop_back();
    // The last record fills the gap, so its obstacle must learn the new index: removing 0 of three
    // moves record 2 to slot 0. When the last record itself was removed, handle equals the new
    // size and nothing moved.
    if (handle < int(m_Records.size()) && m_Records[size_t(handle)].obstacle != nullptr)
        m_Records[size_t(handle)].obstacle->CarveHandle() = handle;
    handle = -1;
}

bool NavMeshCarving::Update()
{
    NavMeshSettings* settings = GetNavMeshSettingsIfExists();
    NavMesh* asset = settings != nullptr ? settings->GetNavMeshAsset() : nullptr;
    return asset != nullptr && Update(*asset);
}

bool NavMeshCarving::Update(NavMesh& asset)
{
    dtNavMesh* mesh = asset.GetNavMesh();
    // Leaves before any snapshot is taken or dirty bounds are cleared, so pending changes wait for
    // a mesh.
    if (mesh == nullptr)
        return false;
    std::vector<size_t> changed;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        NavMeshCarveRecord& record = m_Records[i];
        if (record.obstacle == nullptr || !record.obstacle->NeedsCarveUpdate())
            continue;
        // The old bounds have to be saved before the snapshot replaces them, or the place the
        // obstacle left would stay carved.
        m_DirtyBounds.push_back(record.bounds);
        record.obstacle->TakeCarveSnapshot(record);
        record.bounds = WorldBounds(record.matrix, record.extents);
        changed.push_back(i);
    }
    if (changed.empty() && m_DirtyBounds.empty())
        return false;

    struct Work
    {
        int tile;
        // Points into m_Records, which must not grow or shrink until the work is done.
        std::vector<const NavMeshCarveRecord*> records;
    };
    std::vector<Work> work;
    for (int t = 0; t < mesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh->getTile(t);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const MinMaxAABB box = TileBox(*tile->header);
        bool touched = false;
        // These are the new positions; the dirty bounds below cover the old ones.
        for (size_t i : changed)
            touched = touched || Overlaps(m_Records[i].bounds, box);
        if (!touched)
            for (const MinMaxAABB& dirty : m_DirtyBounds)
                touched = touched || Overlaps(dirty, box);
        if (!touched)
            continue;
        Work w;
        w.tile = t;
        // Takes unchanged obstacles too: the tile restarts from its baked form, so their holes
        // must be cut again.
        for (const NavMeshCarveRecord& record : m_Records)
            if (Overlaps(record.bounds, box))
                w.records.push_back(&record);
        // The same tile whatever order the obstacles came in.
        std::stable_sort(w.records.begin(), w.records.end(), [](const NavMeshCarveRecord* a, const NavMeshCarveRecord* b) {
            const Vector3f ta = a->matrix.GetPosition(), tb = b->matrix.GetPosition();
            if (ta.x != tb.x)
                return ta.x < tb.x;
            if (ta.z != tb.z)
                return ta.z < tb.z;
            if (ta.y != tb.y)
                return ta.y < tb.y;
            // Same position: the larger box goes first. Records equal in all of this keep their
            // list order.
            return SqrMagnitude(a->extents) > SqrMagnitude(b->extents);
        });
        work.push_back(std::move(w));
    }

    int counted = 0;
    const std::vector<uint8_t>& bytes = asset.GetMeshData();
    for (const Work& w : work)
    {
        // Restoring first undoes earlier cuts. It is also the final result when no box reaches the
        // tile or none cuts it.
        NavMeshReloadTile(*mesh, bytes, w.tile);
        ++counted;
        if (!w.records.empty() && !NavMeshCarveTile(*mesh, w.tile, w.records))
        {
            // A carved tile the mesh refused leaves the baked one, not a hole.
            const dtMeshTile* tile = mesh->getTile(w.tile);
            if (tile == nullptr || tile->header == nullptr)
                NavMeshReloadTile(*mesh, bytes, w.tile);
        }
    }
    m_DirtyBounds.clear();
    return counted > 0;
}

bool NavMeshReloadTile(dtNavMesh& mesh, const std::vector<unsigned char>& bytes, int tileIndex)
{
    return NavStatusSucceeded(mesh.reloadTileFromSet(bytes.data(), int(bytes.size()), tileIndex));
}

// Returns false both when there is nothing to cut and on failure. The old tile stays in place in
// every such case except a failed addTile, which leaves its slot empty.
bool NavMeshCarveTile(dtNavMesh& navMesh, int tileIndex, const std::vector<const NavMeshCarveRecord*>& records)
{
    dtMeshTile* tile = navMesh.getTile(tileIndex);
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const NavTileHeader& header = *tile->header;
    const Vector3f bmin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f bmax(header.bmax[0], header.bmax[1], header.bmax[2]);
    // Working relative to the centre keeps coordinates small, which preserves float precision far
    // from the world origin.
    const Vector3f centre = (bmin + bmax) * 0.5f;
    const float r = header.walkableRadius;
    const float h = header.walkableHeight;

    std::vector<Hull> hulls;
    Hull hull;
    for (const NavMeshCarveRecord* record : records)
        if (BuildHull(*record, centre, r, h, hull))
            hulls.push_back(hull);
    if (hulls.empty())
        return false;

    const float w = bmax.x - bmin.x;
    if (!(w > 0.0f) || !std::isfinite(w))
        return false;
    // Tiles wider than the grid's 16384 steps still get a whole step.
    CarvingMesh mesh;
    // A whole number of steps fits in one unit: a width of 50 gives trunc(327.68) = 327 and a step
    // of 1/327.
    mesh.step = 1.0f / std::max(1.0f, std::trunc(16384.0f / w));

    float winding = 0.0f;
    for (int i = 0; i < header.vertCount; ++i)
    {
        const float* v = tile->verts + size_t(i) * 3;
        // Appended without welding, so vertex i keeps its index and the polygons' indices can be
        // copied unchanged.
        mesh.Append(Vector3f(v[0], v[1], v[2]) - centre);
    }
    if (mesh.overflow)
        return false;
    for (int i = 0; i < header.polyCount; ++i)
    {
        const NavPoly& p = tile->polys[i];
        // Off-mesh connections are not cut; BuildTileData copies them from the old tile.
        if (p.getType() != kNavPolyTypeGround)
            continue;
        CarvingMesh::Poly out;
        out.count = p.vertCount;
        for (int k = 0; k < p.vertCount; ++k)
            out.verts[k] = p.verts[k];
        mesh.polys.push_back(out);
        mesh.sources.push_back(i);
        // The first polygon with any area sets the direction for the whole tile.
        if (winding == 0.0f)
        {
            std::vector<Vector3f> corners;
            for (int k = 0; k < p.vertCount; ++k)
                corners.push_back(mesh.verts[p.verts[k]]);
            // The corner test in Corner() is positive for this winding.
            const float area = PolygonArea2(corners);
            winding = area > 0.0f ? 1.0f : (area < 0.0f ? -1.0f : 0.0f);
        }
    }
    if (winding == 0.0f)
        winding = 1.0f;

    const bool changed = SubtractHulls(mesh, hulls, winding);
    if (mesh.overflow)
    {
        ErrorString(FormatString("NavMesh carving failed. Too many vertices created (%i where maximum is %i)", mesh.requested, NavMeshCarving::kMaxVertices));
        return false;
    }
    // No hull took anything away, so the present tile, with its bounding box tree, is kept.
    if (!changed)
        return false;

    // Only the vertices polygons use, in the order of first use.
    std::vector<int> remap(mesh.verts.size(), -1);
    std::vector<Vector3f> used;
    for (CarvingMesh::Poly& p : mesh.polys)
        for (int k = 0; k < p.count; ++k)
        {
            int& to = remap[p.verts[k]];
            if (to < 0)
            {
                to = int(used.size());
                used.push_back(mesh.verts[p.verts[k]]);
            }
            p.verts[k] = uint16_t(to);
        }
    mesh.verts.swap(used);

    // Shared edges: the same two vertices in opposite order.
    std::unordered_map<uint32_t, std::pair<int, int>> edges;
    for (int i = 0; i < int(mesh.polys.size()); ++i)
    {
        const CarvingMesh::Poly& p = mesh.polys[size_t(i)];
        for (int k = 0; k < p.count; ++k)
            edges.emplace((uint32_t(p.verts[k]) << 16) | p.verts[(k + 1) % p.count], std::make_pair(i, k));
    }
    for (int i = 0; i < int(mesh.polys.size()); ++i)
    {
        CarvingMesh::Poly& p = mesh.polys[size_t(i)];
        for (int k = 0; k < p.count; ++k)
        {
            // Looks up the edge in reverse. Vertices must already be renumbered, as both keys use
            // the final indices.
            const auto it = edges.find((uint32_t(p.verts[(k + 1) % p.count]) << 16) | p.verts[k]);
            p.neighbours[k] = it != edges.end() && it->second.first != i ? uint16_t(it->second.first + 1) : 0;
        }
    }

    int dataSize = 0;
    // Built before the old tile is removed, because it reads that tile and because a failure here
    // then costs nothing.
    unsigned char* data = BuildTileData(mesh, *tile, centre, dataSize);
    if (data == nullptr)
        return false;
    // Taken before removal and handed to addTile, so the new tile asks for the same reference and
    // slot.
    const unsigned int ref = navMesh.getTileRef(tile);
    navMesh.removeTile(ref, nullptr, nullptr);
    if (NavStatusFailed(navMesh.addTile(data, dataSize, kNavTileFreeData, ref, nullptr)))
    {
        // The flag passes the buffer to the mesh only on success; after a failure it is still ours
        // to free.
        NavFree(data);
        return false;
    }
    return true;
}
