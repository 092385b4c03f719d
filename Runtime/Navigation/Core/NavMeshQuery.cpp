#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include <cfloat>
#include <cmath>
#include <new>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
int QueryHashSize(int maxNodes)
{
    // A pool of fewer than four nodes still needs a bucket.
    int size = 1;
    while (size < maxNodes / 4)
        size <<= 1;
    return size;
}

// The height of the polygon's own fan under pos.
bool PolyFanHeight(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* height)
{
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    for (int i = 0; i + 2 < poly->vertCount; ++i)
    {
        float h;
        if (closestHeightPointTriangle(pos, v0, &tile->verts[poly->verts[i + 1] * 3], &tile->verts[poly->verts[i + 2] * 3], h))
        {
            *height = h;
            return true;
        }
    }
    return false;
}

int CopyPolyVerts(const dtMeshTile* tile, const NavPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
        NavCopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return poly->vertCount;
}

// The point on the nearest edge (the first of equals), or pos when inside.
void ClosestOnEdges(const float* verts, int nv, const float* pos, float* closest, bool* inside)
{
    float edged[kNavMaxVertsPerPoly], edget[kNavMaxVertsPerPoly];
    *inside = distancePtPolyEdgesSqr(pos, verts, nv, edged, edget);
    if (*inside)
    {
        NavCopy(closest, pos);
        return;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i)
        if (edged[i] < dmin)
        {
            dmin = edged[i];
            imin = i;
        }
    NavLerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
}
} // namespace

dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* nav, int maxNodes)
{
    if (nav == nullptr || maxNodes < 0 || maxNodes > 65535)
        return nullptr;
    void* memory = NavAlloc(sizeof(dtNavMeshQuery));
    if (memory == nullptr)
        return nullptr;
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery();
    query->m_nav = nav;
    query->m_tinyNodePool = NavNodePool::create(dtNavMeshQuery::kTinyPoolNodes, dtNavMeshQuery::kTinyPoolHash);
    bool ok = query->m_tinyNodePool != nullptr;
    if (ok && maxNodes > 0)
    {
        query->m_nodePool = NavNodePool::create(maxNodes, QueryHashSize(maxNodes));
        query->m_openList = NavNodeQueue::create(maxNodes);
        ok = query->m_nodePool != nullptr && query->m_openList != nullptr;
    }
    if (!ok)
    {
        destroyNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void destroyNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    NavFree(query);
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    NavNodePool::destroy(m_tinyNodePool);
    NavNodePool::destroy(m_nodePool);
    NavNodeQueue::destroy(m_openList);
}

bool dtNavMeshQuery::passFilter(unsigned int ref, const dtQueryFilter& filter) const
{
    // A polygon first: a connection's reference names no polygon of its tile.
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (!NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return (poly->flags & filter.includeFlags) != 0;
    const NavRunTimeConnection* con = m_nav->getRunTimeConnection(ref);
    // The filter knows areas 0..31 only.
    if (con == nullptr || con->area < 0 || con->area >= kNavMaxAreas)
        return false;
    return ((filter.includeFlags >> con->area) & 1u) != 0 && con->firstLink != -1;
}

NavStatus dtNavMeshQuery::getPolyHeight(unsigned int ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    if (poly->getType() == kNavPolyTypeOffMeshConnection)
    {
        const float* a = &tile->verts[poly->verts[0] * 3];
        const float* b = &tile->verts[poly->verts[1] * 3];
        const float d0 = NavDist(pos, a);
        const float d1 = NavDist(pos, b);
        // At a connection whose ends coincide with pos there is nothing to
        // weigh: the height of its start.
        const float sum = d0 + d1;
        *height = sum > 0.0f ? a[1] + (b[1] - a[1]) * d0 / sum : a[1];
        return kNavSuccess;
    }
    return groundPolyHeight(tile, poly, pos, height);
}

NavStatus dtNavMeshQuery::groundPolyHeight(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* height) const
{
    if (m_heightQuery != nullptr)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    if ((tile->header->meshFlags & kNavTileNoDetail) != 0)
        return kNavFailure;
    const unsigned int ip = unsigned(poly - tile->polys);
    const NavPolyDetail* detail = &tile->detailMeshes[ip];
    for (int j = 0; j < detail->triCount; ++j)
    {
        const uint16_t* t = &tile->detailTris[(size_t(detail->triBase) + j) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < poly->vertCount ? &tile->verts[poly->verts[t[k]] * 3]
                                          : &tile->detailVerts[(size_t(detail->vertBase) + (t[k] - poly->vertCount)) * 3];
        float h;
        if (closestHeightPointTriangle(pos, v[0], v[1], v[2], h))
        {
            *height = h;
            return kNavSuccess;
        }
    }
    return kNavFailure | kNavInvalidParam;
}

void dtNavMeshQuery::closestPointOnGroundPoly(unsigned int ref, const dtMeshTile* tile, const NavPoly* poly, const float* pos,
    float* closest) const
{
    float verts[kNavMaxVertsPerPoly * 3];
    const int nv = CopyPolyVerts(tile, poly, verts);
    bool inside;
    ClosestOnEdges(verts, nv, pos, closest, &inside);
    // The polygon's height there; the tile is known, so only a connection
    // polygon goes through the look-up.
    float h;
    const NavStatus height = poly->getType() == kNavPolyTypeOffMeshConnection ? getPolyHeight(ref, closest, &h)
                                                                              : groundPolyHeight(tile, poly, closest, &h);
    if (!NavStatusFailed(height))
        closest[1] = h;
    else if ((tile->header->meshFlags & kNavTileNoDetail) != 0 && PolyFanHeight(tile, poly, closest, &h))
        closest[1] = h;
}

NavStatus dtNavMeshQuery::closestPointOnPoly(unsigned int ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    if (poly->getType() == kNavPolyTypeOffMeshConnection)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        NavCopy(closest, NavDistSqr(pos, v0) < NavDistSqr(pos, v1) ? v0 : v1);
        return kNavSuccess;
    }
    closestPointOnGroundPoly(ref, tile, poly, pos, closest);
    return kNavSuccess;
}

NavStatus dtNavMeshQuery::closestPointOnPolyBoundary(unsigned int ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    float verts[kNavMaxVertsPerPoly * 3];
    const int nv = CopyPolyVerts(tile, poly, verts);
    bool inside;
    ClosestOnEdges(verts, nv, pos, closest, &inside);
    return kNavSuccess;
}

NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter, unsigned int* nearestRef,
    float* nearestPt) const
{
    if (nearestRef == nullptr)
        return kNavFailure | kNavInvalidParam;
    class NearestQuery : public dtQueryCallback
    {
    public:
        NearestQuery(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
            : m_Query(query), m_Filter(filter), m_Center(center)
        {
        }
        void report(const dtMeshTile* tile, const unsigned int* refs, const NavPoly* const* polys, int count) override
        {
            for (int i = 0; i < count; ++i)
            {
                if ((polys[i]->flags & m_Filter.includeFlags) == 0)
                    continue;
                float closest[3];
                m_Query.closestPointOnGroundPoly(refs[i], tile, polys[i], m_Center, closest);
                const float d = NavDistSqr(m_Center, closest);
                if (d < m_Best)
                {
                    m_Best = d;
                    m_Ref = refs[i];
                    NavCopy(m_Point, closest);
                }
            }
        }
        const dtNavMeshQuery& m_Query;
        const dtQueryFilter& m_Filter;
        const float* m_Center;
        float m_Best = FLT_MAX;
        unsigned int m_Ref = 0;
        float m_Point[3] = {0, 0, 0};
    };
    NearestQuery query(*this, filter, center);
    const NavStatus status = m_nav->queryPolygons(center, extents, query);
    *nearestRef = query.m_Ref;
    if (nearestPt != nullptr && query.m_Ref != 0)
        NavCopy(nearestPt, query.m_Point);
    return status;
}
