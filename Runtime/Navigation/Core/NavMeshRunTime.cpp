// Off-mesh connections added while the game runs, the per-slot records that
// carry them, and the switches of the baked connections.
#include <cfloat>
#include <cstring>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavQueryFilter.h"

namespace
{
// Bounds the stack arrays that receive the tiles found on one side of a tile.
constexpr int kMaxSideTiles = 32;

// Rebuilds the free list over the entries from `from` to the end, in ascending order, and makes
// `from` the next one handed out. With capacity 8 and from 4 the chain is 4, 5, 6, 7, -1. Whatever
// the list held before is forgotten, so this fits only when no entry below `from` is free, or when
// the whole pool is being emptied.
template<class Entry>
void ChainFreeList(NavPool<Entry>& pool, int from)
{
    for (int i = from; i < pool.capacity; ++i)
        pool.entries[i].next = i + 1 < pool.capacity ? i + 1 : -1;
    pool.freeHead = from < pool.capacity ? from : -1;
}

// Clearing inUse matters as much as the chain: getRunTimeConnection trusts that flag alone to tell
// a live record from a free one. The storage itself is kept for later connections.
void ResetConnectionPool(NavPool<NavRunTimeConnection>& pool)
{
    for (int i = 0; i < pool.capacity; ++i)
        pool.entries[i].inUse = false;
    ChainFreeList(pool, 0);
}

// Pops an entry, growing the pool to twice its size when it is empty;
// -1 when it cannot grow.
template<class Entry>
int PoolAlloc(NavPool<Entry>& pool)
{
    if (pool.freeHead == -1)
    {
        // Capacity goes 0, 4, 8, 16 and so on. The product is taken in 64 bits so that doubling a
        // large capacity shows up as too big instead of overflowing the int.
        const int64_t grown = pool.capacity == 0 ? 4 : int64_t(pool.capacity) * 2;
        if (grown > 0x7fffffff)
            return -1;
        Entry* entries = static_cast<Entry*>(NavRealloc(pool.entries, sizeof(Entry) * size_t(grown)));
        if (entries == nullptr)
            return -1;
        // The new half is zeroed, which leaves inUse false in fresh connection records until
        // addOffMeshConnection has filled them.
        std::memset(static_cast<void*>(entries + pool.capacity), 0, sizeof(Entry) * size_t(grown - pool.capacity));
        const int first = pool.capacity;
        // The pool's fields change only after the allocation has succeeded, so a failed growth
        // leaves the pool as it was. Growth can move the entries: indices stay good, but pointers
        // and references into them do not survive a PoolAlloc.
        pool.entries = entries;
        pool.capacity = int(grown);
        // Growth happens only with an empty free list, so chaining just the new entries loses
        // nothing.
        ChainFreeList(pool, first);
    }
    const int index = pool.freeHead;
    pool.freeHead = pool.entries[index].next;
    pool.entries[index].next = 0;
    return index;
}

// Overwrites the entry's next, so a caller must take the entry out of its own list, or save that
// next, beforehand. The inUse flag of a connection is the caller's to clear.
template<class Entry>
void PoolFree(NavPool<Entry>& pool, int index)
{
    pool.entries[index].next = pool.freeHead;
    pool.freeHead = index;
}

// Removes from a list every link whose ref (or side) matches, returning them
// to the pool.
template<class Match>
void DropLinks(NavPool<NavRunTimeLink>& pool, int32_t& head, Match match)
{
    int32_t prev = -1;
    int32_t j = head;
    while (j != -1)
    {
        // Read before PoolFree, which reuses the same field for the free list.
        const int32_t next = pool.entries[j].next;
        if (match(pool.entries[j]))
        {
            // prev is the last link kept, so runs of matches unlink correctly. In the list 5, 2,
            // 7, dropping 2 points 5 at 7; dropping 5 as well moves the head to 7.
            if (prev == -1)
                head = next;
            else
                pool.entries[prev].next = next;
            PoolFree(pool, j);
        }
        else
        {
            prev = j;
        }
        j = next;
    }
}

// One bit per area: area 3 gives 8. An area outside 0 to 31 gives no bits, which also keeps the
// shift within the width of the type.
uint32_t AreaFlags(int area) { return (area >= 0 && area < kNavMaxAreas) ? (1u << area) : 0u; }
} // namespace

// Extras are a parallel array to m_tiles, so the tile's position there is its slot here. The
// pointer must therefore come from this mesh's own m_tiles.
NavTileExtras* dtNavMesh::extrasOf(const dtMeshTile* tile) const
{
    if (tile == nullptr || m_tileExtras == nullptr)
        return nullptr;
    return &m_tileExtras[tile - m_tiles];
}

const NavTileExtras* dtNavMesh::getTileExtras(int i) const { return (i >= 0 && i < m_maxTiles) ? &m_tileExtras[i] : nullptr; }

// Steps the stamp but never yields 0. The addition is unsigned so that it wraps instead of
// overflowing: a stamp of -1 would become 0 and is turned into 1.
int NavNextChangeStamp(int stamp)
{
    const int next = int(uint32_t(stamp) + 1u);
    return next == 0 ? 1 : next;
}

void dtNavMesh::advanceChangeStamp() { m_changeStamp = NavNextChangeStamp(m_changeStamp); }

// Prepares a slot for a tile with polyCount polygons and no run-time connections. The link and
// connection pools keep their storage and only have their entries returned, while the head array
// is sized anew for the polygon count.
void dtNavMesh::resetTileExtras(int slot, int polyCount)
{
    NavTileExtras& extras = m_tileExtras[slot];
    NavFree(extras.polyLinkHeads);
    extras.polyLinkHeads = nullptr;
    extras.polyCount = 0;
    if (polyCount > 0)
    {
        extras.polyLinkHeads = static_cast<int32_t*>(NavAlloc(sizeof(int32_t) * size_t(polyCount)));
        // Without the heads the tile works, only without run-time links.
        if (extras.polyLinkHeads != nullptr)
        {
            for (int i = 0; i < polyCount; ++i)
                extras.polyLinkHeads[i] = -1;
            // Set only once the heads exist, so polyCount is always the number of valid entries in
            // polyLinkHeads. It is also the first polygon number given to run-time connections.
            extras.polyCount = polyCount;
        }
    }
    ChainFreeList(extras.links, 0);
    ResetConnectionPool(extras.connections);
    extras.connectionHead = -1;
}

// Cuts the links that polygons of neighbouring tiles hold to connections starting in this tile,
// then drops the tile's own heads. It reads the tile's coordinates, so the header must still be in
// place when it runs.
void dtNavMesh::removeTileExtras(dtMeshTile* tile)
{
    dtMeshTile* neis[kMaxSideTiles];
    for (int side = 0; side < 8; ++side)
    {
        const int n = getNeighbourTilesAt(tile->header->x, tile->header->y, side, neis, kMaxSideTiles);
        // A link is marked with the side as seen from the tile that holds it. A neighbour found on
        // side 2 holds its links back to this tile under side 6.
        const uint8_t opposite = uint8_t(NavOppositeSide(side));
        for (int k = 0; k < n; ++k)
        {
            NavTileExtras* extras = extrasOf(neis[k]);
            for (int p = 0; p < extras->polyCount; ++p)
                DropLinks(extras->links, extras->polyLinkHeads[p], [&](const NavRunTimeLink& link) { return link.side == opposite; });
        }
    }
    NavTileExtras* extras = extrasOf(tile);
    NavFree(extras->polyLinkHeads);
    extras->polyLinkHeads = nullptr;
    extras->polyCount = 0;
    extras->connectionHead = -1;
}

// Run-time connections have no NavPoly. Their references use the polygon numbers after the tile's
// own: with 200 polygons, number 203 means record 3 of the connection pool.
const NavRunTimeConnection* dtNavMesh::getRunTimeConnection(unsigned int ref) const
{
    const dtMeshTile* tile = getTileByRef(ref);
    if (tile == nullptr)
        return nullptr;
    const NavTileExtras* extras = extrasOf(tile);
    const unsigned int ip = decodePolyIdPoly(ref);
    // Both counts are tested because extras->polyCount is 0 when the heads could not be allocated.
    // Without the header's count, a baked polygon's number would then be taken for a record index.
    if (ip < unsigned(extras->polyCount) || ip < unsigned(tile->header->polyCount))
        return nullptr;
    const unsigned int record = ip - unsigned(extras->polyCount);
    if (record >= unsigned(extras->connections.capacity))
        return nullptr;
    const NavRunTimeConnection* con = &extras->connections.entries[record];
    // A record back on the free list names no connection any more.
    return con->inUse ? con : nullptr;
}

// Takes either kind of reference: a polygon's list leads to connections, a connection's list leads
// to its two end polygons. The result points into the tile's link pool, so it must not be held
// across an addOffMeshConnection, which can move the pool.
const NavRunTimeLink* dtNavMesh::firstRunTimeLink(const dtMeshTile* tile, unsigned int ref) const
{
    const NavTileExtras* extras = extrasOf(tile);
    if (extras == nullptr || tile->header == nullptr)
        return nullptr;
    const unsigned int ip = decodePolyIdPoly(ref);
    int32_t head = -1;
    if (ip < unsigned(extras->polyCount))
    {
        head = extras->polyLinkHeads[ip];
    }
    else
    {
        const NavRunTimeConnection* con = getRunTimeConnection(ref);
        if (con == nullptr)
            return nullptr;
        head = con->firstLink;
    }
    return head == -1 ? nullptr : &extras->links.entries[head];
}

const NavRunTimeLink* dtNavMesh::nextRunTimeLink(const dtMeshTile* tile, const NavRunTimeLink* link) const
{
    const NavTileExtras* extras = extrasOf(tile);
    if (extras == nullptr || link == nullptr || link->next == -1)
        return nullptr;
    return &extras->links.entries[link->next];
}

// Only the pairing of a polygon with a live run-time connection is really looked up. If conRef is
// not such a connection, or polyRef is itself one, the answer is true without a search; a polyRef
// whose tile cannot be found gives false.
bool dtNavMesh::isLinkedToRunTimeConnection(unsigned int polyRef, unsigned int conRef) const
{
    if (getRunTimeConnection(conRef) == nullptr || getRunTimeConnection(polyRef) != nullptr)
        return true;
    const dtMeshTile* tile = getTileByRef(polyRef);
    if (tile == nullptr)
        return false;
    for (const NavRunTimeLink* link = firstRunTimeLink(tile, polyRef); link != nullptr; link = nextRunTimeLink(tile, link))
        if (link->ref == conRef)
            return true;
    return false;
}

// Works in stages: find the tiles, snap both ends to polygons, reserve every pool entry, and only
// then write. Each refusal returns 0 before any list has been changed. The connection is stored in
// the start tile, even when it ends in a neighbour.
unsigned int dtNavMesh::addOffMeshConnection(const float* start, const float* end, int userId, bool bidirectional, int area)
{
    if (m_tileCount == 0 || m_tiles == nullptr)
        return 0;
    int tx, ty;
    if (!calcTileLoc(start, &tx, &ty) || !NavIsFinite(end))
        return 0;
    dtMeshTile* startTile = getTileAt(tx, ty, 0);
    if (startTile == nullptr)
        return 0;
    // The end may lie in the start tile or in a tile directly on one of its eight sides. A
    // connection reaching further finds no end tile and is refused. Both ends use layer 0.
    const uint8_t side = classifyOffMeshPoint(end, startTile->header->bmin, startTile->header->bmax);
    dtMeshTile* endTile = nullptr;
    if (side == kNavInsideTile)
    {
        endTile = startTile;
    }
    else
    {
        dtMeshTile* neis[kMaxSideTiles];
        const int n = getNeighbourTilesAt(tx, ty, side, neis, kMaxSideTiles);
        for (int i = 0; i < n && endTile == nullptr; ++i)
            if (neis[i]->header->layer == 0)
                endTile = neis[i];
    }
    if (endTile == nullptr)
        return 0;

    const float radius = startTile->header->walkableRadius;
    const float climb = startTile->header->walkableClimb;
    const float ext[3] = {radius, climb, radius};
    float startPt[3], endPt[3];
    const unsigned int startPoly = findNearestPolyInTile(startTile, start, ext, startPt);
    const unsigned int endPoly = findNearestPolyInTile(endTile, end, ext, endPt);
    if (startPoly == 0 || endPoly == 0)
        return 0;
    // The horizontal test is a circle, not the square of the search extents. With a radius of 0.5,
    // a snapped point 0.4 away on both axes has a squared distance of 0.32, above 0.25, and is
    // refused.
    if (NavDistSqr2D(startPt, start) > radius * radius || std::fabs(startPt[1] - start[1]) > climb)
        return 0;
    if (NavDistSqr2D(endPt, end) > radius * radius || std::fabs(endPt[1] - end[1]) > climb)
        return 0;
    // Both tiles need their head arrays, since the links are hung on polygons at either end.
    NavTileExtras* startExtras = extrasOf(startTile);
    NavTileExtras* endExtras = extrasOf(endTile);
    if (startExtras->polyLinkHeads == nullptr || endExtras->polyLinkHeads == nullptr)
        return 0;

    const int record = PoolAlloc(startExtras->connections);
    if (record == -1)
        return 0;
    // The connection's polygon number must still fit the reference's bits.
    const uint64_t ip = uint64_t(startExtras->polyCount) + uint64_t(record);
    // With 10 polygon bits the numbers end at 1023, so a tile of 1000 polygons can use records 0
    // to 23. Record 24 would spill into the bits above and name something else.
    if (m_polyBits < 32 && ip >= (uint64_t(1) << m_polyBits))
    {
        PoolFree(startExtras->connections, record);
        return 0;
    }
    const unsigned int conRef = getPolyRefBase(startTile) | unsigned(ip);

    // All links first, so that a pool that cannot grow leaves nothing behind.
    const int toStart = PoolAlloc(startExtras->links);
    // Each allocation is tried only if the one before succeeded, so the first -1 carries through
    // to the rest. The return link comes from the end tile's pool, because a polygon's list can
    // only index its own tile's links.
    const int toEnd = toStart == -1 ? -1 : PoolAlloc(startExtras->links);
    const int fromStart = toEnd == -1 ? -1 : PoolAlloc(startExtras->links);
    const int fromEnd = (fromStart == -1 || !bidirectional) ? -1 : PoolAlloc(endExtras->links);
    if (toStart == -1 || toEnd == -1 || fromStart == -1 || (bidirectional && fromEnd == -1))
    {
        // fromEnd needs no release here: it is the last one taken, so when it succeeded nothing
        // else had failed.
        if (fromStart != -1)
            PoolFree(startExtras->links, fromStart);
        if (toEnd != -1)
            PoolFree(startExtras->links, toEnd);
        if (toStart != -1)
            PoolFree(startExtras->links, toStart);
        PoolFree(startExtras->connections, record);
        return 0;
    }

    // References into the pools are taken only from here on, after the last PoolAlloc, because
    // growth may have moved the entries.
    NavRunTimeConnection& con = startExtras->connections.entries[record];
    NavCopy(con.startPos, start);
    NavCopy(con.endPos, end);
    con.radius = radius;
    // -1 means no override; getCostFactor then uses the cost of the area.
    con.costOverride = -1.0f;
    con.reserved = 0;
    con.bidirectional = bidirectional ? 1 : 0;
    con.side = side;
    con.userId = userId;
    con.firstLink = -1;
    NavCopy(con.snappedStart, startPt);
    NavCopy(con.snappedEnd, endPt);
    con.reservedFloat = 0.0f;
    con.flags = AreaFlags(area);
    con.area = area;
    con.inUse = true;
    // The record's next now serves the tile's list of live connections; while the record is free,
    // the same field serves the free list.
    con.next = startExtras->connectionHead;
    startExtras->connectionHead = record;

    auto fill = [](NavRunTimeLink& link, unsigned int ref, uint8_t edge, uint8_t linkSide, int32_t next) {
        link.ref = ref;
        link.edge = edge;
        link.side = linkSide;
        link.bmin = link.bmax = 0;
        link.next = next;
    };
    NavRunTimeLink* links = startExtras->links.entries;
    // Edge tells which end a link belongs to: 0 for the start, 1 for the end.
    // getOffMeshConnectionPolyEndPoints depends on this to choose the direction. Both links exist
    // for one-way connections too, so that removal can find both polygons.
    fill(links[toStart], startPoly, 0, kNavInsideTile, con.firstLink);
    con.firstLink = toStart;
    fill(links[toEnd], endPoly, 1, kNavInsideTile, con.firstLink);
    con.firstLink = toEnd;
    int32_t& startHead = startExtras->polyLinkHeads[decodePolyIdPoly(startPoly)];
    // Makes the connection reachable from the start polygon. The matching link on the end polygon
    // is added only for two-way connections.
    fill(links[fromStart], conRef, 0, kNavInsideTile, startHead);
    startHead = fromStart;
    if (bidirectional)
    {
        // The head is read after startHead was updated, so when both ends snap to the same polygon
        // the second link is chained in front of the first instead of replacing it.
        int32_t& endHead = endExtras->polyLinkHeads[decodePolyIdPoly(endPoly)];
        // The side is turned round to the end tile's view, which lets removeTileExtras find this
        // link when the start tile goes away. If the connection leaves through side 1, the link is
        // marked 5.
        fill(endExtras->links.entries[fromEnd], conRef, 1, side == kNavInsideTile ? kNavInsideTile : uint8_t(NavOppositeSide(side)),
            endHead);
        endHead = fromEnd;
    }
    advanceChangeStamp();
    return conRef;
}

// Undoes addOffMeshConnection in an order that matters: the connection's own links name the
// polygons to clean up, so they are walked first and freed afterwards. A reference that names no
// live connection is ignored.
void dtNavMesh::removeOffMeshConnection(unsigned int ref)
{
    const NavRunTimeConnection* found = getRunTimeConnection(ref);
    if (found == nullptr)
        return;
    const dtMeshTile* tile = getTileByRef(ref);
    NavTileExtras* extras = extrasOf(tile);
    const int record = int(decodePolyIdPoly(ref) - unsigned(extras->polyCount));
    NavRunTimeConnection& con = extras->connections.entries[record];

    // DropLinks here frees only links from polygon lists, never those of the list being walked, so
    // reading next after the body is sound even when both share one pool.
    for (int32_t j = con.firstLink; j != -1; j = extras->links.entries[j].next)
    {
        const unsigned int polyRef = extras->links.entries[j].ref;
        const dtMeshTile* polyTile = getTileByRef(polyRef);
        NavTileExtras* polyExtras = extrasOf(polyTile);
        // The end polygon's tile may have been removed since; its lists went with it, so there is
        // nothing to unhook.
        if (polyExtras == nullptr)
            continue;
        const unsigned int ip = decodePolyIdPoly(polyRef);
        if (ip >= unsigned(polyExtras->polyCount))
            continue;
        DropLinks(polyExtras->links, polyExtras->polyLinkHeads[ip], [&](const NavRunTimeLink& link) { return link.ref == ref; });
    }
    DropLinks(extras->links, con.firstLink, [](const NavRunTimeLink&) { return true; });
    con.firstLink = -1;

    // Walks the addresses of the next fields, so unlinking the first record and a later one is the
    // same assignment. It must come before PoolFree, which overwrites con.next.
    int32_t* at = &extras->connectionHead;
    while (*at != -1 && *at != record)
        at = &extras->connections.entries[*at].next;
    if (*at == record)
        *at = con.next;
    con.inUse = false;
    PoolFree(extras->connections, record);
    advanceChangeStamp();
}

// Empties every slot at once. Links need no unhooking one by one, because the polygon heads on
// both ends of each connection are reset in the same pass. Pool storage stays allocated.
void dtNavMesh::clearRunTimeConnections()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        NavTileExtras& extras = m_tileExtras[i];
        ChainFreeList(extras.links, 0);
        ResetConnectionPool(extras.connections);
        extras.connectionHead = -1;
        for (int p = 0; p < extras.polyCount; ++p)
            extras.polyLinkHeads[p] = -1;
    }
}

// Gives the two points in the order of travel when arriving from prevRef. Run-time connections
// return the points snapped to the mesh, not those passed in when they were added.
NavStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(unsigned int prevRef, unsigned int ref, float* start, float* end) const
{
    if (ref == 0)
        return kNavFailure | kNavInvalidParam;
    if (const NavRunTimeConnection* con = getRunTimeConnection(ref))
    {
        const dtMeshTile* tile = getTileByRef(ref);
        for (const NavRunTimeLink* link = firstRunTimeLink(tile, ref); link != nullptr; link = nextRunTimeLink(tile, link))
        {
            // A run-time connection must really be linked to prevRef; if no link matches, the call
            // fails instead of assuming a direction.
            if (link->ref != prevRef)
                continue;
            if (link->edge == 0)
            {
                NavCopy(start, con->snappedStart);
                NavCopy(end, con->snappedEnd);
                return kNavSuccess;
            }
            if (link->edge == 1)
            {
                NavCopy(start, con->snappedEnd);
                NavCopy(end, con->snappedStart);
                return kNavSuccess;
            }
            return kNavFailure;
        }
        return kNavFailure;
    }
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    if (poly->getType() != kNavPolyTypeOffMeshConnection)
        return kNavFailure;
    // For a baked connection the link with edge 0 leads to the start polygon. If that is prevRef,
    // or no such link exists, the order stays start to end; otherwise the points are swapped.
    int idx0 = 0, idx1 = 1;
    for (unsigned int i = poly->firstLink; i != kNavNullLink; i = tile->links[i].next)
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
            {
                idx0 = 1;
                idx1 = 0;
            }
            break;
        }
    NavCopy(start, &tile->verts[poly->verts[idx0] * 3]);
    NavCopy(end, &tile->verts[poly->verts[idx1] * 3]);
    return kNavSuccess;
}

bool dtNavMesh::getOffMeshConnectionByRef(unsigned int ref, const NavOffMeshConnection** connection, const NavPoly** poly) const
{
    const dtMeshTile* tile;
    const NavPoly* p;
    if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &p)) || p->getType() != kNavPolyTypeOffMeshConnection)
        return false;
    // Baked connections are the last polygons of the tile, in the same order as their records.
    // With offMeshBase 120, polygon 122 is connection 2.
    const int index = int(decodePolyIdPoly(ref)) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return false;
    if (connection != nullptr)
        *connection = &tile->offMeshConnections[index];
    if (poly != nullptr)
        *poly = p;
    return true;
}

int dtNavMesh::getOffMeshConnectionIndex(unsigned int ref) const
{
    const NavOffMeshConnection* con;
    if (!getOffMeshConnectionByRef(ref, &con, nullptr))
        return -1;
    const dtMeshTile* tile = getTileByRef(ref);
    return int(decodePolyIdPoly(ref)) - tile->header->offMeshBase;
}

// The inverse of getOffMeshConnectionIndex for a given tile. The tile's current salt goes into the
// reference, and 0 stands for no connection.
unsigned int dtNavMesh::encodeOffMeshConnectionRef(int tileIndex, int connectionIndex) const
{
    const dtMeshTile* tile = getTile(tileIndex);
    if (tile == nullptr || tile->header == nullptr || connectionIndex < 0 || connectionIndex >= tile->header->offMeshConCount)
        return 0;
    return encodePolyId(tile->salt, unsigned(tileIndex), unsigned(connectionIndex + tile->header->offMeshBase));
}

NavStatus dtNavMesh::setOffMeshConnectionUserId(unsigned int ref, unsigned int id)
{
    const NavOffMeshConnection* con;
    if (!getOffMeshConnectionByRef(ref, &con, nullptr))
        return kNavFailure;
    // Writes straight into the tile's data, so the id lasts as long as that data does.
    const_cast<NavOffMeshConnection*>(con)->userId = id;
    return kNavSuccess;
}

NavStatus dtNavMesh::getOffMeshConnectionUserId(unsigned int ref, unsigned int* id) const
{
    // Run-time ids are stored signed and returned unsigned: -1 comes back as 4294967295.
    if (const NavRunTimeConnection* runTime = getRunTimeConnection(ref))
    {
        *id = unsigned(runTime->userId);
        return kNavSuccess;
    }
    const NavOffMeshConnection* con;
    if (!getOffMeshConnectionByRef(ref, &con, nullptr))
        return kNavFailure;
    *id = con->userId;
    return kNavSuccess;
}

NavStatus dtNavMesh::setOffMeshConnectionActive(unsigned int ref, int active)
{
    const NavOffMeshConnection* con;
    const NavPoly* poly;
    if (!getOffMeshConnectionByRef(ref, &con, &poly))
        return kNavFailure;
    NavPoly* writable = const_cast<NavPoly*>(poly);
    // Only the value 1 switches on; 2, for instance, switches off. The area is left alone, so the
    // flags can be rebuilt from it: area 5 gives 32 again.
    writable->flags = active == 1 ? AreaFlags(poly->getArea()) : 0u;
    advanceChangeStamp();
    return kNavSuccess;
}

NavStatus dtNavMesh::setOffMeshConnectionCostOverride(unsigned int ref, float cost)
{
    // Written so that a value that is not a number fails the comparison too and, like a negative
    // cost, clears the override. The stored value is thus -1 or at least 0, the same rule tile
    // checking applies to baked connections.
    const float stored = cost >= 0.0f ? cost : -1.0f;
    if (const NavRunTimeConnection* runTime = getRunTimeConnection(ref))
    {
        const_cast<NavRunTimeConnection*>(runTime)->costOverride = stored;
        advanceChangeStamp();
        return kNavSuccess;
    }
    const NavOffMeshConnection* con;
    if (!getOffMeshConnectionByRef(ref, &con, nullptr))
        return kNavFailure;
    const_cast<NavOffMeshConnection*>(con)->costOverride = stored;
    advanceChangeStamp();
    return kNavSuccess;
}

// An override replaces the area's cost, it does not multiply it. A reference that resolves to
// nothing costs FLT_MAX.
float dtNavMesh::getCostFactor(const dtQueryFilter& filter, unsigned int ref) const
{
    // The range test matters for run-time connections, whose area is stored just as the caller
    // gave it; one outside the table costs FLT_MAX.
    auto areaCost = [&](int area) { return (area >= 0 && area < kNavMaxAreas) ? filter.areaCost[area] : FLT_MAX; };
    const dtMeshTile* tile;
    const NavPoly* poly;
    if (!NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
    {
        if (poly->getType() == kNavPolyTypeOffMeshConnection)
        {
            const NavOffMeshConnection* con;
            if (getOffMeshConnectionByRef(ref, &con, nullptr) && con->costOverride != -1.0f)
                return con->costOverride;
        }
        return areaCost(poly->getArea());
    }
    if (const NavRunTimeConnection* con = getRunTimeConnection(ref))
    {
        if (con->costOverride != -1.0f)
            return con->costOverride;
        return areaCost(con->area);
    }
    return FLT_MAX;
}
