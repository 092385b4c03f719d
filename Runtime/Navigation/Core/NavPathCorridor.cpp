/*
 * Keeps an agent's route as a list of polygon references from the one under its position to the
 * one under its target, and repairs that list as either end moves instead of searching again.
 * Moves and shortcuts ask the mesh query for the polygons crossed, and the merge functions splice
 * these into the path in place, never beyond maxPath. A failed surface move marks the corridor
 * invalid and leaves path and position as they were. The boundary class at the end gathers the
 * walls near a point, nearest first.
 */
#include "Runtime/Navigation/Core/NavPathCorridor.h"
#include <cfloat>
#include <cstring>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
constexpr int kCorridorVisited = 16;
constexpr int kMaxShortcutPolys = 32;
constexpr int kTopologyIterations = 8;
constexpr int kTopologyResult = 8;

// The highest index of `path` that also occurs in `visited`, with the lowest
// index of visited holding it; false when none is shared.
bool FurthestCommon(const unsigned int* path, int npath, const unsigned int* visited, int nvisited, int& i, int& j)
{
    // Searching from the path's end makes the splice drop as much of the old route as it can.
    for (int a = npath - 1; a >= 0; --a)
        for (int b = 0; b < nvisited; ++b)
            if (path[a] == visited[b])
            {
                i = a;
                j = b;
                return true;
            }
    return false;
}
} // namespace

// Puts the polygons walked through in front, reversed, so that path[0] is the one the agent now
// stands on. Path {1, 2, 3, 4} with visited {1, 2, 5} shares 2 last, so the result is {5, 2, 3,
// 4}. With nothing shared the path is left alone; when space runs out the far end is cut.
int mergeCorridorStartMoved(unsigned int* path, int npath, int maxPath, const unsigned int* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FurthestCommon(path, npath, visited, nvisited, furthestPath, furthestVisited))
        return npath;
    // visited[nvisited - 1 .. furthestVisited], newest first, then path[furthestPath + 1 ..].
    const int req = nvisited - furthestVisited;
    const int orig = furthestPath + 1 < npath ? furthestPath + 1 : npath;
    int size = npath - orig;
    if (size < 0)
        size = 0;
    if (req + size > maxPath)
        size = maxPath - req;
    // The tail has to move before the visited polygons are written, as they may land on top of it.
    if (size > 0)
        std::memmove(path + req, path + orig, size_t(size) * sizeof(unsigned int));
    const int keep = req < maxPath ? req : maxPath;
    for (int k = 0; k < keep; ++k)
        path[k] = visited[nvisited - 1 - k];
    return keep + (size > 0 ? size : 0);
}

// Mirror case for the target: the path is kept up to its first polygon that was also visited, and
// the visited ones after that are appended. Path {1, 2, 3} with visited {3, 2, 5} becomes {1, 2,
// 5}.
int mergeCorridorEndMoved(unsigned int* path, int npath, int maxPath, const unsigned int* visited, int nvisited)
{
    int furthestPath = -1, furthestVisited = -1;
    for (int a = 0; a < npath && furthestPath < 0; ++a)
        for (int b = 0; b < nvisited; ++b)
            if (path[a] == visited[b])
            {
                furthestPath = a;
                furthestVisited = b;
                break;
            }
    if (furthestPath < 0)
        return npath;
    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    int count = nvisited - vpos;
    if (ppos + count > maxPath)
        count = maxPath - ppos;
    if (count > 0)
        std::memcpy(path + ppos, visited + vpos, size_t(count) * sizeof(unsigned int));
    return ppos + (count > 0 ? count : 0);
}

// Here visited runs forward from the path's start, so it is copied in order and replaces the
// stretch before the shared polygon. Path {1, 2, 3, 4} with visited {1, 5, 4} becomes {1, 5, 4}. A
// match at visited[0] has nothing in front of it to insert.
int mergeCorridorStartShortcut(unsigned int* path, int npath, int maxPath, const unsigned int* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FurthestCommon(path, npath, visited, nvisited, furthestPath, furthestVisited) || furthestVisited <= 0)
        return npath;
    // visited[0 .. furthestVisited - 1], then path[furthestPath ..].
    const int req = furthestVisited;
    const int orig = furthestPath;
    int size = npath - orig;
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, size_t(size) * sizeof(unsigned int));
    const int keep = req < maxPath ? req : maxPath;
    for (int k = 0; k < keep; ++k)
        path[k] = visited[k];
    return keep + (size > 0 ? size : 0);
}

NavPathCorridor::~NavPathCorridor() { destroy(); }

// Ownership of the array moves over; other.path is cleared so that the array is not freed twice.
// The self check matters because destroy would free the very array being taken.
NavPathCorridor& NavPathCorridor::operator=(NavPathCorridor&& other) noexcept
{
    if (this == &other)
        return *this;
    destroy();
    NavCopy(pos, other.pos);
    NavCopy(target, other.target);
    navMesh = other.navMesh;
    path = other.path;
    npath = other.npath;
    maxPath = other.maxPath;
    corridorFlags = other.corridorFlags;
    stamp = other.stamp;
    other.path = nullptr;
    other.npath = 0;
    other.maxPath = 0;
    return *this;
}

void NavPathCorridor::destroy()
{
    NavFree(path);
    path = nullptr;
    npath = 0;
    maxPath = 0;
}

// Can be called again on a used corridor, since the old array is freed first. After a failure
// maxPath is 0, and reset and setCorridor then store no polygons.
bool NavPathCorridor::init(const dtNavMesh* mesh, int max)
{
    destroy();
    if (max <= 0)
        return false;
    path = static_cast<unsigned int*>(NavAlloc(sizeof(unsigned int) * size_t(max)));
    if (path == nullptr)
        return false;
    navMesh = mesh;
    maxPath = max;
    npath = 0;
    corridorFlags = kValid;
    refreshStamp();
    return true;
}

void NavPathCorridor::refreshStamp() { stamp = navMesh != nullptr ? navMesh->getChangeStamp() : 0; }

// A stamp of 0 means none was taken from a mesh, so it counts as stale even if the mesh itself
// reports 0.
bool NavPathCorridor::isStale() const { return stamp == 0 || navMesh == nullptr || stamp != navMesh->getChangeStamp(); }

void NavPathCorridor::reset(unsigned int ref, const float* p)
{
    NavCopy(pos, p);
    NavCopy(target, p);
    // A corridor without a polygon is empty rather than a path through
    // reference 0, which no query accepts.
    npath = 0;
    if (ref != 0 && maxPath > 0)
    {
        path[0] = ref;
        npath = 1;
    }
    corridorFlags = kValid;
    refreshStamp();
}

// Jumps the position to the target and keeps the last polygon alone; an empty path stays empty.
void NavPathCorridor::trimToLastPolygon()
{
    NavCopy(pos, target);
    if (npath > 1)
    {
        path[0] = path[npath - 1];
        npath = 1;
    }
}

// A route longer than maxPath loses its far end, while target is still set to t. The source may
// overlap the corridor's own array, hence memmove. The target takes its height from the last
// polygon kept, or keeps the given one if that lookup fails. The change stamp is not renewed here.
void NavPathCorridor::setCorridor(const float* t, const unsigned int* p, int n, bool partial, const dtNavMeshQuery* navquery)
{
    if (n > maxPath)
        n = maxPath;
    if (n < 0)
        n = 0;
    if (n > 0 && p != path)
        std::memmove(path, p, size_t(n) * sizeof(unsigned int));
    npath = n;
    corridorFlags = uint8_t((n > 0 ? kValid : 0) | (partial ? kPartial : 0));
    NavCopy(target, t);
    float h;
    if (n > 0 && navquery != nullptr && !NavStatusFailed(navquery->getPolyHeight(path[n - 1], target, &h)))
        target[1] = h;
}

// A failed straight path is reported as success with zero corners, so callers must look at
// ncorners. The partial bit is passed on either way.
NavStatus NavPathCorridor::findCorners(float* cornerVerts, unsigned char* cornerFlags, unsigned int* cornerPolys, int* ncorners,
    int maxCorners, const dtNavMeshQuery* navquery) const
{
    *ncorners = 0;
    if (npath <= 0 || maxCorners <= 0)
        return kNavSuccess;
    int count = 0;
    const NavStatus status =
        navquery->findStraightPath(pos, target, path, npath, cornerVerts, cornerFlags, cornerPolys, &count, maxCorners);
    if (NavStatusFailed(status) || count <= 0)
        return (status & kNavPartialResult) | kNavSuccess;
    // Corners too near the position count as passed, unless they are the
    // entry of a connection, which the agent must still reach.
    int first = 0;
    while (first < count && (cornerFlags[first] & dtNavMeshQuery::kStraightPathOffMeshConnection) == 0 &&
           NavDistSqr2D(&cornerVerts[first * 3], pos) <= 0.0001f)
        ++first;
    if (first > 0)
    {
        count -= first;
        // The three arrays run in parallel and must shift by the same number of corners.
        std::memmove(cornerVerts, cornerVerts + first * 3, size_t(count) * 3 * sizeof(float));
        std::memmove(cornerFlags, cornerFlags + first, size_t(count));
        std::memmove(cornerPolys, cornerPolys + first, size_t(count) * sizeof(unsigned int));
    }
    // Nothing beyond a connection's entry: the way on is decided there.
    for (int i = 0; i < count; ++i)
        if ((cornerFlags[i] & dtNavMeshQuery::kStraightPathOffMeshConnection) != 0)
        {
            count = i + 1;
            break;
        }
    *ncorners = count;
    return kNavSuccess | (status & kNavPartialResult);
}

// Cuts the path short when next can be reached in a straight line. At t above 0.99 the ray got
// practically all the way, and a single polygon offers nothing to shorten. nres is tested first,
// so t is not read when the ray yields no polygons.
void NavPathCorridor::optimizePathVisibility(const float* next, const dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (npath <= 0)
        return;
    float t, hitPos[3], normal[3];
    unsigned int res[kMaxShortcutPolys];
    int nres = 0;
    navquery->raycast(path[0], pos, next, *filter, &t, hitPos, normal, res, &nres, kMaxShortcutPolys);
    if (nres > 1 && t > 0.99f)
        npath = mergeCorridorStartShortcut(path, npath, maxPath, res, nres);
}

// Tries a small local search from the current position for a better start of the path, bounded to
// a few iterations so it can be run often. The query holds the search between the calls, so
// another sliced search must not be in progress on it. Below three polygons there is nothing
// between the ends to replace.
bool NavPathCorridor::optimizePathTopology(dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (npath < 3)
        return false;
    unsigned int res[kTopologyResult];
    int nres = 0;
    navquery->initSlicedFindPath(path[0], path[npath - 1], pos, target, filter);
    int done = 0;
    const NavStatus status = navquery->updateSlicedFindPath(kTopologyIterations, &done);
    if (!NavStatusSucceeded(status))
    {
        // Leave no search behind that a later caller might finalize.
        navquery->finalizeSlicedFindPath(res, &nres, 0);
        return false;
    }
    const NavStatus fin = navquery->finalizeSlicedFindPathPartial(path, npath, res, &nres, kTopologyResult);
    if (NavStatusSucceeded(fin) && nres > 0)
    {
        npath = mergeCorridorStartShortcut(path, npath, maxPath, res, nres);
        return true;
    }
    return false;
}

// A change in height alone does not count as a move. The path is merged before the height is
// looked up, because path[0] is the polygon under result only after that.
void NavPathCorridor::movePosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (npath <= 0 || (npos[0] == pos[0] && npos[2] == pos[2]))
        return;
    float result[3];
    unsigned int visited[kCorridorVisited];
    int nvisited = 0;
    const NavStatus status = navquery->moveAlongSurface(path[0], pos, npos, *filter, result, visited, &nvisited, kCorridorVisited);
    if (NavStatusFailed(status))
    {
        setValid(false);
        return;
    }
    npath = mergeCorridorStartMoved(path, npath, maxPath, visited, nvisited);
    float h = pos[1];
    // h is set again because the failed call may have written to it.
    if (NavStatusFailed(navquery->getPolyHeight(path[0], result, &h)))
        h = pos[1];
    result[1] = h;
    NavCopy(pos, result);
}

// Works like movePosition, but from the last polygon, and the merge changes the end of the path.
void NavPathCorridor::moveTargetPosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (npath <= 0)
        return;
    float result[3];
    unsigned int visited[kCorridorVisited];
    int nvisited = 0;
    const NavStatus status =
        navquery->moveAlongSurface(path[npath - 1], target, npos, *filter, result, visited, &nvisited, kCorridorVisited);
    if (NavStatusFailed(status))
    {
        setValid(false);
        return;
    }
    npath = mergeCorridorEndMoved(path, npath, maxPath, visited, nvisited);
    float h = target[1];
    if (NavStatusFailed(navquery->getPolyHeight(path[npath - 1], result, &h)))
        h = target[1];
    result[1] = h;
    NavCopy(target, result);
}

// Takes the agent across a connection: everything up to and including conRef is dropped and the
// position becomes the far end. With path {1, 2, 7, 4} and conRef 7, prevRef is 2 and {4} remains.
// The loop leaves out the last entry, so a polygon to land on is left over. On failure path and
// position are unchanged.
bool NavPathCorridor::moveOverOffMeshConnection(unsigned int conRef, float* startPos, float* endPos, const dtNavMesh* mesh)
{
    unsigned int prevRef = 0;
    int index = -1;
    for (int i = 0; i + 1 < npath; ++i)
    {
        if (path[i] == conRef)
        {
            index = i;
            break;
        }
        prevRef = path[i];
    }
    if (index < 0 || mesh == nullptr)
        return false;
    if (NavStatusFailed(mesh->getOffMeshConnectionPolyEndPoints(prevRef, conRef, startPos, endPos)))
        return false;
    npath -= index + 1;
    std::memmove(path, path + index + 1, size_t(npath) * sizeof(unsigned int));
    NavCopy(pos, endPos);
    return true;
}

void NavLocalBoundary::reset()
{
    // No real position is near this centre, so a distance check against it comes out as far away.
    center[0] = center[1] = center[2] = FLT_MAX;
    nsegs = 0;
}

// Keeps the list sorted by d, smallest first, and lets the farthest entry fall off when it is
// full. With room left, adding 2 to {1, 4, 9} finds i = 1, moves 4 and 9 up by one and gives {1,
// 2, 4, 9}.
void NavLocalBoundary::addSegment(float d, const float* s)
{
    Segment* seg = nullptr;
    if (nsegs == 0)
    {
        seg = &segs[0];
    }
    else if (d >= segs[nsegs - 1].d)
    {
        if (nsegs >= kMaxSegments)
            return;
        seg = &segs[nsegs];
    }
    else
    {
        int i = 0;
        for (; i < nsegs; ++i)
            if (d <= segs[i].d)
                break;
        const int tgt = i + 1;
        // Limits the shift to the array; replacing the last slot of a full list gives n = 0 and
        // simply overwrites it.
        const int n = (nsegs - i < kMaxSegments - tgt) ? nsegs - i : kMaxSegments - tgt;
        if (n > 0)
            std::memmove(&segs[tgt], &segs[i], sizeof(Segment) * size_t(n));
        seg = &segs[i];
    }
    seg->d = d;
    std::memcpy(seg->s, s, sizeof(float) * 6);
    if (nsegs < kMaxSegments)
        ++nsegs;
}

void NavLocalBoundary::update(unsigned int ref, const float* pos, float range, const dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    constexpr int kMaxLocalPolys = 16;
    constexpr int kMaxPolySegments = 18;
    if (ref == 0)
    {
        reset();
        return;
    }
    NavCopy(center, pos);
    nsegs = 0;
    unsigned int polys[kMaxLocalPolys];
    int npolys = 0;
    // If this yields no polygons, the boundary is left with its new centre and no walls.
    navquery->findLocalNeighbourhood(ref, pos, range, *filter, polys, nullptr, &npolys, kMaxLocalPolys);
    const float rangeSqr = range * range;
    for (int j = 0; j < npolys; ++j)
    {
        float segments[kMaxPolySegments * 6];
        unsigned int refs[kMaxPolySegments];
        int nsegments = 0;
        navquery->getPolyWallSegments(polys[j], *filter, segments, refs, &nsegments, kMaxPolySegments);
        for (int k = 0; k < nsegments; ++k)
        {
            // Portals to polygons this agent may enter are no walls.
            if (refs[k] != 0 && navquery->passFilter(refs[k], *filter))
                continue;
            const float* s = &segments[k * 6];
            float tseg;
            // Distances stay squared throughout, both in the range test and in the d that
            // addSegment sorts by.
            const float distSqr = distancePtSegSqr2D(pos, s, s + 3, tseg);
            if (distSqr > rangeSqr)
                continue;
            addSegment(distSqr, s);
        }
    }
}
