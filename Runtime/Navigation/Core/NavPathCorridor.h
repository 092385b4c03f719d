#pragma once
#include <cstdint>
#include "Runtime/Navigation/Core/NavMeshQuery.h"

// An agent's way over the mesh: its position, its target and the polygons
// between them. Small local searches are merged into it as the agent and
// its target move, so that a full search is only needed for a new goal or a
// corridor that went stale.
class NavPathCorridor
{
public:
    static constexpr uint8_t kValid = 1;
    static constexpr uint8_t kPartial = 2;

    NavPathCorridor() = default;
    ~NavPathCorridor();
    NavPathCorridor(const NavPathCorridor&) = delete;
    NavPathCorridor& operator=(const NavPathCorridor&) = delete;
    // Moving hands the path array over.
    NavPathCorridor(NavPathCorridor&& other) noexcept { *this = static_cast<NavPathCorridor&&>(other); }
    NavPathCorridor& operator=(NavPathCorridor&& other) noexcept;

    // Allocates room for maxPath polygons; false when out of memory.
    bool init(const dtNavMesh* navMesh, int maxPath);
    void destroy();
    void reset(unsigned int ref, const float* pos);
    void trimToLastPolygon();
    void setCorridor(const float* target, const unsigned int* path, int npath, bool partial, const dtNavMeshQuery* navquery);
    void setValid(bool valid) { corridorFlags = uint8_t(valid ? (corridorFlags | kValid) : (corridorFlags & ~kValid)); }
    void setPartial(bool partial) { corridorFlags = uint8_t(partial ? (corridorFlags | kPartial) : (corridorFlags & ~kPartial)); }
    void markStale() { stamp = 0; }
    void refreshStamp();
    bool isStale() const;
    bool isValid() const { return (corridorFlags & kValid) != 0; }
    bool isPartial() const { return (corridorFlags & kPartial) != 0; }

    NavStatus findCorners(float* cornerVerts, unsigned char* cornerFlags, unsigned int* cornerPolys, int* ncorners, int maxCorners,
        const dtNavMeshQuery* navquery) const;
    void optimizePathVisibility(const float* next, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    void movePosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    void moveTargetPosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    bool moveOverOffMeshConnection(unsigned int conRef, float* startPos, float* endPos, const dtNavMesh* navMesh);

    const float* getPos() const { return pos; }
    const float* getTarget() const { return target; }
    unsigned int getFirstPoly() const { return npath > 0 ? path[0] : 0; }
    unsigned int getLastPoly() const { return npath > 0 ? path[npath - 1] : 0; }
    const unsigned int* getPath() const { return path; }
    int getPathCount() const { return npath; }
    int getMaxPath() const { return maxPath; }
    int getStamp() const { return stamp; }
    void setStamp(int value) { stamp = value; }
    uint8_t getFlags() const { return corridorFlags; }

    float pos[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    const dtNavMesh* navMesh = nullptr;
    unsigned int* path = nullptr;
    int npath = 0;
    int maxPath = 0;
    uint8_t corridorFlags = 0;
    int stamp = 0;
};

// Merges of a local search's visited polygons into a path; each returns the
// new path length (the old one when nothing is shared).
int mergeCorridorStartMoved(unsigned int* path, int npath, int maxPath, const unsigned int* visited, int nvisited);
int mergeCorridorEndMoved(unsigned int* path, int npath, int maxPath, const unsigned int* visited, int nvisited);
int mergeCorridorStartShortcut(unsigned int* path, int npath, int maxPath, const unsigned int* visited, int nvisited);

// The nearest wall segments around an agent, at most eight, by squared
// distance from the center.
class NavLocalBoundary
{
public:
    static constexpr int kMaxSegments = 8;
    struct Segment
    {
        float s[6]; // p, q
        float d;
    };

    NavLocalBoundary() { reset(); }
    void reset();
    void update(unsigned int ref, const float* pos, float range, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    void addSegment(float d, const float* segment);

    const float* getCenter() const { return center; }
    int getSegmentCount() const { return nsegs; }
    const float* getSegment(int i) const { return segs[i].s; }

    float center[3];
    Segment segs[kMaxSegments];
    int nsegs = 0;
};
