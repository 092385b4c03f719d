// Path queries on a mesh of 4 x 4 tiles of 16 x 16 quads (64 x 64 polygons):
// the sliced search run to completion and the straight path along its
// corridor, beside a plain A* over the same polygons in plain arrays that
// works out the same node positions, costs and nearest-point heuristic by
// hand, followed by a plain funnel over the portals of the corridor it found,
// both for the same fixed pairs of polygons.
// On the same mesh: one crowd update of 500 agents with 3 workers beside the
// same update with none, and the crowd's proximity grid query beside a
// linear scan of the same agents.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavProximityGrid.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"

namespace
{
// Builds one flat navigation mesh on first use, mirrors it into plain arrays, and times the
// engine's queries against hand-written ones over those arrays. GetScene holds this shared state,
// and a polygon number made from tile and polygon index ties the arrays to the mesh. Both path
// benchmarks walk the same pairs in the same order and report the polygons closed and corners
// found, so their work can be compared as well as their time. The crowd runs walk on the same mesh
// with different worker counts, while the two neighbour searches share a separate fixed set of
// boxes.
constexpr int kTiles = 4;
constexpr int kQuadsPerTile = 16;
constexpr float kTileSize = 16.0f;
constexpr int kPairs = 64;

// The outer vectors are indexed by polygon number. Entry l of neighbours, portals and portals3D
// for one polygon describes the same link, so the three must be filled together and in the same
// order.
struct Scene
{
    // Held by value while the query and the crowds keep its address, so a Scene must stay where it
    // was created.
    dtNavMesh mesh;
    dtNavMeshQuery* query = nullptr;
    // The same polygons as a plain graph: centroids and neighbour lists.
    std::vector<unsigned int> refs;
    std::vector<float> centroids; // x, z
    std::vector<std::vector<int>> neighbours;
    // Beside each neighbour, the shared edge (x, z of its two ends, in the
    // order of the first polygon's vertices).
    std::vector<std::vector<std::array<float, 4>>> portals;
    // The same edges in 3D (x, y, z of both ends), and each polygon's
    // vertices (x, y, z each).
    std::vector<std::vector<std::array<float, 6>>> portals3D;
    std::vector<std::vector<float>> vertices;
    std::vector<std::pair<int, int>> pairs;
    std::vector<std::pair<int, int>> index; // ref -> polygon number, by tile and polygon
};

// Gives the polygons dense numbers from 0 to 4095, 256 to a tile: tile 2, polygon 5 becomes 2 *
// 256 + 5 = 517. This holds as long as no tile has more than 256 polygons.
int PolygonNumber(const Scene& scene, const dtNavMesh& mesh, unsigned int ref)
{
    const int tile = int(mesh.decodePolyIdTile(ref));
    const int poly = int(mesh.decodePolyIdPoly(ref));
    return tile * kQuadsPerTile * kQuadsPerTile + poly;
}

Scene& GetScene()
{
    // The scene is built by the first caller and deliberately left on the heap, so references to
    // it stay valid until the process ends and no destructor runs at exit.
    static Scene* scene = [] {
        Scene* s = new Scene();
        NavMeshParams params = {};
        params.tileWidth = params.tileHeight = kTileSize;
        params.maxTiles = kTiles * kTiles;
        params.maxPolys = kQuadsPerTile * kQuadsPerTile;
        s->mesh.init(params, kTiles * kTiles);
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx)
            {
                NavTileBuildParams tile;
                tile.x = tx;
                tile.y = ty;
                // Tile (1, 2) covers x 16 to 32 and z 32 to 48. The quads lie at height 0, between
                // the bounds of -1 and 1.
                tile.bmin[0] = float(tx) * kTileSize, tile.bmin[1] = -1, tile.bmin[2] = float(ty) * kTileSize;
                tile.bmax[0] = float(tx + 1) * kTileSize, tile.bmax[1] = 1, tile.bmax[2] = float(ty + 1) * kTileSize;
                for (int j = 0; j < kQuadsPerTile; ++j)
                    for (int i = 0; i < kQuadsPerTile; ++i)
                    {
                        const float x0 = tile.bmin[0] + float(i), z0 = tile.bmin[2] + float(j);
                        NavBuildPolygon quad;
                        // The corners run (x0, z0), (x0, z0 + 1), (x0 + 1, z0 + 1), (x0 + 1, z0).
                        // PlainFunnel depends on this winding, because it makes the first end of
                        // an edge the left one when leaving the polygon. The coordinates are small
                        // whole numbers, exact in float, so neighbouring quads share identical
                        // corners, also across tiles.
                        quad.points = {x0, 0, z0, x0, 0, z0 + 1, x0 + 1, 0, z0 + 1, x0 + 1, 0, z0};
                        tile.polygons.push_back(quad);
                    }
                NavTileBytes bytes;
                NavBuildTile(tile, bytes);
                // The bytes vector ends with this pass of the loop, so the mesh is handed the
                // separate block returned here.
                unsigned char* data = NavCopyTileData(bytes);
                s->mesh.addTile(data, int(bytes.size()), kNavTileFreeData, 0, nullptr);
            }
        s->query = createNavMeshQuery(&s->mesh, 8192);
        const int count = kTiles * kTiles * kQuadsPerTile * kQuadsPerTile;
        s->refs.resize(size_t(count));
        s->centroids.resize(size_t(count) * 2);
        s->neighbours.resize(size_t(count));
        s->portals.resize(size_t(count));
        s->portals3D.resize(size_t(count));
        s->vertices.resize(size_t(count));
        // The header is read without a test, which relies on the loop above having put a tile in
        // every slot.
        for (int t = 0; t < s->mesh.getMaxTiles(); ++t)
        {
            const dtMeshTile* tile = s->mesh.getTile(t);
            for (int p = 0; p < tile->header->polyCount; ++p)
            {
                const unsigned int ref = s->mesh.getPolyRefBase(tile) | unsigned(p);
                const int n = PolygonNumber(*s, s->mesh, ref);
                s->refs[size_t(n)] = ref;
                const NavPoly& poly = tile->polys[p];
                float cx = 0, cz = 0;
                for (int v = 0; v < poly.vertCount; ++v)
                {
                    const float* at = &tile->verts[poly.verts[v] * 3];
                    s->vertices[size_t(n)].insert(s->vertices[size_t(n)].end(), at, at + 3);
                    // The mean of the corners is the centroid for these squares: the quad at (3,
                    // 5) gives (3.5, 5.5).
                    cx += tile->verts[poly.verts[v] * 3] / float(poly.vertCount);
                    cz += tile->verts[poly.verts[v] * 3 + 2] / float(poly.vertCount);
                }
                s->centroids[size_t(n) * 2] = cx;
                s->centroids[size_t(n) * 2 + 1] = cz;
                // Links form a list through their next index, ended by kNavNullLink. A polygon at
                // the rim of the mesh simply has fewer of them.
                for (unsigned int l = poly.firstLink; l != kNavNullLink; l = tile->links[l].next)
                {
                    s->neighbours[size_t(n)].push_back(PolygonNumber(*s, s->mesh, tile->links[l].ref));
                    const float* v0 = &tile->verts[poly.verts[tile->links[l].edge] * 3];
                    // The modulo closes the outline: edge 3 of a quad joins vertices 3 and 0. The
                    // whole edge is stored as the crossing, which fits because these quads meet
                    // corner to corner.
                    const float* v1 = &tile->verts[poly.verts[(tile->links[l].edge + 1) % poly.vertCount] * 3];
                    s->portals[size_t(n)].push_back({v0[0], v0[2], v1[0], v1[2]});
                    s->portals3D[size_t(n)].push_back({v0[0], v0[1], v0[2], v1[0], v1[1], v1[2]});
                }
            }
        }
        // The fixed seed and the left-to-right evaluation inside braces give the same pairs in
        // every run. A pair may name one polygon twice; the path is then that single polygon.
        std::mt19937 random(99);
        for (int i = 0; i < kPairs; ++i)
            s->pairs.push_back({int(random() % unsigned(count)), int(random() % unsigned(count))});
        return s;
    }();
    return *scene;
}

// Runs one pair per iteration through the sliced search in its required order, init, update,
// finalize, and then pulls the corridor straight. The buffers are reused, and the limits of 512
// polygons and 256 corners match their sizes.
void BM_NavMeshPathQuery(benchmark::State& state)
{
    NameBaseline(state, "BM_PlainAStarPath", 1.5);
    Scene& scene = GetScene();
    dtQueryFilter filter;
    unsigned int path[512];
    float straight[256 * 3];
    unsigned char flags[256];
    unsigned int straightRefs[256];
    size_t i = 0;
    int64_t searched = 0, corners = 0;
    for (auto _ : state)
    {
        const auto& pair = scene.pairs[i];
        const float start[] = {scene.centroids[size_t(pair.first) * 2], 0, scene.centroids[size_t(pair.first) * 2 + 1]};
        const float end[] = {scene.centroids[size_t(pair.second) * 2], 0, scene.centroids[size_t(pair.second) * 2 + 1]};
        scene.query->initSlicedFindPath(scene.refs[size_t(pair.first)], scene.refs[size_t(pair.second)], start, end, &filter);
        int done = 0;
        // The budget of 1048576 steps is far above the 4096 polygons, so that one call can finish
        // the search.
        scene.query->updateSlicedFindPath(1 << 20, &done);
        searched += done;
        int count = 0;
        scene.query->finalizeSlicedFindPath(path, &count, 512);
        int straightCount = 0;
        scene.query->findStraightPath(start, end, path, count, straight, flags, straightRefs, &straightCount, 256);
        benchmark::DoNotOptimize(straightCount);
        corners += straightCount;
        // Wraps round the 64 pairs. With 100 iterations the first 36 pairs run twice and the
        // others once, so averages lean slightly on the early pairs until the count grows large.
        if (++i == scene.pairs.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // Polygons taken off the open list, and corners, per query.
    state.counters["closed"] = double(searched) / double(state.iterations());
    state.counters["corners"] = double(corners) / double(state.iterations());
}
BENCHMARK(BM_NavMeshPathQuery);

// Twice the signed area of the triangle. With x to the right and z upwards it is positive when c
// lies clockwise of b as seen from a: a (0, 0), b (1, 0), c (0, 1) gives -1. The sign tests in
// PlainFunnel rest on this.
float Area2D(const float* a, const float* b, const float* c) { return (c[0] - a[0]) * (b[1] - a[1]) - (b[0] - a[0]) * (c[1] - a[1]); }

// The limit is a squared distance, so points closer than about 0.00006 count as the same.
bool Same2D(const float* a, const float* b) { return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) < 3.7252903e-9f; }

// The corners (x, z) of the shortest way from the first polygon's centroid to
// the last one's through the portals between consecutive polygons: the
// textbook funnel, with the same orientation tests as the engine's.
int PlainFunnel(const Scene& scene, const std::vector<int>& path, std::vector<float>& corners)
{
    // The path must hold at least one polygon, since its front and back are read next. Clearing
    // keeps the capacity, so a reused vector soon stops allocating.
    corners.clear();
    const float* start = &scene.centroids[size_t(path.front()) * 2];
    const float* end = &scene.centroids[size_t(path.back()) * 2];
    corners.insert(corners.end(), start, start + 2);
    // Apex and both sides start at one point. The Same2D tests below then accept the first portal
    // on both sides without comparing it with an empty funnel.
    float apex[2] = {start[0], start[1]}, left[2] = {start[0], start[1]}, right[2] = {start[0], start[1]};
    size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        float portalLeft[2], portalRight[2];
        if (i + 1 < path.size())
        {
            const std::vector<int>& next = scene.neighbours[size_t(path[i])];
            // Consecutive polygons must be linked, because the result of the find is used
            // unchecked. A path built from the parents of the A* search meets this.
            const size_t link = size_t(std::find(next.begin(), next.end(), path[i + 1]) - next.begin());
            const std::array<float, 4>& edge = scene.portals[size_t(path[i])][link];
            portalLeft[0] = edge[0], portalLeft[1] = edge[1];
            portalRight[0] = edge[2], portalRight[1] = edge[3];
        }
        else
        {
            // The last polygon has no portal ahead, so the end point stands in as a portal of zero
            // width, which lets the same tests decide whether one more corner is needed.
            portalLeft[0] = portalRight[0] = end[0];
            portalLeft[1] = portalRight[1] = end[1];
        }
        // Zero or less means the new right end does not widen the funnel. One that would widen it
        // is ignored and the old side stays.
        if (Area2D(apex, right, portalRight) <= 0.0f)
        {
            // The right side moves in while it remains to the right of the left side. Once it
            // crosses over, the way must bend round the left point, which becomes a corner and the
            // new apex.
            if (Same2D(apex, right) || Area2D(apex, left, portalRight) > 0.0f)
            {
                right[0] = portalRight[0], right[1] = portalRight[1];
                rightIndex = i;
            }
            else
            {
                apex[0] = right[0] = left[0], apex[1] = right[1] = left[1];
                apexIndex = rightIndex = leftIndex;
                corners.insert(corners.end(), apex, apex + 2);
                // Scanning resumes at the portal after the one that supplied the corner, because
                // continue still runs the ++i. Portals already passed are looked at again, now
                // from the new apex.
                i = apexIndex;
                continue;
            }
        }
        // The mirror image for the left side, hence the reversed signs.
        if (Area2D(apex, left, portalLeft) >= 0.0f)
        {
            if (Same2D(apex, left) || Area2D(apex, right, portalLeft) < 0.0f)
            {
                left[0] = portalLeft[0], left[1] = portalLeft[1];
                leftIndex = i;
            }
            else
            {
                apex[0] = left[0] = right[0], apex[1] = left[1] = right[1];
                apexIndex = leftIndex = rightIndex;
                corners.insert(corners.end(), apex, apex + 2);
                i = apexIndex;
                continue;
            }
        }
    }
    // Start and goal in the same polygon leave one corner, the start itself; otherwise the end is
    // appended unless the last corner is already there.
    if (!Same2D(&corners[corners.size() - 2], end))
        corners.insert(corners.end(), end, end + 2);
    return int(corners.size() / 2);
}

float Distance3D(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The height of (x, z) on triangle a, b, c when it lies inside it.
bool HeightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    // Solves for the point in the x-z plane alone: u is the weight of c and v the weight of b.
    // With a at height 0, b at 1 and c at 2, u = 0.25 and v = 0.5 give a height of 1.
    const float e0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[2] = {p[0] - a[0], p[2] - a[2]};
    const float d00 = e0[0] * e0[0] + e0[2] * e0[2], d01 = e0[0] * e1[0] + e0[2] * e1[2];
    const float d02 = e0[0] * e2[0] + e0[2] * e2[1], d11 = e1[0] * e1[0] + e1[2] * e1[2];
    const float d12 = e1[0] * e2[0] + e1[2] * e2[1];
    const float det = d00 * d11 - d01 * d01;
    // A triangle without area in the x-z plane has no such weights and would divide by zero.
    if (det == 0.0f)
        return false;
    const float u = (d11 * d02 - d01 * d12) / det, v = (d00 * d12 - d01 * d02) / det;
    // The small margin keeps points on an edge, or on the diagonal between two fan triangles, from
    // being rejected through rounding. h is left unset when the result is false.
    if (u < -0.0001f || v < -0.0001f || u + v > 1.0001f)
        return false;
    h = a[1] + e0[1] * u + e1[1] * v;
    return true;
}

// The point of a convex polygon nearest p in the x-z plane (p itself when
// inside, else the nearest point of its nearest edge), at the polygon's
// height there from the triangles of its fan.
void ClosestOnPolygon(const std::vector<float>& verts, const float* p, float* closest)
{
    const int n = int(verts.size() / 3);
    bool inside = false;
    float best = 3.4028235e38f, bestT = 0;
    int bestEdge = 0;
    // j trails i by one, starting at the last vertex, so the closing edge is covered too.
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[size_t(i) * 3];
        const float* vj = &verts[size_t(j) * 3];
        // Counts the edges crossed by a ray towards larger x; an odd number means inside. The
        // first comparison also guarantees that the two z values differ, so the division is never
        // by zero.
        if (((vi[2] > p[2]) != (vj[2] > p[2])) && (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        const float dx = vi[0] - vj[0], dz = vi[2] - vj[2];
        const float d = dx * dx + dz * dz;
        float t = d > 0 ? (dx * (p[0] - vj[0]) + dz * (p[2] - vj[2])) / d : 0.0f;
        // Clamping keeps the nearest point on the edge: a projection at t = 3 becomes the far end,
        // t = 1. An edge of no length uses t = 0.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float ex = vj[0] + t * dx - p[0], ez = vj[2] + t * dz - p[2];
        if (ex * ex + ez * ez < best)
            best = ex * ex + ez * ez, bestT = t, bestEdge = j;
    }
    if (inside)
        closest[0] = p[0], closest[1] = p[1], closest[2] = p[2];
    else
    {
        const float* a = &verts[size_t(bestEdge) * 3];
        // bestEdge is the trailing index j, so the vertex after it, wrapped round, is the edge's
        // other end.
        const float* b = &verts[size_t((bestEdge + 1) % n) * 3];
        for (int k = 0; k < 3; ++k)
            closest[k] = a[k] + (b[k] - a[k]) * bestT;
    }
    // A quad is covered by triangles 0-1-2 and 0-2-3. If none accepts the point, the height set
    // above remains.
    for (int i = 1; i + 1 < n; ++i)
    {
        float h;
        if (HeightOnTriangle(closest, &verts[0], &verts[size_t(i) * 3], &verts[size_t(i + 1) * 3], h))
        {
            closest[1] = h;
            return;
        }
    }
}

// A plain A* over the polygon graph that does by hand what the engine's
// search must: a node's position is where the ray from its parent's position
// meets the shared edge (clamped to its inner 90%), costs are distances
// between those positions times the area cost, the heuristic is the distance
// from the end to the nearest point of the polygon (scaled by 0.999), the last
// step adds the way to the end, and a node reached again more cheaply is
// re-parented and opened again. Then the plain funnel over the corridor.
void BM_PlainAStarPath(benchmark::State& state)
{
    Scene& scene = GetScene();
    const size_t count = scene.refs.size();
    // Flag 0 means not yet reached in this query.
    constexpr char kOpen = 1, kClosed = 2;
    // Allocated once, outside the timed loop. Between queries just the flags are reset: the other
    // arrays keep old values, which is harmless because a node's entries are written when it is
    // first reached and read after that.
    std::vector<float> pos(count * 3), cost(count), total(count), heuristic(count);
    // Every cost is 1, so the products change nothing in the result, but reading and multiplying
    // them stays part of the measured work.
    std::vector<float> areaCost(count, 1.0f);
    std::vector<int> parent(count);
    std::vector<char> flags(count);
    std::vector<int> path;
    std::vector<float> straight;
    using Entry = std::pair<float, int>;
    std::vector<Entry> heap;
    heap.reserve(count * 4);
    size_t i = 0;
    int64_t searched = 0, cornerCount = 0;
    for (auto _ : state)
    {
        const auto& pair = scene.pairs[i];
        const int goal = pair.second;
        const float start[] = {scene.centroids[size_t(pair.first) * 2], 0, scene.centroids[size_t(pair.first) * 2 + 1]};
        const float end[] = {scene.centroids[size_t(goal) * 2], 0, scene.centroids[size_t(goal) * 2 + 1]};
        std::fill(flags.begin(), flags.end(), 0);
        heap.clear();
        const auto push = [&](int node) {
            heap.push_back({total[size_t(node)], node});
            // std::greater turns the standard max-heap into a min-heap, so the lowest total comes
            // out first, and on a tie the lower polygon number.
            std::push_heap(heap.begin(), heap.end(), std::greater<Entry>());
        };
        const auto heuristicOf = [&](int node) {
            float closest[3];
            ClosestOnPolygon(scene.vertices[size_t(node)], end, closest);
            // A node's position lies on its polygon, so the distance from the polygon's nearest
            // point to the end cannot exceed the way still to go.
            return Distance3D(end, closest) * 0.999f;
        };
        const int first = pair.first;
        std::copy(start, start + 3, &pos[size_t(first) * 3]);
        cost[size_t(first)] = 0;
        total[size_t(first)] = heuristic[size_t(first)] = heuristicOf(first);
        parent[size_t(first)] = -1;
        flags[size_t(first)] = kOpen;
        // Remembers the node with the lowest heuristic seen. Should the heap run empty before the
        // goal is closed, the path leads to that node instead.
        int lastBest = first;
        float lastBestCost = total[size_t(first)];
        push(first);
        while (!heap.empty())
        {
            // Entries are not updated in place; a cheaper way pushes a second one. If a node is
            // queued at 12 and then at 10, the 10 closes it and the 12 is dropped by the test
            // below.
            std::pop_heap(heap.begin(), heap.end(), std::greater<Entry>());
            const Entry top = heap.back();
            heap.pop_back();
            const int cur = top.second;
            // A stale entry of a node since re-queued or closed.
            if (flags[size_t(cur)] != kOpen || top.first != total[size_t(cur)])
                continue;
            flags[size_t(cur)] = kClosed;
            ++searched;
            if (cur == goal)
            {
                lastBest = cur;
                break;
            }
            const float* curPos = &pos[size_t(cur) * 3];
            const std::vector<int>& next = scene.neighbours[size_t(cur)];
            for (size_t l = 0; l < next.size(); ++l)
            {
                const int nei = next[l];
                if (nei == parent[size_t(cur)])
                    continue;
                float* neiPos = &pos[size_t(nei) * 3];
                // The position and heuristic are fixed by the first polygon to reach the node.
                // Later arrivals through another edge are costed to that same position.
                if (flags[size_t(nei)] == 0)
                {
                    const std::array<float, 6>& edge = scene.portals3D[size_t(cur)][l];
                    const float e[3] = {edge[3] - edge[0], edge[4] - edge[1], edge[5] - edge[2]};
                    const float lengthSqr = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
                    float t = 0;
                    if (lengthSqr > 0.0001f)
                    {
                        // Projects the current position at right angles onto the edge. From (1, 0,
                        // 0.5) to the edge (1, 0, 1)-(2, 0, 1) t is 0, which the clamp raises to
                        // 0.05, giving (1.05, 0, 1). Edges no longer than 0.01 keep t = 0.
                        t = (e[0] * (curPos[0] - edge[0]) + e[1] * (curPos[1] - edge[1]) + e[2] * (curPos[2] - edge[2])) / lengthSqr;
                        t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
                    }
                    for (int k = 0; k < 3; ++k)
                        neiPos[k] = edge[size_t(k)] + e[k] * t;
                    // The goal needs no estimate, because the exact last leg is added to its cost
                    // below.
                    heuristic[size_t(nei)] = nei == goal ? 0.0f : heuristicOf(nei);
                }
                float c = cost[size_t(cur)] + Distance3D(neiPos, curPos) * areaCost[size_t(cur)];
                if (nei == goal)
                    c += Distance3D(end, neiPos) * areaCost[size_t(nei)];
                const float h = heuristic[size_t(nei)];
                if (h < lastBestCost)
                    lastBestCost = h, lastBest = nei;
                const float t = c + h;
                // total is read only for nodes already reached in this query. A node must become
                // strictly cheaper to be opened again, so equal costs cannot requeue nodes back
                // and forth.
                if (flags[size_t(nei)] != 0 && !(t < total[size_t(nei)]))
                    continue;
                parent[size_t(nei)] = cur;
                cost[size_t(nei)] = c;
                total[size_t(nei)] = t;
                flags[size_t(nei)] = kOpen;
                push(nei);
            }
        }
        path.clear();
        // Follows the parents back to the first node, whose parent is -1; the size test bounds the
        // walk. The result runs backwards, and PlainFunnel expects the start first.
        for (int p = lastBest; p != -1 && path.size() < count; p = parent[size_t(p)])
            path.push_back(p);
        std::reverse(path.begin(), path.end());
        const int corners = PlainFunnel(scene, path, straight);
        cornerCount += corners;
        benchmark::DoNotOptimize(straight.data());
        if (++i == scene.pairs.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // The same counter names as in the engine's benchmark, so the two rows can be read side by
    // side.
    state.counters["closed"] = double(searched) / double(state.iterations());
    state.counters["corners"] = double(cornerCount) / double(state.iterations());
}
BENCHMARK(BM_PlainAStarPath);

constexpr int kCrowdAgents = 500;
// At 1/60 second per update this is two seconds of simulated walking.
constexpr int kCrowdFramesPerRun = 120;

// 500 agents at fixed random places, each walking to the mirror point.
std::unique_ptr<Crowd> MakeCrowd()
{
    Scene& scene = GetScene();
    auto crowd = std::make_unique<Crowd>();
    crowd->Init(kCrowdAgents, 100);
    crowd->SetNavMesh(&scene.mesh, 0.5f);
    std::mt19937 random(7);
    // The mesh spans 0 to 64, so agents of radius 0.4 start clear of its rim.
    std::uniform_real_distribution<float> place(1.0f, 63.0f);
    dtQueryFilter filter;
    const float extents[] = {0.5f, 0.5f, 0.5f};
    for (int i = 0; i < kCrowdAgents; ++i)
    {
        const float pos[] = {place(random), 0.0f, place(random)};
        CrowdAgentParams params;
        params.radius = 0.4f;
        params.updateFlags = CrowdAgent::kUseNeighbours | CrowdAgent::kAutoTraverseOffMesh | CrowdAgent::kAutoBraking;
        int handle = -1;
        // The place has already been drawn by now, so an agent that is refused does not shift the
        // places of those after it.
        if (!crowd->AddAgent(handle, pos, params))
            continue;
        // Mirrors through the centre (32, 32): an agent at (10, 50) heads for (54, 14). The routes
        // therefore meet around the middle, where agents have to avoid one another.
        const float target[] = {64.0f - pos[0], 0.0f, 64.0f - pos[2]};
        unsigned int ref = 0;
        float nearest[3];
        scene.query->findNearestPoly(target, extents, filter, &ref, nearest);
        crowd->RequestMoveTarget(handle, ref, nearest);
    }
    return crowd;
}

// Every 120 frames the crowd starts again, so that each run measures agents
// on their way rather than standing at their goals.
void RunCrowd(benchmark::State& state, int workers)
{
    // Replaces whatever scheduler exists with one of the wanted size before the crowd is made. The
    // crowd is released before the scheduler is destroyed at the end. No scheduler is left
    // afterwards, so a later benchmark that needs one must create it.
    DestroyJobScheduler();
    CreateJobScheduler(workers);
    std::unique_ptr<Crowd> crowd = MakeCrowd();
    int frame = 0;
    for (auto _ : state)
    {
        if (frame == kCrowdFramesPerRun)
        {
            // Rebuilding the crowd is kept out of the measured time. The fixed seed puts the
            // agents back at the same places with the same targets.
            state.PauseTiming();
            crowd = MakeCrowd();
            frame = 0;
            state.ResumeTiming();
        }
        crowd->Update(1.0f / 60.0f, nullptr);
        ++frame;
    }
    crowd.reset();
    DestroyJobScheduler();
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}

void BM_CrowdUpdate3Workers(benchmark::State& state)
{
    NameBaseline(state, "BM_CrowdUpdate0Workers");
    RunCrowd(state, 3);
}
// Wall-clock time is needed here: the library's default CPU time covers the main thread and would
// miss the work done by the workers.
BENCHMARK(BM_CrowdUpdate3Workers)->UseRealTime();

void BM_CrowdUpdate0Workers(benchmark::State& state) { RunCrowd(state, 0); }
BENCHMARK(BM_CrowdUpdate0Workers)->UseRealTime();

// 500 agent boxes (radius 0.4, moving up to 2 per second) on the 64 x 64
// square; each iteration asks for the neighbours of every agent.
struct Boxes
{
    std::vector<float> box; // minX, minZ, maxX, maxZ per agent
    // The largest box extent along each axis, used as the grid's cell size.
    float cellX = 0.0f, cellZ = 0.0f;
};
const Boxes& GetBoxes()
{
    static const Boxes boxes = [] {
        Boxes b;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(1.0f, 63.0f), speed(-2.0f, 2.0f);
        for (int i = 0; i < kCrowdAgents; ++i)
        {
            const float x = place(random), z = place(random), vx = speed(random), vz = speed(random), r = 0.4f;
            // The box covers the agent's movement over two time units plus its radius. With x = 10
            // and vx = 1.5 it spans 9.6 to 13.4; with vx = -1.5, 6.6 to 10.4.
            b.box.push_back(std::min(x, x + 2 * vx) - r);
            b.box.push_back(std::min(z, z + 2 * vz) - r);
            b.box.push_back(std::max(x, x + 2 * vx) + r);
            b.box.push_back(std::max(z, z + 2 * vz) + r);
            b.cellX = std::max(b.cellX, 2 * r + 2 * std::fabs(vx));
            b.cellZ = std::max(b.cellZ, 2 * r + 2 * std::fabs(vz));
        }
        return b;
    }();
    return boxes;
}

void BM_ProximityGridQuery(benchmark::State& state)
{
    NameBaseline(state, "BM_LinearNeighbourScan");
    const Boxes& boxes = GetBoxes();
    NavProximityGrid grid;
    // No box is larger than a cell, so it touches at most two cells along an axis and four in all,
    // which is where the factor 4 comes from. Filling the grid happens before the timed loop, so
    // queries alone are measured.
    grid.init(4 * kCrowdAgents);
    grid.clear(boxes.cellX, boxes.cellZ);
    for (int i = 0; i < kCrowdAgents; ++i)
        grid.addItem(uint16_t(i), boxes.box[size_t(i) * 4], boxes.box[size_t(i) * 4 + 1], boxes.box[size_t(i) * 4 + 2],
            boxes.box[size_t(i) * 4 + 3]);
    uint16_t ids[64];
    for (auto _ : state)
    {
        int found = 0;
        for (int i = 0; i < kCrowdAgents; ++i)
        {
            const float* b = &boxes.box[size_t(i) * 4];
            found += grid.queryItems(b[0], b[1], b[2], b[3], ids, 64, 0);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}
BENCHMARK(BM_ProximityGridQuery);

void BM_LinearNeighbourScan(benchmark::State& state)
{
    const Boxes& boxes = GetBoxes();
    uint16_t ids[64];
    for (auto _ : state)
    {
        int found = 0;
        for (int i = 0; i < kCrowdAgents; ++i)
        {
            const float* b = &boxes.box[size_t(i) * 4];
            int n = 0;
            // Stops at 64 hits, the size of ids and the same limit the grid query is given. The
            // agent's own box is not excluded and counts as a hit.
            for (int j = 0; j < kCrowdAgents && n < 64; ++j)
            {
                const float* o = &boxes.box[size_t(j) * 4];
                // Boxes that merely touch count as overlapping.
                if (o[0] <= b[2] && o[2] >= b[0] && o[1] <= b[3] && o[3] >= b[1])
                    ids[n++] = uint16_t(j);
            }
            found += n;
        }
        benchmark::DoNotOptimize(found);
        // Keeps the writes to ids from being optimised away, as nothing else reads them.
        benchmark::DoNotOptimize(ids);
    }
    state.SetItemsProcessed(state.iterations() * kCrowdAgents);
}
BENCHMARK(BM_LinearNeighbourScan);
} // namespace

int main(int argc, char** argv)
{
    // The mesh, the query and the crowds are created inside the benchmarks on first use, so the
    // runtime is started before any of them can run.
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
