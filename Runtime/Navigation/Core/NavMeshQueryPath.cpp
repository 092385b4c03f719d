// Path search over polygons and connections, portals between them, and the
// string-pulled path along a corridor.
#include <cfloat>
#include <cmath>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"

namespace
{
constexpr float kHeuristicScale = 0.999f;

bool SamePoint(const float* a, const float* b)
{
    // (1/16384)^2
    return NavDistSqr(a, b) < 3.7252903e-9f;
}

// The portal of a polygon edge that a link crosses: the whole edge, or the
// part of it a link to a neighbouring tile covers.
void EdgePortal(const dtMeshTile* tile, const NavPoly* poly, const NavLink* link, float* left, float* right)
{
    const float* v0 = &tile->verts[poly->verts[link->edge] * 3];
    const float* v1 = &tile->verts[poly->verts[(link->edge + 1) % poly->vertCount] * 3];
    if (link->side != kNavInsideTile && (link->bmin != 0 || link->bmax != 255))
    {
        const float s = 1.0f / 255.0f;
        const float tmin = std::fmax(float(link->bmin) * s, 0.0f);
        const float tmax = std::fmin(float(link->bmax) * s, 1.0f);
        NavLerp(left, v0, v1, tmin);
        NavLerp(right, v0, v1, tmax);
    }
    else
    {
        NavCopy(left, v0);
        NavCopy(right, v1);
    }
}
} // namespace

const dtMeshTile* dtNavMeshQuery::tileOf(unsigned int ref) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (!NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return tile;
    return m_nav->getTileByRef(ref);
}

bool dtNavMeshQuery::isValidRef(unsigned int ref) const
{
    return ref != 0 && (m_nav->isValidPolyRef(ref) || m_nav->getRunTimeConnection(ref) != nullptr);
}

float dtNavMeshQuery::heuristicFrom(unsigned int ref, const dtMeshTile* tile, const NavPoly* poly, const float* endPos) const
{
    if (poly == nullptr || poly->getType() != kNavPolyTypeGround)
        return heuristicFrom(ref, endPos);
    float closest[3];
    closestPointOnGroundPoly(ref, tile, poly, endPos, closest);
    return NavDist(endPos, closest) * kHeuristicScale;
}

float dtNavMeshQuery::heuristicFrom(unsigned int ref, const float* endPos) const
{
    float closest[3];
    if (!NavStatusFailed(closestPointOnPoly(ref, endPos, closest)))
        return NavDist(endPos, closest) * kHeuristicScale;
    if (const NavRunTimeConnection* con = m_nav->getRunTimeConnection(ref))
    {
        const float d0 = NavDist(endPos, con->startPos);
        const float d1 = NavDist(endPos, con->endPos);
        return d0 < d1 ? d0 : d1;
    }
    return 0.0f;
}

void dtNavMeshQuery::resetSearch() { m_query = SlicedSearch(); }

NavStatus dtNavMeshQuery::getPortalPoints(unsigned int from, unsigned int to, float* left, float* right, unsigned char* fromType,
    unsigned char* toType) const
{
    const dtMeshTile* fromTile = nullptr;
    const NavPoly* fromPoly = nullptr;
    const dtMeshTile* toTile = nullptr;
    const NavPoly* toPoly = nullptr;
    const bool fromIsPoly = !NavStatusFailed(m_nav->getTileAndPolyByRef(from, &fromTile, &fromPoly));
    const bool toIsPoly = !NavStatusFailed(m_nav->getTileAndPolyByRef(to, &toTile, &toPoly));
    const NavRunTimeConnection* fromCon = fromIsPoly ? nullptr : m_nav->getRunTimeConnection(from);
    const NavRunTimeConnection* toCon = toIsPoly ? nullptr : m_nav->getRunTimeConnection(to);
    if ((!fromIsPoly && fromCon == nullptr) || (!toIsPoly && toCon == nullptr))
        return kNavFailure | kNavInvalidParam;
    *fromType = fromIsPoly ? fromPoly->getType() : uint8_t(kNavPolyTypeOffMeshConnection);
    *toType = toIsPoly ? toPoly->getType() : uint8_t(kNavPolyTypeOffMeshConnection);

    if (fromIsPoly && toIsPoly)
    {
        const NavLink* link = nullptr;
        for (unsigned int i = fromPoly->firstLink; i != kNavNullLink; i = fromTile->links[i].next)
            if (fromTile->links[i].ref == to)
            {
                link = &fromTile->links[i];
                break;
            }
        if (link == nullptr)
            return kNavFailure | kNavInvalidParam;
        // A link's edge indexes the polygon's points; one past them would
        // read beyond its vertex list.
        if (fromPoly->getType() == kNavPolyTypeOffMeshConnection)
        {
            if (link->edge > 1)
                return kNavFailure | kNavInvalidParam;
            NavCopy(left, &fromTile->verts[fromPoly->verts[link->edge] * 3]);
            NavCopy(right, left);
            return kNavSuccess;
        }
        if (toPoly->getType() == kNavPolyTypeOffMeshConnection)
        {
            for (unsigned int i = toPoly->firstLink; i != kNavNullLink; i = toTile->links[i].next)
                if (toTile->links[i].ref == from && toTile->links[i].edge <= 1)
                {
                    NavCopy(left, &toTile->verts[toPoly->verts[toTile->links[i].edge] * 3]);
                    NavCopy(right, left);
                    return kNavSuccess;
                }
            return kNavFailure | kNavInvalidParam;
        }
        if (link->edge >= fromPoly->vertCount)
            return kNavFailure | kNavInvalidParam;
        EdgePortal(fromTile, fromPoly, link, left, right);
        return kNavSuccess;
    }

    const dtMeshTile* tile = tileOf(from);
    for (const NavRunTimeLink* link = m_nav->firstRunTimeLink(tile, from); link != nullptr; link = m_nav->nextRunTimeLink(tile, link))
    {
        if (link->ref != to)
            continue;
        const NavRunTimeConnection* con = fromCon != nullptr ? fromCon : toCon;
        if (link->edge == 0)
            NavCopy(left, con->startPos);
        else if (link->edge == 1)
            NavCopy(left, con->endPos);
        else
            return kNavFailure;
        NavCopy(right, left);
        return kNavSuccess;
    }
    return kNavFailure;
}

NavStatus dtNavMeshQuery::initSlicedFindPath(unsigned int startRef, unsigned int endRef, const float* startPos, const float* endPos,
    const dtQueryFilter* filter)
{
    resetSearch();
    m_query.status = kNavFailure;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    if (startPos != nullptr)
        NavCopy(m_query.startPos, startPos);
    if (endPos != nullptr)
        NavCopy(m_query.endPos, endPos);
    m_query.filter = filter;
    if (m_nodePool == nullptr || m_openList == nullptr || filter == nullptr || startPos == nullptr || endPos == nullptr)
        return m_query.status = kNavFailure | kNavInvalidParam;
    // Positions that are not numbers find no path.
    if (!isValidRef(startRef) || !isValidRef(endRef) || !NavIsFinite(startPos) || !NavIsFinite(endPos))
        return m_query.status = kNavFailure | kNavInvalidParam;
    if (!passFilter(startRef, *filter))
        return m_query.status = kNavFailure;
    if (startRef == endRef)
        return m_query.status = kNavSuccess;

    m_nodePool->clear();
    m_openList->clear();
    NavNode* start = m_nodePool->getNode(startRef);
    NavCopy(start->pos, startPos);
    start->setParentIndexPlusOne(0);
    start->cost = 0.0f;
    start->total = heuristicFrom(startRef, endPos);
    start->heuristic = start->total;
    start->flags = NavNode::kOpen;
    start->id = startRef;
    m_openList->push(start);
    m_query.lastBestNode = start;
    m_query.lastBestNodeCost = start->total;
    return m_query.status = kNavInProgress;
}

bool dtNavMeshQuery::groundPortalOfLink(const BestLink& from, const NavPoly* toPoly, float* left, float* right) const
{
    // The same portal as getPortalPoints gives: a node's portal is worked out
    // on its first visit, which comes through the first of the best node's
    // links to it, the one getPortalPoints looks up (unless a portal of this
    // best node failed, left its node unvisited and so let a later link
    // through: then getPortalPoints decides).
    const NavPoly* fromPoly = from.poly;
    const NavLink* link = from.link;
    if (fromPoly->getType() != kNavPolyTypeGround || link->edge >= fromPoly->vertCount || toPoly == nullptr ||
        toPoly->getType() != kNavPolyTypeGround)
        return false;
    EdgePortal(from.tile, fromPoly, link, left, right);
    return true;
}

void dtNavMeshQuery::expandNeighbour(unsigned int neighbourRef, unsigned int parentRef, NavNode* bestNode, float bestCostFactor,
    BestLink* link)
{
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;
    // Looked up once for the filter, the portal and the heuristic.
    const dtMeshTile* neighbourTile = nullptr;
    const NavPoly* neighbourPoly = nullptr;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)))
    {
        neighbourTile = nullptr;
        neighbourPoly = nullptr;
        if (!passFilter(neighbourRef, *m_query.filter))
            return;
    }
    else if ((neighbourPoly->flags & m_query.filter->includeFlags) == 0)
        return;
    NavNode* neighbour = m_nodePool->getNode(neighbourRef);
    if (neighbour == nullptr)
    {
        m_query.status |= kNavOutOfNodes;
        return;
    }
    if (!neighbour->isOpen() && !neighbour->isClosed())
    {
        float left[3], right[3];
        unsigned char fromType, toType;
        if ((link == nullptr || link->failed || !groundPortalOfLink(*link, neighbourPoly, left, right)) &&
            NavStatusFailed(getPortalPoints(bestNode->id, neighbourRef, left, right, &fromType, &toType)))
        {
            if (link != nullptr)
                link->failed = true;
            return;
        }
        float edge[3];
        NavSub(edge, right, left);
        const float lengthSqr = NavDot(edge, edge);
        if (lengthSqr > 0.0001f)
        {
            float toCurrent[3];
            NavSub(toCurrent, bestNode->pos, left);
            float t = NavDot(edge, toCurrent) / lengthSqr;
            t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
            NavMad(neighbour->pos, left, edge, t);
        }
        else
        {
            NavCopy(neighbour->pos, left);
        }
        neighbour->heuristic =
            neighbourRef == m_query.endRef ? 0.0f : heuristicFrom(neighbourRef, neighbourTile, neighbourPoly, m_query.endPos);
    }
    const dtQueryFilter& filter = *m_query.filter;
    float cost = bestNode->cost + NavDist(neighbour->pos, bestNode->pos) * bestCostFactor;
    const float heuristic = neighbour->heuristic;
    if (neighbourRef == m_query.endRef)
        cost += NavDist(m_query.endPos, neighbour->pos) * m_nav->getCostFactor(filter, neighbourRef);
    if (heuristic < m_query.lastBestNodeCost)
    {
        m_query.lastBestNodeCost = heuristic;
        m_query.lastBestNode = neighbour;
    }
    const float total = cost + heuristic;
    // A node already reached takes the new parent only for a strictly lower
    // total. Costs that overflowed are not numbers and compare false either
    // way; taking them as cheaper would re-parent nodes round a loop.
    if ((neighbour->isOpen() || neighbour->isClosed()) && !(total < neighbour->total))
        return;
    neighbour->setParentIndexPlusOne(m_nodePool->getNodeIdx(bestNode));
    neighbour->flags &= ~NavNode::kClosed;
    neighbour->cost = cost;
    neighbour->total = total;
    if (neighbour->isOpen())
    {
        m_openList->modify(neighbour);
    }
    else
    {
        neighbour->flags |= NavNode::kOpen;
        m_openList->push(neighbour);
    }
}

NavStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    int iter = 0;
    if (doneIters != nullptr)
        *doneIters = 0;
    if (!NavStatusInProgress(m_query.status))
        return m_query.status;
    if (!isValidRef(m_query.startRef) || !isValidRef(m_query.endRef))
    {
        m_query.status = kNavFailure;
        return m_query.status;
    }
    while (iter < maxIter && !m_openList->empty())
    {
        NavNode* best = m_openList->pop();
        best->flags &= ~NavNode::kOpen;
        best->flags |= NavNode::kClosed;
        ++iter;
        const unsigned int bestRef = best->id;
        if (bestRef == m_query.endRef)
        {
            m_query.lastBestNode = best;
            m_query.status = kNavSuccess | (m_query.status & kNavStatusDetailMask);
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }
        // One look-up of the best node serves the tile, the filter of its
        // links and their walk; a connection's tile is found by reference.
        const dtMeshTile* polyTile = nullptr;
        const NavPoly* bestPoly = nullptr;
        const bool bestIsPoly = !NavStatusFailed(m_nav->getTileAndPolyByRef(bestRef, &polyTile, &bestPoly));
        const dtMeshTile* bestTile = bestIsPoly ? polyTile : m_nav->getTileByRef(bestRef);
        if (bestTile == nullptr)
        {
            m_query.status = kNavFailure;
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }
        unsigned int parentRef = 0;
        if (const NavNode* parent = m_nodePool->getNodeAtIdx(best->parentIndexPlusOne()))
        {
            parentRef = parent->id;
            const dtMeshTile* parentTile;
            const NavPoly* parentPoly;
            if (NavStatusFailed(m_nav->getTileAndPolyByRef(parentRef, &parentTile, &parentPoly)) &&
                (m_nav->getTileByRef(parentRef) == nullptr || m_nav->getRunTimeConnection(parentRef) == nullptr))
            {
                m_query.status = kNavFailure;
                if (doneIters != nullptr)
                    *doneIters = iter;
                return m_query.status;
            }
        }
        const float bestCostFactor = m_nav->getCostFactor(*m_query.filter, bestRef);
        for (const NavRunTimeLink* link = m_nav->firstRunTimeLink(bestTile, bestRef); link != nullptr;
             link = m_nav->nextRunTimeLink(bestTile, link))
            expandNeighbour(link->ref, parentRef, best, bestCostFactor);
        if (bestIsPoly)
        {
            BestLink link{polyTile, bestPoly, nullptr, false};
            for (unsigned int i = bestPoly->firstLink; i != kNavNullLink; i = polyTile->links[i].next)
            {
                link.link = &polyTile->links[i];
                expandNeighbour(polyTile->links[i].ref, parentRef, best, bestCostFactor, &link);
            }
        }
    }
    if (m_openList->empty())
        m_query.status = kNavSuccess | (m_query.status & kNavStatusDetailMask);
    if (doneIters != nullptr)
        *doneIters = iter;
    return m_query.status;
}

namespace
{
// Writes the parent chain ending at `last` from its start: at most maxPath
// entries, the count in *written; true when the buffer kept room to spare.
// A chain that fills the buffer counts as cut off, the same rule as the
// straight path's: the caller cannot tell it from one that went on.
bool WriteChain(const NavNodePool& pool, const NavNode* last, unsigned int* path, int maxPath, int* written)
{
    int length = 0;
    for (const NavNode* node = last; node != nullptr && length <= pool.getNodeCount(); node = pool.getNodeAtIdx(node->parentIndexPlusOne()))
        ++length;
    int k = length - 1;
    for (const NavNode* node = last; node != nullptr && k >= 0; node = pool.getNodeAtIdx(node->parentIndexPlusOne()), --k)
        if (k < maxPath)
            path[k] = node->id;
    *written = length < maxPath ? length : maxPath;
    return length < maxPath;
}
} // namespace

NavStatus dtNavMeshQuery::finalizeSlicedFindPath(unsigned int* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (NavStatusFailed(m_query.status) || path == nullptr || maxPath <= 0)
    {
        const bool badBuffer = !NavStatusFailed(m_query.status);
        resetSearch();
        return kNavFailure | (badBuffer ? kNavInvalidParam : 0);
    }
    NavStatus details = m_query.status & kNavStatusDetailMask;
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
    }
    else
    {
        if (m_query.lastBestNode->id != m_query.endRef)
            details |= kNavPartialResult;
        if (!WriteChain(*m_nodePool, m_query.lastBestNode, path, maxPath, pathCount))
            details |= kNavBufferTooSmall;
    }
    resetSearch();
    return kNavSuccess | details;
}

NavStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const unsigned int* existing, int existingCount, unsigned int* path, int* pathCount,
    int maxPath)
{
    *pathCount = 0;
    if (existing == nullptr || existingCount <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_query.status) || path == nullptr || maxPath <= 0)
    {
        resetSearch();
        return kNavFailure;
    }
    NavStatus details = m_query.status & kNavStatusDetailMask;
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
    }
    else
    {
        const NavNode* node = nullptr;
        for (int i = existingCount - 1; i >= 0 && node == nullptr; --i)
            node = m_nodePool->findNode(existing[i]);
        if (node == nullptr)
            return kNavFailure;
        if (node->id != m_query.endRef)
            details |= kNavPartialResult;
        if (!WriteChain(*m_nodePool, node, path, maxPath, pathCount))
            details |= kNavBufferTooSmall;
    }
    resetSearch();
    return kNavSuccess | details;
}

NavStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const unsigned int* path, int pathSize,
    float* straightPath, unsigned char* straightFlags, unsigned int* straightRefs, int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    if (path == nullptr || pathSize <= 0 || path[0] == 0 || straightPath == nullptr || maxStraightPath <= 0 || startPos == nullptr ||
        endPos == nullptr || !NavIsFinite(startPos) || !NavIsFinite(endPos))
        return kNavFailure | kNavInvalidParam;

    int count = 0;
    // Appends a point, or takes over the last one when it is the same point;
    // true when the path is complete (an end point, or the buffer full).
    auto append = [&](const float* pos, unsigned char flags, unsigned int ref, NavStatus* status) {
        if (count > 0 && SamePoint(&straightPath[(count - 1) * 3], pos))
        {
            if (straightFlags != nullptr)
                straightFlags[count - 1] = flags;
            if (straightRefs != nullptr)
                straightRefs[count - 1] = ref;
        }
        else
        {
            if (count >= maxStraightPath)
            {
                *status = kNavSuccess | kNavBufferTooSmall;
                return true;
            }
            NavCopy(&straightPath[count * 3], pos);
            if (straightFlags != nullptr)
                straightFlags[count] = flags;
            if (straightRefs != nullptr)
                straightRefs[count] = ref;
            ++count;
        }
        if (flags == kStraightPathEnd || count >= maxStraightPath)
        {
            *status = kNavSuccess | (count >= maxStraightPath ? kNavBufferTooSmall : 0);
            return true;
        }
        return false;
    };

    NavStatus status = kNavSuccess;
    float closestEnd[3];
    NavCopy(closestEnd, endPos);
    if (append(startPos, kStraightPathStart, path[0], &status))
    {
        *straightPathCount = count;
        return status;
    }

    if (pathSize > 1)
    {
        float apex[3], left[3], right[3];
        NavCopy(apex, startPos);
        NavCopy(left, startPos);
        NavCopy(right, startPos);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftType = 0, rightType = 0;
        unsigned int leftRef = path[0], rightRef = path[0];
        // The apex moves to a corner the funnel passed: the corner goes out,
        // and the funnel starts again from it (the walk goes on after the
        // corner's polygon). True when the path is full or has ended.
        auto moveApex = [&](const float* corner, int cornerIndex, unsigned int cornerRef, unsigned char cornerType, int& i) {
            NavCopy(apex, corner);
            apexIndex = cornerIndex;
            const unsigned char flags =
                cornerRef == 0 ? kStraightPathEnd : (cornerType == kNavPolyTypeOffMeshConnection ? kStraightPathOffMeshConnection : 0);
            if (append(apex, flags, cornerRef, &status))
                return true;
            NavCopy(left, apex);
            NavCopy(right, apex);
            leftIndex = rightIndex = apexIndex;
            leftRef = rightRef = path[apexIndex];
            leftType = rightType = 0;
            i = apexIndex;
            return false;
        };
        for (int i = 0; i < pathSize; ++i)
        {
            float portalLeft[3], portalRight[3];
            unsigned char toType = 0;
            if (i + 1 < pathSize)
            {
                unsigned char fromType;
                if (NavStatusFailed(getPortalPoints(path[i], path[i + 1], portalLeft, portalRight, &fromType, &toType)))
                {
                    // The corridor breaks here: end at the nearest point of
                    // the last polygon reached.
                    if (NavStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closestEnd)))
                        return kNavFailure | kNavInvalidParam;
                    NavStatus ignored;
                    append(closestEnd, 0, path[i], &ignored);
                    *straightPathCount = count;
                    return kNavSuccess | kNavPartialResult | (count >= maxStraightPath ? kNavBufferTooSmall : 0);
                }
                // Starting right on the first portal: it gives no corner.
                float t;
                if (i == 0 && distancePtSegSqr2D(apex, portalLeft, portalRight, t) < 1.0000001e-6f)
                    continue;
            }
            else
            {
                NavCopy(portalLeft, closestEnd);
                NavCopy(portalRight, closestEnd);
                toType = 0;
            }
            const unsigned int nextRef = i + 1 < pathSize ? path[i + 1] : 0;

            if (NavTriArea2D(apex, right, portalRight) <= 0.0f)
            {
                if (SamePoint(apex, right) || NavTriArea2D(apex, left, portalRight) > 0.0f)
                {
                    NavCopy(right, portalRight);
                    rightRef = nextRef;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    if (moveApex(left, leftIndex, leftRef, leftType, i))
                    {
                        *straightPathCount = count;
                        return status;
                    }
                    continue;
                }
            }
            if (NavTriArea2D(apex, left, portalLeft) >= 0.0f)
            {
                if (SamePoint(apex, left) || NavTriArea2D(apex, right, portalLeft) < 0.0f)
                {
                    NavCopy(left, portalLeft);
                    leftRef = nextRef;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    if (moveApex(right, rightIndex, rightRef, rightType, i))
                    {
                        *straightPathCount = count;
                        return status;
                    }
                    continue;
                }
            }
        }
    }
    append(closestEnd, kStraightPathEnd, 0, &status);
    *straightPathCount = count;
    return kNavSuccess | (count >= maxStraightPath ? kNavBufferTooSmall : 0);
}
