// Local queries along the surface: moving a point, ray casts. They use the
// tiny node pool only, so queries without a main pool can run them.
#include <cfloat>
#include <cmath>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"

namespace
{
// Both breadth-first searches here hold at most this many polygons. A node is marked closed before
// it is queued, so none enters twice, and one that finds the queue full is never expanded.
constexpr int kSurfaceQueue = 48;
// moveAlongSurface stops collecting links for a tile border edge at this count, so its neis array
// cannot overflow.
constexpr int kMaxEdgeNeighbours = 8;

// Copies the polygon's corners out of the tile's shared vertex array as consecutive xyz triples
// and returns their number. The caller's buffer must hold three floats per corner, hence the
// kNavMaxVertsPerPoly * 3 arrays at the calls.
int SurfacePolyVerts(const dtMeshTile* tile, const NavPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
        NavCopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return poly->vertCount;
}

// A walk over polygons ends after as many steps as there are polygon
// references: tiles whose neighbours contradict their geometry could
// otherwise send a ray round in a circle.
int64_t WalkLimit(const dtNavMesh& mesh) { return (int64_t(1) << (mesh.getTileBits() + mesh.getPolyBits())) + 1; }

// Turns the edge by a quarter in the xz plane and scales it to length one; heights play no part.
// An edge from (1,0,1) to (1,0,0) has dx 0 and dz -1, which gives (-1,0,0).
void EdgeNormal(const float* va, const float* vb, float* normal)
{
    const float dx = vb[0] - va[0];
    const float dz = vb[2] - va[2];
    normal[0] = dz;
    normal[1] = 0.0f;
    normal[2] = -dx;
    const float length = std::sqrt(normal[0] * normal[0] + normal[2] * normal[2]);
    // An edge whose ends share x and z has no direction; its normal stays zero instead of being
    // divided by zero.
    if (length > 0.0f)
    {
        normal[0] /= length;
        normal[2] /= length;
    }
}
} // namespace

// Floods outward from startRef, polygon by polygon, inside a circle around the move. If a polygon
// reached contains endPos, the result is endPos itself, with its own height; otherwise it is the
// closest point on an edge of the polygons reached. The parent links in the tiny node pool then
// give the visited chain. Each call clears that pool, so nodes from an earlier query must not be
// kept across it.
NavStatus dtNavMeshQuery::moveAlongSurface(unsigned int startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
    float* resultPos, unsigned int* visited, int* visitedCount, int maxVisited) const
{
    // Cleared before the arguments are checked, so a failed call reports no visited polygons.
    if (visitedCount != nullptr)
        *visitedCount = 0;
    const dtMeshTile* startTile;
    const NavPoly* startPoly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(startRef, &startTile, &startPoly)) || startPos == nullptr || endPos == nullptr ||
        resultPos == nullptr || !NavIsFinite(startPos) || !NavIsFinite(endPos))
        return kNavFailure | kNavInvalidParam;
    // A start polygon that the filter excludes fails without kNavInvalidParam, which tells it
    // apart from bad arguments.
    if ((startPoly->flags & filter.includeFlags) == 0)
        return kNavFailure;

    NavStatus status = kNavSuccess;
    m_tinyNodePool->clear();
    NavNode* queue[kSurfaceQueue];
    int head = 0, tail = 0;
    NavNode* start = m_tinyNodePool->getNode(startRef);
    // Parent indices are stored plus one, so 0 means no parent, and the walk back for the visited
    // list ends here.
    start->setParentIndexPlusOne(0);
    start->cost = 0.0f;
    start->total = 0.0f;
    start->flags = NavNode::kClosed;
    queue[tail++] = start;

    float bestPos[3];
    NavCopy(bestPos, startPos);
    // Starting at the largest float makes the first edge tested replace startPos as the best
    // result.
    float bestDist = FLT_MAX;
    NavNode* bestNode = start;
    float searchPos[3];
    NavLerp(searchPos, startPos, endPos, 0.5f);
    // The circle sits on the midpoint of the move and reaches both ends: for a move of length 10
    // the radius is 5.001. The small extra keeps it above zero when start and end coincide.
    const float searchRad = NavDist(startPos, endPos) / 2.0f + 0.001f;
    const float searchRadSqr = searchRad * searchRad;

    while (head < tail)
    {
        NavNode* cur = queue[head++];
        const dtMeshTile* tile;
        const NavPoly* poly;
        if (NavStatusFailed(m_nav->getTileAndPolyByRef(cur->id, &tile, &poly)))
            continue;
        float verts[kNavMaxVertsPerPoly * 3];
        const int nv = SurfacePolyVerts(tile, poly, verts);
        // This break ends the whole search, not just this polygon. No edge point can beat standing
        // on the target itself.
        if (pointInConvexPolygon(endPos, verts, nv))
        {
            bestNode = cur;
            NavCopy(bestPos, endPos);
            break;
        }
        const unsigned int base = m_nav->getPolyRefBase(tile);
        // j trails i by one, so edge j runs from vertex j to vertex i. With four vertices the
        // edges come in the order 3, 0, 1, 2.
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            unsigned int neis[kMaxEdgeNeighbours];
            int nneis = 0;
            // An edge's neis value has three forms: with the kNavExternalLink bit the neighbours
            // are found through the link list, zero means there is none, and any other value is a
            // polygon index in the same tile plus one.
            if (poly->neis[j] & kNavExternalLink)
            {
                for (unsigned int k = poly->firstLink; k != kNavNullLink && nneis < kMaxEdgeNeighbours; k = tile->links[k].next)
                {
                    const NavLink& link = tile->links[k];
                    if (link.edge != j || link.ref == 0)
                        continue;
                    const dtMeshTile* neiTile;
                    const NavPoly* neiPoly;
                    if (!NavStatusFailed(m_nav->getTileAndPolyByRef(link.ref, &neiTile, &neiPoly)) && (neiPoly->flags & filter.includeFlags) != 0)
                        neis[nneis++] = link.ref;
                }
            }
            else if (poly->neis[j] != 0)
            {
                // The stored index is one too high, so that zero can mean no neighbour. A value of
                // 5 names polygon 4 of this tile.
                const unsigned int ref = base | unsigned(poly->neis[j] - 1);
                const dtMeshTile* neiTile;
                const NavPoly* neiPoly;
                if (!NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &neiTile, &neiPoly)) && (neiPoly->flags & filter.includeFlags) != 0)
                    neis[nneis++] = ref;
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float tseg;
            // Open edges are measured as well as walls. tseg is the position along the edge from
            // vj to vi, which the interpolation below turns into a point.
            const float distSqr = distancePtSegSqr2D(endPos, vj, vi, tseg);
            // The strict comparison keeps the first edge found when two are equally far, such as
            // two that meet in the nearest corner.
            if (distSqr < bestDist)
            {
                NavLerp(bestPos, vj, vi, tseg);
                bestDist = distSqr;
                bestNode = cur;
            }
            for (int k = 0; k < nneis; ++k)
            {
                NavNode* neighbour = m_tinyNodePool->getNode(neis[k]);
                if (neighbour == nullptr || neighbour->isClosed())
                    continue;
                float tnear;
                // A neighbour rejected here is not closed, because another of its edges may still
                // lie within the circle and admit it later.
                if (distancePtSegSqr2D(searchPos, vj, vi, tnear) > searchRadSqr)
                    continue;
                neighbour->setParentIndexPlusOne(m_tinyNodePool->getNodeIdx(cur));
                // Closing on discovery, not on expansion, fixes the parent to the first polygon
                // that reached it and keeps the parent chain free of loops.
                neighbour->flags |= NavNode::kClosed;
                if (tail < kSurfaceQueue)
                    queue[tail++] = neighbour;
            }
        }
    }
    NavCopy(resultPos, bestPos);

    // The list is written only when both the array and its counter are given; the position is
    // returned either way.
    if (visited != nullptr && visitedCount != nullptr)
    {
        int length = 0;
        // The parent chain runs from the end to the start, so it is measured first. The bound on
        // the node count ends the walk even if the chain were circular.
        for (const NavNode* node = bestNode; node != nullptr && length <= m_tinyNodePool->getNodeCount();
             node = m_tinyNodePool->getNodeAtIdx(node->parentIndexPlusOne()))
            ++length;
        int k = length - 1;
        // Filling from the back puts the start polygon at index 0. With a chain of 5 and room for
        // 3, entries 4 and 3 are skipped and 2 to 0 are written, so the part nearest the start
        // survives and the status gets kNavBufferTooSmall.
        for (const NavNode* node = bestNode; node != nullptr && k >= 0; node = m_tinyNodePool->getNodeAtIdx(node->parentIndexPlusOne()), --k)
            if (k < maxVisited)
                visited[k] = node->id;
        *visitedCount = length < maxVisited ? length : (maxVisited > 0 ? maxVisited : 0);
        if (length > maxVisited)
            status |= kNavBufferTooSmall;
    }
    return status;
}

// Follows the segment from polygon to polygon through the edge it leaves each one by. *t becomes
// FLT_MAX when the end is reached, otherwise the fraction of the segment covered before the wall.
// hitPos is not written when the end is reached. The filter is applied to the polygons entered,
// not to startRef.
NavStatus dtNavMeshQuery::raycast(unsigned int startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter, float* t,
    float* hitPos, float* hitNormal, unsigned int* path, int* pathCount, int maxPath) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(startRef, &tile, &poly)) || startPos == nullptr || endPos == nullptr || t == nullptr ||
        !NavIsFinite(startPos) || !NavIsFinite(endPos))
        return kNavFailure | kNavInvalidParam;
    *t = 0.0f;
    // Stays zero unless a wall edge is found, so callers get a defined value on every successful
    // return.
    if (hitNormal != nullptr)
        hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    if (pathCount != nullptr)
        *pathCount = 0;

    NavStatus status = kNavSuccess;
    int n = 0;
    unsigned int curRef = startRef;
    // The edge the ray last left a polygon through: a polygon beyond it that
    // the ray misses makes that edge the wall that was hit.
    float exitA[3] = {}, exitB[3] = {};
    bool exited = false;
    // Fills the optional hit outputs for a wall edge. It reads *t for the position, so *t must be
    // up to date before the call.
    auto hitEdge = [&](const float* va, const float* vb) {
        if (hitNormal != nullptr)
            EdgeNormal(va, vb, hitNormal);
        if (hitPos != nullptr)
        {
            NavLerp(hitPos, startPos, endPos, *t);
            const float ex = vb[0] - va[0], ez = vb[2] - va[2];
            const float lengthSqr = ex * ex + ez * ez;
            // The hit height comes from the edge, not from the ray. The hit point is projected on
            // the edge in xz: halfway along an edge rising from 0 to 2 the height is 1. An edge
            // with no xz length uses the height of va.
            const float along = lengthSqr > 0.0f ? ((hitPos[0] - va[0]) * ex + (hitPos[2] - va[2]) * ez) / lengthSqr : 0.0f;
            hitPos[1] = va[1] + (vb[1] - va[1]) * along;
        }
    };
    const int64_t limit = WalkLimit(*m_nav);
    for (int64_t step = 0; curRef != 0 && step < limit; ++step)
    {
        if (NavStatusFailed(m_nav->getTileAndPolyByRef(curRef, &tile, &poly)))
            break;
        float verts[kNavMaxVertsPerPoly * 3];
        const int nv = SurfacePolyVerts(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        if (!intersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax))
        {
            // The ray misses this polygon: it stops where it left the last.
            if (exited)
                hitEdge(exitA, exitB);
            else if (hitPos != nullptr)
                NavLerp(hitPos, startPos, endPos, *t);
            break;
        }
        // *t only grows, so a polygon that the ray merely touches further back cannot shorten the
        // distance already covered.
        if (tmax > *t)
            *t = tmax;
        // A full path array does not stop the cast; t and the hit are still worked out, and only
        // the status tells that the list is cut short.
        if (path != nullptr && n < maxPath)
            path[n++] = curRef;
        else if (path != nullptr)
            status |= kNavBufferTooSmall;
        // No exit edge means that the segment ends within this polygon, so nothing was hit.
        if (segMax == -1)
        {
            *t = FLT_MAX;
            if (pathCount != nullptr)
                *pathCount = n;
            return status;
        }

        const float* va = &verts[segMax * 3];
        // Here edge segMax runs from its own vertex to the next, and the remainder wraps the last
        // one: with four vertices, edge 3 joins vertices 3 and 0.
        const float* vb = &verts[((segMax + 1) % nv) * 3];
        unsigned int nextRef = 0;
        for (unsigned int k = poly->firstLink; k != kNavNullLink && nextRef == 0; k = tile->links[k].next)
        {
            const NavLink& link = tile->links[k];
            if (link.edge != segMax)
                continue;
            const dtMeshTile* nextTile;
            const NavPoly* nextPoly;
            if (NavStatusFailed(m_nav->getTileAndPolyByRef(link.ref, &nextTile, &nextPoly)))
                continue;
            // Off-mesh connections are not surface that a ray can cross, and polygons closed to
            // the filter act as walls.
            if (nextPoly->getType() == kNavPolyTypeOffMeshConnection || (nextPoly->flags & filter.includeFlags) == 0)
                continue;
            // Such a link spans the whole edge, so the place where the ray crosses does not
            // matter.
            if (link.side == kNavInsideTile || (link.bmin == 0 && link.bmax == 255))
            {
                nextRef = link.ref;
                break;
            }
            // The remaining links cover only part of a tile border. Sides 0 and 4 are compared
            // along z, sides 2 and 6 along x; a link on any other side is passed over.
            const int axis = (link.side == 0 || link.side == 4) ? 2 : ((link.side == 2 || link.side == 6) ? 0 : -1);
            if (axis < 0)
                continue;
            // bmin and bmax count in 255ths of the edge. On an edge from z 0 to z 10, a link from
            // 51 to 102 is open between z 2 and z 4.
            const float s = 1.0f / 255.0f;
            float lmin = va[axis] + (vb[axis] - va[axis]) * (float(link.bmin) * s);
            float lmax = va[axis] + (vb[axis] - va[axis]) * (float(link.bmax) * s);
            // The edge may run towards smaller coordinates, which would turn the range round and
            // make the test below fail for every point.
            if (lmin > lmax)
            {
                const float swap = lmin;
                lmin = lmax;
                lmax = swap;
            }
            // The coordinate at which the ray leaves this polygon. In the example above, z 3 takes
            // the link, while z 5 goes on to the next one.
            const float at = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (at >= lmin && at <= lmax)
                nextRef = link.ref;
        }
        // No open neighbour lies at the crossing, so the edge itself is the wall.
        if (nextRef == 0)
        {
            hitEdge(va, vb);
            break;
        }
        // The corners are copied because va and vb point into verts, which lasts only for this
        // pass of the loop.
        NavCopy(exitA, va);
        NavCopy(exitB, vb);
        exited = true;
        curRef = nextRef;
    }
    if (pathCount != nullptr)
        *pathCount = n;
    return status;
}

// Walks like raycast but adds up travel cost and reports what stopped it. *t is 1 on arrival, not
// FLT_MAX. *stopFlags holds the flags of the polygon where the ray ended or of the closed one it
// ran into, and 0 at a wall. A closed start polygon gives t 0 and a cost of FLT_MAX, still with a
// success status.
NavStatus dtNavMeshQuery::raycastWithCost(unsigned int startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
    float* t, float* hitNormal, uint32_t* stopFlags, float* cost, float* hitHeight) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(startRef, &tile, &poly)) || startPos == nullptr || endPos == nullptr || t == nullptr ||
        stopFlags == nullptr || !NavIsFinite(startPos) || !NavIsFinite(endPos))
        return kNavFailure | kNavInvalidParam;
    *t = 0.0f;
    *stopFlags = 0;
    float total = 0.0f;
    if (hitNormal != nullptr)
        hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;

    const float dir[3] = {endPos[0] - startPos[0], endPos[1] - startPos[1], endPos[2] - startPos[2]};
    const float length = NavDist(startPos, endPos);
    unsigned int curRef = startRef;
    unsigned int lastRef = startRef;
    // Fraction of the ray at which it entered the current polygon; the cost of each polygon covers
    // the stretch from here to its exit.
    float tEntry = 0.0f;
    const int64_t limit = WalkLimit(*m_nav);
    for (int64_t step = 0; step < limit; ++step)
    {
        if (NavStatusFailed(m_nav->getTileAndPolyByRef(curRef, &tile, &poly)))
            break;
        // Kept for the height lookup at the end, which needs the polygon the walk stopped in, even
        // when that one is closed.
        lastRef = curRef;
        // The test comes after entering, so the stop lies on the border that was just crossed.
        if ((poly->flags & filter.includeFlags) == 0)
        {
            *stopFlags = poly->flags;
            *t = tEntry;
            total = FLT_MAX;
            break;
        }
        float verts[kNavMaxVertsPerPoly * 3];
        const int nv = SurfacePolyVerts(tile, poly, verts);
        float side[kNavMaxVertsPerPoly];
        // The cross product in xz tells on which side of the ray each corner lies. For a ray along
        // +x, it is positive for corners with greater z than the start and negative for those with
        // smaller z.
        for (int k = 0; k < nv; ++k)
            side[k] = dir[0] * (verts[k * 3 + 2] - startPos[2]) - dir[2] * (verts[k * 3] - startPos[0]);
        float bestT = 1.0f;
        int bestEdge = -1;
        unsigned int nextRef = 0;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            // With the winding used here the ray leaves through edges going from the positive side
            // to the negative one. One end must be clearly off the line, so an edge lying along
            // the ray does not count as an exit.
            const bool outward = (side[j] > 0.0001f && side[i] <= 0.0f) || (side[j] >= 0.0f && side[i] < -0.0001f);
            if (!outward)
                continue;
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            const float ex = vi[0] - vj[0], ez = vi[2] - vj[2];
            const float denom = dir[0] * ez - dir[2] * ex;
            // Parallel to the ray, so there is no crossing to compute.
            if (denom == 0.0f)
                continue;
            // Fraction of the ray at which it meets the edge's line. A ray from (0, 0.5) in xz
            // with direction (2, 0) meets the edge from (1, 1) to (1, 0) at -1 / -2 = 0.5.
            const float tc = ((vj[0] - startPos[0]) * ez - (vj[2] - startPos[2]) * ex) / denom;
            // The earliest crossing wins. On a tie, as when the ray passes through a corner, a
            // later edge may replace one that has no neighbour, so the ray does not stop at a
            // corner it can get past.
            if (tc < bestT || (tc == bestT && nextRef == 0))
            {
                bestT = tc;
                bestEdge = j;
                nextRef = 0;
                for (unsigned int k = poly->firstLink; k != kNavNullLink; k = tile->links[k].next)
                    if (tile->links[k].edge == j)
                    {
                        nextRef = tile->links[k].ref;
                        break;
                    }
            }
        }
        // Without a crossing up to 1 the ray ends inside this polygon.
        const float tExit = bestEdge == -1 ? 1.0f : bestT;
        // Length of the stretch times the cost of its area. For a ray of length 10 from 0.2 to 0.5
        // at area cost 2, this adds 6.
        total += length * (tExit - tEntry) * filter.areaCost[poly->getArea()];
        // An exit this close to the end counts as arrival, so a target on a border does not depend
        // on the polygon beyond it.
        if (bestEdge == -1 || tExit > 0.9999f)
        {
            *t = 1.0f;
            *stopFlags = poly->flags;
            break;
        }
        if (nextRef == 0)
        {
            *t = tExit > 0.0f ? tExit : 0.0f;
            *stopFlags = 0;
            if (hitNormal != nullptr)
                EdgeNormal(&verts[bestEdge * 3], &verts[((bestEdge + 1) % nv) * 3], hitNormal);
            break;
        }
        tEntry = tExit;
        curRef = nextRef;
    }
    if (cost != nullptr)
        *cost = total;
    // The height is looked up at the stopping point. If the last polygon gives none there, the
    // start height is returned instead.
    if (hitHeight != nullptr)
    {
        float at[3];
        NavLerp(at, startPos, endPos, *t);
        float h;
        *hitHeight = NavStatusFailed(getPolyHeight(lastRef, at, &h)) ? startPos[1] : h;
    }
    return kNavSuccess;
}

// Collects the polygons around centerPos breadth first, startRef at index 0. A neighbour joins if
// the filter accepts it, the portal to it touches the circle, and it does not overlap polygons
// already listed. resultParents, if given, holds the reference each one was reached from, 0 for
// the start. It clears the same tiny node pool as moveAlongSurface.
NavStatus dtNavMeshQuery::findLocalNeighbourhood(unsigned int startRef, const float* centerPos, float radius, const dtQueryFilter& filter,
    unsigned int* resultRefs, unsigned int* resultParents, int* resultCount, int maxResult) const
{
    if (resultCount != nullptr)
        *resultCount = 0;
    const dtMeshTile* startTile;
    const NavPoly* startPoly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(startRef, &startTile, &startPoly)) || centerPos == nullptr || resultRefs == nullptr ||
        resultCount == nullptr || !NavIsFinite(centerPos) || !std::isfinite(radius))
        return kNavFailure | kNavInvalidParam;

    NavStatus status = kNavSuccess;
    m_tinyNodePool->clear();
    NavNode* queue[kSurfaceQueue];
    int head = 0, tail = 0;
    NavNode* start = m_tinyNodePool->getNode(startRef);
    start->setParentIndexPlusOne(0);
    start->flags = NavNode::kClosed;
    queue[tail++] = start;

    int n = 0;
    if (maxResult > 0)
    {
        resultRefs[0] = startRef;
        if (resultParents != nullptr)
            resultParents[0] = 0;
        n = 1;
    }
    else
    {
        // Without room for even the start polygon the search still runs, but the count stays 0.
        status |= kNavBufferTooSmall;
    }
    const float radiusSqr = radius * radius;
    float pa[kNavMaxVertsPerPoly * 3], pb[kNavMaxVertsPerPoly * 3];

    while (head < tail)
    {
        const NavNode* cur = queue[head++];
        const dtMeshTile* tile;
        const NavPoly* poly;
        if (NavStatusFailed(m_nav->getTileAndPolyByRef(cur->id, &tile, &poly)))
            continue;
        for (unsigned int k = poly->firstLink; k != kNavNullLink; k = tile->links[k].next)
        {
            const unsigned int neighbourRef = tile->links[k].ref;
            if (neighbourRef == 0)
                continue;
            NavNode* neighbour = m_tinyNodePool->getNode(neighbourRef);
            if (neighbour == nullptr || neighbour->isClosed())
                continue;
            const dtMeshTile* neiTile;
            const NavPoly* neiPoly;
            if (NavStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neiTile, &neiPoly)))
                continue;
            if (neiPoly->getType() == kNavPolyTypeOffMeshConnection || (neiPoly->flags & filter.includeFlags) == 0)
                continue;
            float va[3], vb[3];
            unsigned char fromType, toType;
            if (NavStatusFailed(getPortalPoints(cur->id, neighbourRef, va, vb, &fromType, &toType)))
                continue;
            float tseg;
            // The distance is taken to the shared portal, not to the neighbour polygon. One that
            // fails stays open for a portal from another polygon.
            if (distancePtSegSqr2D(centerPos, va, vb, tseg) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon rejected there is not tried again from
            // another side.
            neighbour->flags |= NavNode::kClosed;
            neighbour->setParentIndexPlusOne(m_tinyNodePool->getNodeIdx(cur));

            // A polygon that overlaps one found already (and not next to
            // the current one) lies on another level.
            const int npa = SurfacePolyVerts(neiTile, neiPoly, pa);
            bool overlap = false;
            for (int r = 0; r < n && !overlap; ++r)
            {
                const unsigned int pastRef = resultRefs[r];
                bool connected = false;
                // Looks through the links of the current polygon, not those of the neighbour.
                // Polygons linked to the current one are left out of the overlap test.
                for (unsigned int l = poly->firstLink; l != kNavNullLink && !connected; l = tile->links[l].next)
                    connected = tile->links[l].ref == pastRef;
                if (connected)
                    continue;
                const dtMeshTile* pastTile;
                const NavPoly* pastPoly;
                if (NavStatusFailed(m_nav->getTileAndPolyByRef(pastRef, &pastTile, &pastPoly)))
                    continue;
                const int npb = SurfacePolyVerts(pastTile, pastPoly, pb);
                overlap = overlapPolyPoly2D(pa, npa, pb, npb);
            }
            if (overlap)
                continue;
            // Only stored polygons count in later overlap tests. The search goes on when the array
            // is full, and the status reports the loss.
            if (n < maxResult)
            {
                resultRefs[n] = neighbourRef;
                if (resultParents != nullptr)
                    resultParents[n] = cur->id;
                ++n;
            }
            else
            {
                status |= kNavBufferTooSmall;
            }
            if (tail < kSurfaceQueue)
                queue[tail++] = neighbour;
        }
    }
    *resultCount = n;
    return status;
}

namespace
{
// A stretch of a tile border edge in 255ths of its length, with the neighbour behind it; ref 0
// marks the two end markers. The fields are signed 16-bit because the markers use -1 and 256,
// which do not fit in a byte.
struct WallInterval
{
    int16_t tmin;
    int16_t tmax;
    unsigned int ref;
};

constexpr int kMaxIntervals = 16;

// Keeps the list sorted by putting the new stretch before the first one that begins at or after
// its end. That order holds for stretches that do not overlap. A full list leaves the new one out.
void InsertInterval(WallInterval* ints, int& nints, int16_t tmin, int16_t tmax, unsigned int ref)
{
    if (nints + 1 > kMaxIntervals)
        return;
    int idx = 0;
    while (idx < nints && tmax > ints[idx].tmin)
        ++idx;
    // Shifts from the back so that no entry is overwritten before it has been moved.
    for (int i = nints; i > idx; --i)
        ints[i] = ints[i - 1];
    ints[idx] = {tmin, tmax, ref};
    ++nints;
}
} // namespace

// Lists the polygon's edges as segments of six floats, two end points each. Without segmentRefs
// only walls are returned; with it, portals come too, and each segment gets its neighbour's
// reference or 0 for a wall. A tile border edge can yield several segments.
NavStatus dtNavMeshQuery::getPolyWallSegments(unsigned int ref, const dtQueryFilter& filter, float* segments, unsigned int* segmentRefs,
    int* segmentCount, int maxSegments) const
{
    if (segmentCount != nullptr)
        *segmentCount = 0;
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)) || segments == nullptr || segmentCount == nullptr)
        return kNavFailure | kNavInvalidParam;
    NavStatus status = kNavSuccess;
    int n = 0;
    const bool storePortals = segmentRefs != nullptr;
    auto store = [&](const float* a, const float* b, unsigned int segRef) {
        // Segments beyond the capacity are dropped, so the final count is the number stored and
        // not the number found.
        if (n >= maxSegments)
        {
            status |= kNavBufferTooSmall;
            return;
        }
        NavCopy(&segments[n * 6], a);
        NavCopy(&segments[n * 6 + 3], b);
        if (storePortals)
            segmentRefs[n] = segRef;
        ++n;
    };
    const unsigned int base = m_nav->getPolyRefBase(tile);
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if (poly->neis[j] & kNavExternalLink)
        {
            WallInterval ints[kMaxIntervals];
            int nints = 0;
            for (unsigned int k = poly->firstLink; k != kNavNullLink; k = tile->links[k].next)
            {
                const NavLink& link = tile->links[k];
                if (link.edge != j || link.ref == 0)
                    continue;
                const dtMeshTile* neiTile;
                const NavPoly* neiPoly;
                // Only neighbours open to the filter become intervals, so a closed one across a
                // tile border shows up as a wall even when portals are wanted.
                if (!NavStatusFailed(m_nav->getTileAndPolyByRef(link.ref, &neiTile, &neiPoly)) && (neiPoly->flags & filter.includeFlags) != 0)
                    InsertInterval(ints, nints, link.bmin, link.bmax, link.ref);
            }
            // The markers end at 0 and begin at 255, so the gaps before the first link and after
            // the last are found like those in between. With no open links the whole edge is one
            // gap.
            InsertInterval(ints, nints, -1, 0, 0);
            InsertInterval(ints, nints, 255, 256, 0);
            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref != 0)
                {
                    float a[3], b[3];
                    NavLerp(a, vj, vi, float(ints[k].tmin) / 255.0f);
                    NavLerp(b, vj, vi, float(ints[k].tmax) / 255.0f);
                    store(a, b, ints[k].ref);
                }
                // The space between two consecutive intervals is wall. A single link from 51 to
                // 102 leaves walls from 0 to 51 and from 102 to 255; one from 0 to 255 leaves
                // none.
                const int16_t imin = ints[k - 1].tmax;
                const int16_t imax = ints[k].tmin;
                if (imin != imax)
                {
                    float a[3], b[3];
                    NavLerp(a, vj, vi, float(imin) / 255.0f);
                    NavLerp(b, vj, vi, float(imax) / 255.0f);
                    store(a, b, 0);
                }
            }
            continue;
        }
        unsigned int neiRef = 0;
        bool open = false;
        if (poly->neis[j] != 0)
        {
            neiRef = base | unsigned(poly->neis[j] - 1);
            const dtMeshTile* neiTile;
            const NavPoly* neiPoly;
            open = !NavStatusFailed(m_nav->getTileAndPolyByRef(neiRef, &neiTile, &neiPoly)) && (neiPoly->flags & filter.includeFlags) != 0;
        }
        // Callers that want the portals get every internal edge with its
        // neighbour, and judge the neighbour themselves; for the others a
        // closed neighbour is a wall.
        if (!storePortals)
        {
            if (open)
                continue;
            neiRef = 0;
        }
        store(vj, vi, neiRef);
    }
    *segmentCount = n;
    return status;
}
