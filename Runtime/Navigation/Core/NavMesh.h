#pragma once
#include <cstdint>
#include "Runtime/Navigation/Core/NavMeshTile.h"
#include "Runtime/Navigation/Core/NavMeshTileExtras.h"
#include "Runtime/Navigation/Core/NavStatus.h"

class dtQueryFilter;

// One tile slot. `header` null: the slot is empty.
struct dtMeshTile
{
    uint32_t salt;
    uint32_t freeLinkHead;
    NavTileHeader* header;
    NavPoly* polys;
    float* verts;
    NavLink* links;
    NavPolyDetail* detailMeshes;
    float* detailVerts;
    uint16_t* detailTris; // four per triangle: three vertex indices and flags
    NavBVNode* bvNodes;
    NavOffMeshConnection* offMeshConnections;
    unsigned char* data;
    int32_t dataSize;
    int32_t flags;
    dtMeshTile* next;
};

// The grid of a mesh and the sizes its references are cut for.
struct NavMeshParams
{
    float origin[3];
    float tileWidth;  // along x
    float tileHeight; // along z
    int maxTiles;
    int maxPolys;
};

// Receives the polygons that overlap a box, in batches of at most 32.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    virtual void report(const dtMeshTile* tile, const unsigned int* refs, const NavPoly* const* polys, int count) = 0;
};

// The walkable surface as a grid of tiles, with 32-bit polygon references
// (salt, tile index, polygon index from high to low bits).
class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    NavStatus init(const NavMeshParams& params, int maxTiles);
    // A whole mesh from a tile set ("MSET"). Every tile is checked before the
    // first is added; a malformed set leaves the mesh as it was.
    NavStatus initFromTileSet(const unsigned char* data, int dataSize);
    NavStatus reloadTileFromSet(const unsigned char* data, int dataSize, int index);

    // Adds a tile. The data must stay alive while the tile is in the mesh;
    // with flags kNavTileFreeData the mesh frees it (NavFree) on removal.
    // The mesh writes into the data (links and the snapped ends of off-mesh
    // connections). Malformed data is refused with invalid parameter before
    // anything is added.
    NavStatus addTile(unsigned char* data, int dataSize, int flags, unsigned int lastRef, unsigned int* result);
    NavStatus removeTile(unsigned int ref, unsigned char** data, int* dataSize);

    unsigned int getTileRef(const dtMeshTile* tile) const;
    unsigned int getPolyRefBase(const dtMeshTile* tile) const { return getTileRef(tile); }
    const dtMeshTile* getTile(int i) const;
    dtMeshTile* getTile(int i);
    int getMaxTiles() const { return m_maxTiles; }
    int getTileCount() const { return m_tileCount; }
    dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    // The grid cell of a position; false (tx and ty untouched) when the
    // position is not finite.
    bool calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtMeshTile* getTileByRef(unsigned int ref) const;
    NavStatus getTileAndPolyByRef(unsigned int ref, const dtMeshTile** tile, const NavPoly** poly) const;
    void getTileAndPolyByRefUnsafe(unsigned int ref, const dtMeshTile** tile, const NavPoly** poly) const;
    bool isValidPolyRef(unsigned int ref) const;

    NavStatus queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents, dtQueryCallback& callback) const;
    NavStatus queryPolygons(const float* center, const float* extents, dtQueryCallback& callback) const;
    unsigned int findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* closest) const;

    unsigned int encodePolyId(unsigned int salt, unsigned int tile, unsigned int poly) const;
    unsigned int decodePolyIdSalt(unsigned int ref) const;
    unsigned int decodePolyIdTile(unsigned int ref) const;
    unsigned int decodePolyIdPoly(unsigned int ref) const;

    unsigned int getSaltBits() const { return m_saltBits; }
    unsigned int getTileBits() const { return m_tileBits; }
    unsigned int getPolyBits() const { return m_polyBits; }
    int getTileLutSize() const { return m_tileLutSize; }
    int getChangeStamp() const { return m_changeStamp; }
    const float* getOrigin() const { return m_origin; }
    float getTileWidth() const { return m_tileWidth; }
    float getTileHeight() const { return m_tileHeight; }
    void getTileBox(int* minX, int* minY, int* maxX, int* maxY) const;
    bool isInitialized() const { return m_tiles != nullptr || m_tileLookup != nullptr; }

    // Run-time off-mesh connections and the baked ones' switches.
    unsigned int addOffMeshConnection(const float* start, const float* end, int userId, bool bidirectional, int area);
    // A reference that names no connection in use is ignored.
    void removeOffMeshConnection(unsigned int ref);
    void clearRunTimeConnections();
    const NavRunTimeConnection* getRunTimeConnection(unsigned int ref) const;
    const NavRunTimeLink* firstRunTimeLink(const dtMeshTile* tile, unsigned int ref) const;
    const NavRunTimeLink* nextRunTimeLink(const dtMeshTile* tile, const NavRunTimeLink* link) const;
    bool isLinkedToRunTimeConnection(unsigned int polyRef, unsigned int conRef) const;
    NavStatus getOffMeshConnectionPolyEndPoints(unsigned int prevRef, unsigned int ref, float* start, float* end) const;
    bool getOffMeshConnectionByRef(unsigned int ref, const NavOffMeshConnection** connection, const NavPoly** poly) const;
    int getOffMeshConnectionIndex(unsigned int ref) const;
    unsigned int encodeOffMeshConnectionRef(int tileIndex, int connectionIndex) const;
    NavStatus setOffMeshConnectionUserId(unsigned int ref, unsigned int id);
    NavStatus getOffMeshConnectionUserId(unsigned int ref, unsigned int* id) const;
    NavStatus setOffMeshConnectionActive(unsigned int ref, int active);
    NavStatus setOffMeshConnectionCostOverride(unsigned int ref, float cost);
    // The cost per unit of distance of a reference under a filter;
    // 3.4028235e38 for a reference that names nothing.
    float getCostFactor(const dtQueryFilter& filter, unsigned int ref) const;
    const NavTileExtras* getTileExtras(int i) const;

private:
    void freeAll();
    void advanceChangeStamp();
    unsigned int allocLink(dtMeshTile* tile);
    void freeLink(dtMeshTile* tile, unsigned int link);
    void connectIntLinks(dtMeshTile* tile);
    void baseOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, unsigned int* con, float* conarea,
        int maxcon) const;
    void resetTileExtras(int slot, int polyCount);
    void removeTileExtras(dtMeshTile* tile);
    NavTileExtras* extrasOf(const dtMeshTile* tile) const;

    NavTileExtras* m_tileExtras = nullptr;
    float m_origin[3] = {0, 0, 0};
    float m_tileWidth = 0.0f;
    float m_tileHeight = 0.0f;
    int m_maxTiles = 0;
    int m_tileLutSize = 0;
    int m_tileLutMask = 0;
    int m_tileCount = 0;
    dtMeshTile** m_tileLookup = nullptr;
    dtMeshTile* m_nextFree = nullptr;
    dtMeshTile* m_tiles = nullptr;
    unsigned int m_saltBits = 0;
    unsigned int m_tileBits = 0;
    unsigned int m_polyBits = 0;
    // The decode of a reference, worked out once from the bit counts: a
    // field whose shift reaches 32 bits or more reads as 0.
    unsigned int m_saltShift = 0;
    unsigned int m_saltMask = 0;
    unsigned int m_tileShift = 0;
    unsigned int m_tileMask = 0;
    unsigned int m_polyMask = 0;
    int m_changeStamp = 1;
    int m_minTileX = 2147483647;
    int m_minTileY = 2147483647;
    int m_maxTileX = -2147483647 - 1;
    int m_maxTileY = -2147483647 - 1;
};

// The change stamp after `stamp`: it counts on through the negative numbers
// and skips 0 (-1 is followed by 1).
int NavNextChangeStamp(int stamp);

// Whether a tile's bytes follow every rule of the format: header, section
// sizes, polygons, detail meshes, the BV tree and off-mesh connections.
// Success, wrong magic, wrong version or invalid parameter; polyBits bounds
// the polygon count that references can hold.
NavStatus NavCheckTileData(const unsigned char* data, int64_t dataSize, unsigned int polyBits);

// The reference look-ups of every search step, defined here so that the
// search loops inline them.

inline unsigned int dtNavMesh::decodePolyIdSalt(unsigned int ref) const { return (ref >> m_saltShift) & m_saltMask; }
inline unsigned int dtNavMesh::decodePolyIdTile(unsigned int ref) const { return (ref >> m_tileShift) & m_tileMask; }
inline unsigned int dtNavMesh::decodePolyIdPoly(unsigned int ref) const { return ref & m_polyMask; }

inline const dtMeshTile* dtNavMesh::getTileByRef(unsigned int ref) const
{
    if (ref == 0 || m_tiles == nullptr)
        return nullptr;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    const unsigned int salt = decodePolyIdSalt(ref);
    if (tileIndex >= unsigned(m_maxTiles))
        return nullptr;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (tile->salt != salt || tile->header == nullptr)
        return nullptr;
    return tile;
}

inline NavStatus dtNavMesh::getTileAndPolyByRef(unsigned int ref, const dtMeshTile** tile, const NavPoly** poly) const
{
    if (ref == 0)
        return kNavFailure;
    const unsigned int salt = decodePolyIdSalt(ref);
    const unsigned int it = decodePolyIdTile(ref);
    const unsigned int ip = decodePolyIdPoly(ref);
    if (m_tiles == nullptr || it >= unsigned(m_maxTiles))
        return kNavFailure | kNavInvalidParam;
    const dtMeshTile* t = &m_tiles[it];
    if (t->salt != salt || t->header == nullptr || ip >= unsigned(t->header->polyCount))
        return kNavFailure | kNavInvalidParam;
    *tile = t;
    *poly = &t->polys[ip];
    return kNavSuccess;
}

inline bool dtNavMesh::isValidPolyRef(unsigned int ref) const
{
    const dtMeshTile* tile;
    const NavPoly* poly;
    return !NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly));
}
