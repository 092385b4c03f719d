#pragma once
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavNodePool.h"
#include "Runtime/Navigation/Core/NavQueryFilter.h"
#include "Runtime/Navigation/Core/NavStatus.h"

// The height of a ground polygon under a point, from a finer source than the
// polygon's own detail mesh.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() = default;
    virtual NavStatus getHeight(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* height) const = 0;
};

// Questions about one mesh: nearest polygons, closest points and heights.
// Owns its node pools, so one object serves one thread at a time.
class dtNavMeshQuery
{
public:
    static constexpr int kTinyPoolNodes = 64;
    static constexpr int kTinyPoolHash = 32;

    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    void setHeightQuery(const dtHeightQuery* query) { m_heightQuery = query; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }
    const NavNodePool* getNodePool() const { return m_nodePool; }
    const NavNodePool* getTinyNodePool() const { return m_tinyNodePool; }
    const NavNodeQueue* getOpenList() const { return m_openList; }

    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter, unsigned int* nearestRef,
        float* nearestPt) const;
    NavStatus closestPointOnPoly(unsigned int ref, const float* pos, float* closest) const;
    NavStatus closestPointOnPolyBoundary(unsigned int ref, const float* pos, float* closest) const;
    NavStatus getPolyHeight(unsigned int ref, const float* pos, float* height) const;
    bool passFilter(unsigned int ref, const dtQueryFilter& filter) const;

private:
    friend dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* nav, int maxNodes);
    dtNavMeshQuery() = default;
    // The closest point of a ground polygon whose tile is known.
    void closestPointOnGroundPoly(unsigned int ref, const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* closest) const;

    const dtNavMesh* m_nav = nullptr;
    const dtHeightQuery* m_heightQuery = nullptr;
    NavNodePool* m_tinyNodePool = nullptr;
    NavNodePool* m_nodePool = nullptr;
    NavNodeQueue* m_openList = nullptr;
};

// A query over `nav` with a node pool of maxNodes (0: none, no path search;
// at most 65535). Null when out of memory or maxNodes is out of range.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void destroyNavMeshQuery(dtNavMeshQuery* query);
