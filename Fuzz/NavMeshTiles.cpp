// Navigation tiles come from asset files and from carving: any bytes as a
// tile set or as one tile must be refused or loaded, and a loaded mesh must
// answer its queries, without a crash, a hang or a read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"

namespace
{
// The corners run (x0,z0), (x0,z1), (x1,z1), (x1,z0), all at height y. The detail triangles in
// SeedTile refer to them by this order as 0 to 3.
NavBuildPolygon Quad(float x0, float z0, float x1, float z1, float y)
{
    NavBuildPolygon poly;
    poly.points = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    return poly;
}

// A valid tile with every section, so that overwritten bytes reach deep fields.
NavTileBytes SeedTile(int tx, int ty)
{
    NavTileBuildParams params;
    params.x = tx;
    params.y = ty;
    // Tiles are 8 units wide on a grid, so tile (1, 0) spans x 8 to 16 and z 0 to 8. The size has
    // to agree with tileWidth and tileHeight in SeedParams.
    params.bmin[0] = float(tx) * 8.0f, params.bmin[1] = -1, params.bmin[2] = float(ty) * 8.0f;
    params.bmax[0] = params.bmin[0] + 8.0f, params.bmax[1] = 2, params.bmax[2] = params.bmin[2] + 8.0f;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            params.polygons.push_back(Quad(params.bmin[0] + 4.0f * float(i), params.bmin[2] + 4.0f * float(j),
                params.bmin[0] + 4.0f * float(i + 1), params.bmin[2] + 4.0f * float(j + 1), 0.0f));
    // One extra point in the middle of the first quad, raised to 0.5, becomes index 4 after the
    // four corners. The four triangles fan around it, one for each edge.
    params.polygons[0].detailPoints = {params.bmin[0] + 2.0f, 0.5f, params.bmin[2] + 2.0f};
    params.polygons[0].detailTriangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    // The first connection stays within the tile, from (1, 1) to (6, 6) relative to its corner.
    // The second runs from x 7 to x 9, past the edge at 8, so its end lies over the next tile in
    // x.
    NavBuildOffMeshConnection inside, across;
    inside.start[0] = params.bmin[0] + 1, inside.start[2] = params.bmin[2] + 1;
    inside.end[0] = params.bmin[0] + 6, inside.end[2] = params.bmin[2] + 6;
    across.start[0] = params.bmin[0] + 7, across.start[2] = params.bmin[2] + 4;
    across.end[0] = params.bmin[0] + 9, across.end[2] = params.bmin[2] + 4;
    params.offMeshConnections = {inside, across};
    NavTileBytes bytes;
    NavBuildTile(params, bytes);
    return bytes;
}

// Shared by the seed set and the single-tile mesh. Four tile slots hold the three tiles that
// either case puts in, with one to spare.
NavMeshParams SeedParams()
{
    NavMeshParams params = {};
    params.tileWidth = params.tileHeight = 8.0f;
    params.maxTiles = 4;
    params.maxPolys = 64;
    return params;
}

NavTileBytes SeedSet()
{
    // This mesh never receives a tile. It is set up with the parameters the set is built with,
    // only to encode the tile references 0, 1 and 2 stored in the entries.
    dtNavMesh probe;
    probe.init(SeedParams(), 4);
    std::vector<NavTileSetEntry> entries(3);
    entries[0].tileRef = probe.encodePolyId(1, 0, 0);
    entries[0].data = SeedTile(0, 0);
    entries[1].tileRef = probe.encodePolyId(1, 1, 0);
    entries[1].data = SeedTile(1, 0);
    entries[2].tileRef = probe.encodePolyId(1, 2, 0);
    entries[2].data = SeedTile(0, 1);
    NavTileBytes set;
    NavBuildTileSet(SeedParams(), entries, set);
    return set;
}

// Even first byte: the input itself; odd: the seed with (position low,
// position high, value) triples written over it.
NavTileBytes Shape(const uint8_t* data, size_t size, const NavTileBytes& seed)
{
    NavTileBytes bytes;
    // Bit 1 decides here, because bit 0 of the same byte has already chosen between a tile set and
    // a single tile. A one-byte input with bit 1 clear gives an empty result.
    if ((data[0] & 2) == 0)
    {
        bytes.assign(data + 1, data + size);
        return bytes;
    }
    bytes = seed;
    // The position is 16 bits, low byte first, wrapped to the seed's size: bytes 0x10, 0x02
    // address offset 528 in a seed longer than that. One or two bytes left over at the end are
    // ignored. The seed must not be empty, since its size is the divisor.
    for (size_t i = 1; i + 2 < size; i += 3)
        bytes[(size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size()] = data[i + 2];
    return bytes;
}

// Checks each batch of polygons that a box query hands over. A trap ends the process, which is how
// a broken promise of the mesh becomes a finding.
class CountPolys : public dtQueryCallback
{
public:
    void report(const dtMeshTile* tile, const unsigned int* refs, const NavPoly* const* polys, int count) override
    {
        if (count < 1 || count > 32)
            __builtin_trap();
        // The polygon pointer and the reference describe the same polygon twice, so decoding the
        // reference must lead back to that very element of the tile's array.
        for (int i = 0; i < count; ++i)
            if (polys[i] != &tile->polys[mesh->decodePolyIdPoly(refs[i])])
                __builtin_trap();
        seen += count;
    }
    // Must be set before the object is passed to a query, because report decodes references
    // through it.
    const dtNavMesh* mesh = nullptr;
    int seen = 0;
};

// What the mesh answers for an accepted tile: box queries, nearest polygons,
// closest points and heights, path searches with their straight paths, ray
// casts, moves, neighbourhoods and walls along the surface, every link
// followed, run-time connections added and removed.
void Exercise(dtNavMesh& mesh, const dtMeshTile* tile)
{
    // Callers walk every slot up to getMaxTiles, and slots without a tile are passed over here.
    if (tile == nullptr || tile->header == nullptr)
        return;
    const NavTileHeader& h = *tile->header;
    float center[3];
    for (int k = 0; k < 3; ++k)
        center[k] = (h.bmin[k] + h.bmax[k]) * 0.5f;
    // Half sizes of the query box: one unit more than the tile on each side in x and z, so that it
    // reaches into neighbours. For an 8-unit tile that is 5.
    const float extents[] = {(h.bmax[0] - h.bmin[0]) * 0.5f + 1.0f, 4.0f, (h.bmax[2] - h.bmin[2]) * 0.5f + 1.0f};
    CountPolys count;
    count.mesh = &mesh;
    mesh.queryPolygonsInTile(tile, center, extents, count);
    mesh.queryPolygons(center, extents, count);
    float nearest[3];
    // Zero means that no polygon was found; anything else has to be a reference the mesh itself
    // accepts.
    const unsigned int ref = mesh.findNearestPolyInTile(tile, center, extents, nearest);
    if (ref != 0 && !mesh.isValidPolyRef(ref))
        __builtin_trap();
    if (dtNavMeshQuery* query = createNavMeshQuery(&mesh, 64))
    {
        dtQueryFilter filter;
        unsigned int found = 0;
        query->findNearestPoly(center, extents, filter, &found, nearest);
        for (int p = 0; p < h.polyCount; ++p)
        {
            // The base reference carries the tile with polygon index 0, so the index can simply be
            // or-ed in.
            const unsigned int polyRef = mesh.getPolyRefBase(tile) | unsigned(p);
            float closest[3], height;
            query->closestPointOnPoly(polyRef, center, closest);
            query->closestPointOnPolyBoundary(polyRef, center, closest);
            query->getPolyHeight(polyRef, center, &height);
            query->passFilter(polyRef, filter);
            // Room for 16 segments of two end points, three floats each.
            float segments[16 * 6];
            unsigned int segmentRefs[16], around[16], parents[16];
            int segmentCount = 0, aroundCount = 0;
            query->getPolyWallSegments(polyRef, filter, segments, segmentRefs, &segmentCount, 16);
            // The same call without the reference array, so that the path for callers who leave it
            // out runs too.
            query->getPolyWallSegments(polyRef, filter, segments, nullptr, &segmentCount, 16);
            query->findLocalNeighbourhood(polyRef, center, extents[0], filter, around, parents, &aroundCount, 16);
            if (segmentCount > 16 || aroundCount > 16)
                __builtin_trap();
        }
        // A path from the polygon nearest the middle to every polygon of the
        // tile, and its straight line.
        for (int p = 0; found != 0 && p < h.polyCount; ++p)
        {
            const unsigned int goal = mesh.getPolyRefBase(tile) | unsigned(p);
            float goalPos[3];
            if (NavStatusFailed(query->closestPointOnPoly(goal, center, goalPos)) ||
                NavStatusFailed(query->initSlicedFindPath(found, goal, nearest, goalPos, &filter)))
                continue;
            int done = 0;
            // A sliced search has to go through init, update and finalize in this order. The
            // update is given one budget of 256 iterations, and whatever path finalize then yields
            // is used.
            query->updateSlicedFindPath(256, &done);
            unsigned int path[32];
            int count = 0;
            if (NavStatusFailed(query->finalizeSlicedFindPath(path, &count, 32)) || count == 0)
                continue;
            float straight[16 * 3];
            unsigned char flags[16];
            unsigned int refs[16];
            int straightCount = 0;
            query->findStraightPath(nearest, goalPos, path, count, straight, flags, refs, &straightCount, 16);
            if (straightCount > 16)
                __builtin_trap();
            // Rays and moves from the middle to the goal and beyond the tile.
            const float beyond[] = {goalPos[0] * 2.0f - nearest[0], goalPos[1], goalPos[2] * 2.0f - nearest[2]};
            // The second target mirrors the start across the goal: from x 4 to a goal at x 6 it
            // lies at x 8. Rays and moves thus also run into walls and tile borders.
            for (const float* target : {static_cast<const float*>(goalPos), static_cast<const float*>(beyond)})
            {
                float t, hit[3], normal[3], moved[3], cost, height;
                uint32_t stopFlags;
                unsigned int walked[16];
                int walkedCount = 0;
                query->raycast(found, nearest, target, filter, &t, hit, normal, walked, &walkedCount, 16);
                query->raycastWithCost(found, nearest, target, filter, &t, normal, &stopFlags, &cost, &height);
                query->moveAlongSurface(found, nearest, target, filter, moved, walked, &walkedCount, 16);
                if (walkedCount > 16)
                    __builtin_trap();
            }
        }
        destroyNavMeshQuery(query);
    }
    for (int p = 0; p < h.polyCount; ++p)
    {
        // The links of a polygon form a list of indices into the tile's link array. Each index is
        // checked before it is used, and more steps than there are links means the list loops.
        int steps = 0;
        for (unsigned int l = tile->polys[p].firstLink; l != kNavNullLink; l = tile->links[l].next)
        {
            if (l >= unsigned(h.maxLinkCount) || ++steps > h.maxLinkCount)
                __builtin_trap();
            const dtMeshTile* other;
            const NavPoly* poly;
            if (mesh.getTileAndPolyByRef(tile->links[l].ref, &other, &poly) == kNavSuccess)
            {
                float closest[3];
                mesh.closestPointOnPolyInTile(other, poly, center, closest);
            }
        }
    }
    const float start[] = {h.bmin[0] + 1.0f, h.bmin[1] + 1.0f, h.bmin[2] + 1.0f};
    // Zero means that the connection was refused, which is a valid answer for a damaged tile.
    const unsigned int con = mesh.addOffMeshConnection(start, center, 1, true, 2);
    if (con != 0)
    {
        float a[3], b[3];
        const dtMeshTile* conTile = mesh.getTileByRef(con);
        for (const NavRunTimeLink* link = mesh.firstRunTimeLink(conTile, con); link != nullptr; link = mesh.nextRunTimeLink(conTile, link))
            mesh.getOffMeshConnectionPolyEndPoints(link->ref, con, a, b);
        mesh.removeOffMeshConnection(con);
        // The reference is stale by now, and removing it a second time must do no harm.
        mesh.removeOffMeshConnection(con);
    }
    for (int c = 0; c < h.offMeshConCount; ++c)
    {
        // The tile's index is its distance from slot 0. Even connections are then switched off and
        // odd ones on, a state that stays in the mesh for the crowd and for later passes.
        const unsigned int baked = mesh.encodeOffMeshConnectionRef(int(tile - mesh.getTile(0)), c);
        mesh.setOffMeshConnectionActive(baked, c & 1);
        float a[3], b[3];
        mesh.getOffMeshConnectionPolyEndPoints(mesh.getTileRef(tile), baked, a, b);
    }
}
// A few agents on the accepted mesh walk from corner to corner of every tile
// for a few frames: corridors, boundaries, connections and the whole update
// over whatever polygons the tiles hold.
void ExerciseCrowd(const dtNavMesh& mesh)
{
    Crowd crowd;
    if (!crowd.Init(8, 64) || !crowd.SetNavMesh(&mesh, 0.5f))
        return;
    CrowdAgentParams params;
    params.radius = 0.4f;
    params.updateFlags = CrowdAgent::kUseNeighbours | CrowdAgent::kAutoTraverseOffMesh | CrowdAgent::kAutoBraking;
    int added = 0;
    // Each tile offers two starting corners, so four tiles are enough to fill the eight agents. A
    // corner where no agent can be placed does not count.
    for (int i = 0; i < mesh.getMaxTiles() && added < 8; ++i)
    {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const NavTileHeader& h = *tile->header;
        const float corners[2][3] = {{h.bmin[0] + 0.5f, h.bmin[1], h.bmin[2] + 0.5f}, {h.bmax[0] - 0.5f, h.bmin[1], h.bmax[2] - 0.5f}};
        for (int c = 0; c < 2 && added < 8; ++c)
        {
            int handle = -1;
            if (!crowd.AddAgent(handle, corners[c], params))
                continue;
            ++added;
            // Each agent heads for the corner where the other one starts, so the two walk towards
            // each other and have to avoid one another.
            const float* goal = corners[1 - c];
            unsigned int ref = 0;
            float nearest[3];
            dtQueryFilter filter;
            crowd.GetNavMeshQuery()->findNearestPoly(goal, crowd.GetQueryExtents(), filter, &ref, nearest);
            if (ref != 0)
                crowd.RequestMoveTarget(handle, ref, nearest);
        }
    }
    // Thirty steps of a thirtieth of a second simulate one second.
    for (int f = 0; f < 30; ++f)
        crowd.Update(1.0f / 30.0f, nullptr);
    for (int a = 0; a < crowd.GetMaxAgents(); ++a)
        if (crowd.GetAgent(a)->active != 0)
        {
            crowd.GetRemainingDistance(a);
            crowd.ReplaceAgentOnMesh(a);
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

// The two low bits of the first byte choose the case: 0 is a raw tile set, 1 a raw tile, 2 the
// seed set with bytes overwritten, 3 the seed tile with bytes overwritten.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Built on the first input and kept, so that later inputs pay only for a copy.
    static const NavTileBytes seedSet = SeedSet();
    static const NavTileBytes seedTile = SeedTile(0, 0);
    if ((data[0] & 1) == 0)
    {
        // A whole tile set.
        const NavTileBytes set = Shape(data, size, seedSet);
        dtNavMesh mesh;
        if (NavStatusFailed(mesh.initFromTileSet(set.data(), int(set.size()))))
            return 0;
        for (int i = 0; i < mesh.getMaxTiles(); ++i)
            Exercise(mesh, mesh.getTile(i));
        ExerciseCrowd(mesh);
        // Tile 0 is loaded again from the same bytes into a mesh already in use, and all tiles are
        // then queried again to test the links made anew.
        mesh.reloadTileFromSet(set.data(), int(set.size()), 0);
        for (int i = 0; i < mesh.getMaxTiles(); ++i)
            Exercise(mesh, mesh.getTile(i));
        return 0;
    }
    // One tile beside two valid neighbours, then taken out again.
    const NavTileBytes bytes = Shape(data, size, seedTile);
    dtNavMesh mesh;
    if (NavStatusFailed(mesh.init(SeedParams(), 4)))
        return 0;
    // The seed tile sits at (0, 0), so these two share its edges in x and z, and adding it has to
    // link across both.
    for (const NavTileBytes& neighbour : {SeedTile(1, 0), SeedTile(0, 1)})
    {
        unsigned char* copy = NavCopyTileData(neighbour);
        // With kNavTileFreeData the mesh takes over the copy when the tile is accepted. When it is
        // refused, the copy still belongs to the caller and is freed here.
        if (NavStatusFailed(mesh.addTile(copy, int(neighbour.size()), kNavTileFreeData, 0, nullptr)))
            NavFree(copy);
    }
    unsigned char* copy = NavCopyTileData(bytes);
    unsigned int ref = 0;
    if (copy == nullptr || NavStatusFailed(mesh.addTile(copy, int(bytes.size()), kNavTileFreeData, 0, &ref)))
    {
        NavFree(copy);
        return 0;
    }
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        Exercise(mesh, mesh.getTile(i));
    ExerciseCrowd(mesh);
    // The neighbours were linked to this tile. The pass that follows walks their links again, so a
    // link left pointing at the removed tile would be met there.
    mesh.removeTile(ref, nullptr, nullptr);
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        Exercise(mesh, mesh.getTile(i));
    return 0;
}
