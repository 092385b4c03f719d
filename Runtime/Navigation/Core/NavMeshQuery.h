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

    // Path search, in slices: init, update for up to maxIter nodes at a
    // time, finalize. Needs a node pool (maxNodes > 0). The filter must live
    // until the search is finalized.
    NavStatus initSlicedFindPath(unsigned int startRef, unsigned int endRef, const float* startPos, const float* endPos,
        const dtQueryFilter* filter);
    NavStatus updateSlicedFindPath(int maxIter, int* doneIters);
    NavStatus finalizeSlicedFindPath(unsigned int* path, int* pathCount, int maxPath);
    NavStatus finalizeSlicedFindPathPartial(const unsigned int* existing, int existingCount, unsigned int* path, int* pathCount,
        int maxPath);
    // The string-pulled points along a corridor of polygons.
    NavStatus findStraightPath(const float* startPos, const float* endPos, const unsigned int* path, int pathSize, float* straightPath,
        unsigned char* straightFlags, unsigned int* straightRefs, int* straightPathCount, int maxStraightPath) const;
    // The portal from one polygon or connection to the next, and their types
    // (1: a connection).
    NavStatus getPortalPoints(unsigned int from, unsigned int to, float* left, float* right, unsigned char* fromType,
        unsigned char* toType) const;

    // Moves a point from startPos towards endPos over connected polygons;
    // visited gets the polygons walked, from the start.
    NavStatus moveAlongSurface(unsigned int startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
        float* resultPos, unsigned int* visited, int* visitedCount, int maxVisited) const;
    // Casts a ray along the mesh: t = 3.4028235e38 when it reaches endPos,
    // else the parameter of the wall it hits.
    NavStatus raycast(unsigned int startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter, float* t,
        float* hitPos, float* hitNormal, unsigned int* path, int* pathCount, int maxPath) const;
    // The same, accumulating the area cost along the ray.
    NavStatus raycastWithCost(unsigned int startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter, float* t,
        float* hitNormal, uint32_t* stopFlags, float* cost, float* hitHeight) const;

    // The polygons around a point within radius that do not overlap each
    // other, breadth first from startRef.
    NavStatus findLocalNeighbourhood(unsigned int startRef, const float* centerPos, float radius, const dtQueryFilter& filter,
        unsigned int* resultRefs, unsigned int* resultParents, int* resultCount, int maxResult) const;
    // The walls of a polygon, and with segmentRefs its portals too, as
    // segments of 6 floats.
    NavStatus getPolyWallSegments(unsigned int ref, const dtQueryFilter& filter, float* segments, unsigned int* segmentRefs, int* segmentCount,
        int maxSegments) const;

    static constexpr unsigned char kStraightPathStart = 1;
    static constexpr unsigned char kStraightPathEnd = 2;
    static constexpr unsigned char kStraightPathOffMeshConnection = 4;

private:
    friend dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* nav, int maxNodes);
    dtNavMeshQuery() = default;
    // The closest point of a ground polygon whose tile is known.
    void closestPointOnGroundPoly(unsigned int ref, const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* closest) const;
    // getPolyHeight for a ground polygon whose tile is known.
    NavStatus groundPolyHeight(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* height) const;

    // The tile of a polygon or run-time connection.
    const dtMeshTile* tileOf(unsigned int ref) const;
    bool isValidRef(unsigned int ref) const;
    // The search's estimate from a node to the end.
    float heuristicFrom(unsigned int ref, const float* endPos) const;
    // The same for a reference already looked up: its tile and polygon, or
    // null ones when it names no polygon.
    float heuristicFrom(unsigned int ref, const dtMeshTile* tile, const NavPoly* poly, const float* endPos) const;
    // `bestCostFactor`: the cost factor of the best node's reference, the
    // same for each of its neighbours. `link`: the best node's tile link to
    // the neighbour, with its tile and polygon (null for a run-time link);
    // `failed` is set once a portal of the best node could not be found.
    struct BestLink
    {
        const dtMeshTile* tile;
        const NavPoly* poly;
        const NavLink* link;
        bool failed;
    };
    void expandNeighbour(unsigned int neighbourRef, unsigned int parentRef, NavNode* bestNode, float bestCostFactor,
        BestLink* link = nullptr);
    // The portal of a tile link between two ground polygons, read from the
    // link itself; false where getPortalPoints must decide.
    bool groundPortalOfLink(const BestLink& from, const NavPoly* toPoly, float* left, float* right) const;
    void resetSearch();

    struct SlicedSearch
    {
        NavStatus status = 0;
        NavNode* lastBestNode = nullptr;
        float lastBestNodeCost = 0.0f;
        unsigned int startRef = 0;
        unsigned int endRef = 0;
        float startPos[3] = {0, 0, 0};
        float endPos[3] = {0, 0, 0};
        const dtQueryFilter* filter = nullptr;
    };

    const dtNavMesh* m_nav = nullptr;
    const dtHeightQuery* m_heightQuery = nullptr;
    SlicedSearch m_query;
    NavNodePool* m_tinyNodePool = nullptr;
    NavNodePool* m_nodePool = nullptr;
    NavNodeQueue* m_openList = nullptr;
};

// A query over `nav` with a node pool of maxNodes (0: none, no path search;
// at most 65535). Null when out of memory or maxNodes is out of range.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void destroyNavMeshQuery(dtNavMeshQuery* query);
