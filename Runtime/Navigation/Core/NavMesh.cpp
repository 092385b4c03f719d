/*
 * Keeps a navigation mesh as tiles in a fixed array of slots and links their polygons into a
 * graph. After init, addTile checks a data block, points a slot into it and builds links within
 * the tile, to other layers of its cell and to the eight cells around; removeTile takes them out
 * again. A slot sits either in the free list or in a hash chain of its grid cell, both threaded
 * through the same next field. Polygon references pack salt, slot and polygon index, and removal
 * changes the salt so that old references stop matching. Box queries walk the cells and report
 * polygons in batches.
 */
#include "Runtime/Navigation/Core/NavMesh.h"
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
constexpr int kMaxNeighbourTiles = 32;
constexpr int kQueryBatch = 32;

// Gives at least 1, also for 0, so a table sized by it has a bucket to hash into; 5 gives 8. The
// result stops at the highest power an unsigned int can hold.
unsigned int NextPow2(uint64_t v)
{
    uint64_t p = 1;
    while (p < v)
        p <<= 1;
    return unsigned(p > 0x80000000u ? 0x80000000u : p);
}

// The bit count of the next power of two of v (0 for v <= 1); up to 32.
unsigned int BitsFor(int v)
{
    if (v <= 1)
        return 0;
    uint64_t p = 1;
    unsigned int bits = 0;
    while (p < uint64_t(v))
    {
        p <<= 1;
        ++bits;
    }
    return bits;
}

// Shifting a 32-bit value by 32 or more is undefined in C++; here such a shift gives 0, as if all
// the bits had moved out.
inline unsigned int ShiftLeft(unsigned int v, unsigned int s) { return s >= 32 ? 0u : v << s; }
inline unsigned int ShiftRight(unsigned int v, unsigned int s) { return s >= 32 ? 0u : v >> s; }
// Covers the full width separately, since 1u << 32 is undefined. 0 bits give 0, 4 bits give 15.
inline unsigned int Mask(unsigned int bits) { return bits >= 32 ? 0xffffffffu : (1u << bits) - 1u; }

// Works in unsigned arithmetic, where negative coordinates and overflow wrap in a defined way. The
// mask has to be a power of two minus one, or some buckets could not be reached.
int ComputeTileHash(int x, int y, int mask)
{
    const uint32_t h1 = 0x8da6b343u;
    const uint32_t h2 = 0xd8163841u;
    const uint32_t n = h1 * uint32_t(x) + h2 * uint32_t(y);
    return int(n & uint32_t(mask));
}

// The bounds are inclusive: boxes that share just a face, an edge or a corner overlap.
bool OverlapQuantBounds(const uint16_t* amin, const uint16_t* amax, const uint16_t* bmin, const uint16_t* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] || amin[2] > bmax[2] || amax[2] < bmin[2]);
}

bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] || amin[2] > bmax[2] || amax[2] < bmin[2]);
}

// A float to the 16-bit quantised range without undefined conversions.
uint16_t QuantClamp(float v)
{
    // Written as a negated comparison so that NaN ends up here too and becomes 0.
    if (!(v > 0.0f))
        return 0;
    if (v >= 65535.0f)
        return 65535;
    return uint16_t(v);
}

// NaN fails the first comparison and gives 0, so a quotient of 0 / 0 from an edge without length
// still converts to a defined byte.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Slab geometry of a border edge: its coordinate across the border and its
// two end points as (along, y), ordered by the along coordinate.
float GetSlabCoord(const float* va, int side)
{
    // Sides 0 and 4 are borders of constant x, 2 and 6 of constant z. Diagonal sides have no
    // single coordinate; both edges then get 0, so comparing their positions does not reject them.
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    return 0.0f;
}

// Two tiles can list a shared border edge in opposite directions. Ordering the ends by the
// coordinate along the border makes the two ranges comparable.
void CalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    const int along = (side == 0 || side == 4) ? 2 : 0;
    if (va[along] < vb[along])
    {
        bmin[0] = va[along];
        bmin[1] = va[1];
        bmax[0] = vb[along];
        bmax[1] = vb[1];
    }
    else
    {
        bmin[0] = vb[along];
        bmin[1] = vb[1];
        bmax[0] = va[along];
        bmax[1] = va[1];
    }
}

bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py)
{
    // Both ranges shrink by px at each end, so edges meeting in one point do not connect: 0..1 and
    // 1..2 with px 0.01 give a start of 1.01 and an end of 0.99. An edge narrower than twice px
    // also fails here, before the slopes divide by its width.
    const float minx = std::fmax(amin[0] + px, bmin[0] + px);
    const float maxx = std::fmin(amax[0] - px, bmax[0] - px);
    if (!(minx <= maxx))
        return false;
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak;
    const float amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk;
    const float bmaxy = bd * maxx + bk;
    const float dmin = bminy - aminy;
    const float dmax = bmaxy - amaxy;
    // A height difference that changes sign means the edges cross somewhere in the shared range,
    // however far apart their ends are.
    if (dmin * dmax < 0.0f)
        return true;
    // Compared as squares, so the sign of the difference does not matter. The gap may be up to
    // twice py at either end: with py 0.4, a step of 0.8 still connects.
    const float thr = (py * 2.0f) * (py * 2.0f);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// Hands out the current position as an array and moves past its records. It checks neither size
// nor alignment, so the block has to pass NavCheckTileData first.
template<class T>
T* SectionAt(unsigned char*& at, int count, size_t recordSize)
{
    T* section = reinterpret_cast<T*>(at);
    at += size_t(count) * recordSize;
    return section;
}

// The nearest polygon in one tile to a point, among those a box query reports.
class NearestQuery : public dtQueryCallback
{
public:
    NearestQuery(const dtNavMesh& mesh, const float* center) : m_Mesh(mesh), m_Center(center) {}
    void report(const dtMeshTile* tile, const unsigned int* refs, const NavPoly* const* polys, int count) override
    {
        // One query may report several batches, so the best result is kept in members between
        // calls. The strict comparison keeps the first polygon found when distances are equal.
        for (int i = 0; i < count; ++i)
        {
            float closest[3];
            m_Mesh.closestPointOnPolyInTile(tile, polys[i], m_Center, closest);
            const float d = NavDistSqr(m_Center, closest);
            if (d < m_NearestDistanceSqr)
            {
                m_NearestDistanceSqr = d;
                m_NearestRef = refs[i];
                NavCopy(m_NearestPoint, closest);
            }
        }
    }
    unsigned int m_NearestRef = 0;
    // A polygon without triangles yields a point at FLT_MAX, whose squared distance overflows to
    // infinity. That is not below this start value, so off-mesh connections reported by a tile's
    // tree are never chosen.
    float m_NearestDistanceSqr = FLT_MAX;
    float m_NearestPoint[3] = {0, 0, 0};

private:
    const dtNavMesh& m_Mesh;
    // Kept as a pointer, so the caller's point has to outlive the query object.
    const float* m_Center;
};
} // namespace

dtNavMesh::dtNavMesh() = default;

dtNavMesh::~dtNavMesh() { freeAll(); }

// Both loops depend on m_maxTiles, so it is cleared last. Of the tile blocks only those flagged
// kNavTileFreeData belong to the mesh; the others are left to whoever supplied them.
void dtNavMesh::freeAll()
{
    if (m_tileExtras != nullptr)
    {
        for (int i = 0; i < m_maxTiles; ++i)
        {
            NavFree(m_tileExtras[i].polyLinkHeads);
            NavFree(m_tileExtras[i].links.entries);
            NavFree(m_tileExtras[i].connections.entries);
        }
        NavFree(m_tileExtras);
        m_tileExtras = nullptr;
    }
    if (m_tiles != nullptr)
    {
        for (int i = 0; i < m_maxTiles; ++i)
            if ((m_tiles[i].flags & kNavTileFreeData) != 0)
                NavFree(m_tiles[i].data);
        NavFree(m_tiles);
        m_tiles = nullptr;
    }
    NavFree(m_tileLookup);
    m_tileLookup = nullptr;
    m_nextFree = nullptr;
    m_maxTiles = 0;
    m_tileCount = 0;
}

// Checks everything and allocates before it sets any member, so a failed call leaves the mesh as
// it was.
NavStatus dtNavMesh::init(const NavMeshParams& params, int maxTiles)
{
    if (isInitialized() || maxTiles < 0 || params.maxTiles < 0 || params.maxPolys < 0)
        return kNavFailure | kNavInvalidParam;
    // The grid divides positions by the tile size.
    if (!NavIsFinite(params.origin) || !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f) || !std::isfinite(params.tileWidth) ||
        !std::isfinite(params.tileHeight))
        return kNavFailure | kNavInvalidParam;
    const unsigned int tileBits = BitsFor(params.maxTiles);
    const unsigned int polyBits = BitsFor(params.maxPolys);
    const int saltBits = 32 - int(tileBits) - int(polyBits);
    // Tile and polygon indices share 32 bits with the salt, which needs at least 10 of them. 1000
    // tiles and 4096 polygons take 10 and 12 bits and leave exactly 10; with 4097 polygons only 9
    // would be left and init refuses.
    if (saltBits < 10)
        return kNavFailure | kNavInvalidParam;

    // About one bucket for four tiles, rounded up to a power of two for the hash mask: 100 tiles
    // give 25 and so 32 buckets. Fewer than four tiles still get one bucket.
    const int lutSize = int(NextPow2(uint64_t(maxTiles / 4)));
    dtMeshTile** lookup = static_cast<dtMeshTile**>(NavAlloc(sizeof(dtMeshTile*) * size_t(lutSize)));
    dtMeshTile* tiles = static_cast<dtMeshTile*>(NavAlloc(sizeof(dtMeshTile) * size_t(maxTiles)));
    NavTileExtras* extras = static_cast<NavTileExtras*>(NavAlloc(sizeof(NavTileExtras) * size_t(maxTiles)));
    if (lookup == nullptr || tiles == nullptr || extras == nullptr)
    {
        NavFree(lookup);
        NavFree(tiles);
        NavFree(extras);
        return kNavFailure | kNavOutOfMemory;
    }
    std::memcpy(m_origin, params.origin, sizeof(m_origin));
    m_tileWidth = params.tileWidth;
    m_tileHeight = params.tileHeight;
    m_maxTiles = maxTiles;
    m_tileLutSize = lutSize;
    m_tileLutMask = lutSize - 1;
    m_tileLookup = lookup;
    m_tiles = tiles;
    m_tileExtras = extras;
    std::memset(m_tileLookup, 0, sizeof(dtMeshTile*) * size_t(lutSize));
    std::memset(static_cast<void*>(m_tiles), 0, sizeof(dtMeshTile) * size_t(maxTiles));
    m_nextFree = nullptr;
    // Runs backwards because each slot is pushed to the front of the free list; slot 0 ends up
    // first and is handed out first.
    for (int i = maxTiles - 1; i >= 0; --i)
    {
        // Salts start at 1, since with salt 0 the first polygon of slot 0 would have the reference
        // 0, which means none.
        m_tiles[i].salt = 1;
        m_tiles[i].freeLinkHead = kNavNullLink;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
        // The array is raw memory from NavAlloc, so each element has to be constructed in place
        // before its fields are used.
        new (&m_tileExtras[i]) NavTileExtras();
    }
    m_tileBits = tileBits;
    m_polyBits = polyBits;
    m_saltBits = unsigned(saltBits > 31 ? 31 : saltBits);
    // From the low bits up, a reference holds polygon, tile and salt. With 12 polygon bits and 10
    // tile bits the tile starts at bit 12 and the salt at bit 22, with masks 0xfff and 0x3ff for
    // polygon and tile. These values have to agree with encodePolyId.
    const unsigned int saltShift = m_polyBits + m_tileBits;
    m_saltShift = saltShift >= 32 ? 0u : saltShift;
    m_saltMask = saltShift >= 32 ? 0u : Mask(m_saltBits);
    m_tileShift = m_polyBits >= 32 ? 0u : m_polyBits;
    m_tileMask = m_polyBits >= 32 ? 0u : Mask(m_tileBits);
    m_polyMask = Mask(m_polyBits);
    return kNavSuccess;
}

namespace
{
// The tile set's magic and version, and its tile count (not yet checked
// against the bytes); `data` holds at least the set's header.
NavStatus ReadTileSetHeader(const unsigned char* data, int32_t& numTiles)
{
    uint32_t magic;
    int32_t version;
    // Copied byte by byte instead of read through a cast pointer, so the set may start at any
    // address.
    std::memcpy(&magic, data, 4);
    std::memcpy(&version, data + 4, 4);
    std::memcpy(&numTiles, data + 8, 4);
    if (magic != kNavTileSetMagic)
        return kNavFailure | kNavWrongMagic;
    if (version != kNavTileSetVersion)
        return kNavFailure | kNavWrongVersion;
    return kNavSuccess;
}

// The record at `at`: its tile reference and size, `at` moved past its
// header to the tile's bytes. False when the header or the tile's bytes
// run past the set.
bool ReadTileSetRecord(const unsigned char* data, int dataSize, size_t& at, uint32_t& tileRef, int32_t& tileSize)
{
    // `at` must not exceed dataSize, or the unsigned subtraction would wrap to a huge number.
    // Callers keep to this by advancing only over sizes that passed the test at the end of this
    // function.
    if (size_t(dataSize) - at < kNavTileSetRecordHeaderSize)
        return false;
    std::memcpy(&tileRef, data + at, 4);
    std::memcpy(&tileSize, data + at + 4, 4);
    at += kNavTileSetRecordHeaderSize;
    // A negative size is ruled out before the cast, which would turn it into a very large one.
    return tileSize >= 0 && uint64_t(tileSize) <= uint64_t(dataSize) - at;
}

// A tile's bytes sit at any offset of the set: they are read from a 16-byte
// aligned copy of the navigation memory (null when out of memory).
unsigned char* CopyTileData(const unsigned char* bytes, int32_t size)
{
    unsigned char* copy = static_cast<unsigned char*>(NavAlloc(size_t(size)));
    if (copy != nullptr)
        std::memcpy(copy, bytes, size_t(size));
    return copy;
}
} // namespace

// Walks the set twice. The first pass checks each stored tile without touching the mesh; then init
// creates the slots and the second pass adds each tile under the slot and salt of its stored
// reference.
NavStatus dtNavMesh::initFromTileSet(const unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < int(kNavTileSetHeaderSize))
        return kNavFailure | kNavInvalidParam;
    int32_t numTiles = 0;
    if (const NavStatus header = ReadTileSetHeader(data, numTiles); NavStatusFailed(header))
        return header;
    // Bounds the count by the record headers that would fit in the bytes after the set's header,
    // so a false count is refused before it sizes the slot array.
    if (numTiles < 0 || uint64_t(numTiles) * kNavTileSetRecordHeaderSize > uint64_t(dataSize) - kNavTileSetHeaderSize)
        return kNavFailure | kNavInvalidParam;
    // A mesh is initialised once; its tiles would be lost.
    if (isInitialized())
        return kNavFailure | kNavInvalidParam;
    // An empty set succeeds without calling init. No slots exist then, and addTile goes on
    // refusing tiles until init has run.
    if (numTiles == 0)
    {
        m_tileCount = 0;
        return kNavSuccess;
    }
    NavMeshParams params;
    std::memcpy(params.origin, data + 12, 12);
    std::memcpy(&params.tileWidth, data + 24, 4);
    std::memcpy(&params.tileHeight, data + 28, 4);
    std::memcpy(&params.maxTiles, data + 32, 4);
    std::memcpy(&params.maxPolys, data + 36, 4);
    // m_polyBits is set only by init, so the checking pass works out the same number from the
    // parameters itself.
    const unsigned int polyBits = BitsFor(params.maxPolys);

    // Every record and every tile in it is checked before the mesh changes.
    // A tile's bytes sit at any offset of the set, so each is checked (and
    // later added) from a 16-byte aligned copy.
    size_t at = kNavTileSetHeaderSize;
    for (int i = 0; i < numTiles; ++i)
    {
        uint32_t tileRef = 0;
        int32_t tileSize = 0;
        if (!ReadTileSetRecord(data, dataSize, at, tileRef, tileSize))
            return kNavFailure | kNavInvalidParam;
        if (tileSize != 0 && tileSize < int(kNavTileHeaderSize))
            return kNavFailure | kNavInvalidParam;
        // A record with reference 0 or size 0 holds no tile. It is stepped over, but still counts
        // towards the number of slots.
        if (tileRef != 0 && tileSize != 0)
        {
            unsigned char* copy = CopyTileData(data + at, tileSize);
            if (copy == nullptr)
                return kNavFailure | kNavOutOfMemory;
            const NavStatus check = NavCheckTileData(copy, tileSize, polyBits);
            NavFree(copy);
            if (NavStatusFailed(check))
                return check;
        }
        at += size_t(tileSize);
    }

    NavStatus status = init(params, numTiles);
    if (NavStatusFailed(status))
        return status;
    at = kNavTileSetHeaderSize;
    for (int i = 0; i < numTiles; ++i)
    {
        uint32_t tileRef;
        int32_t tileSize;
        // Reads without bounds tests, because the first pass already walked these same records to
        // the end.
        std::memcpy(&tileRef, data + at, 4);
        std::memcpy(&tileSize, data + at + 4, 4);
        at += kNavTileSetRecordHeaderSize;
        if (tileRef != 0 && tileSize != 0)
        {
            unsigned char* copy = CopyTileData(data + at, tileSize);
            if (copy == nullptr)
                return kNavFailure | kNavOutOfMemory;
            // On success the flag makes the mesh the owner of the copy, to be released with the
            // tile. addTile keeps no pointer to it on failure, so the copy is freed here.
            status = addTile(copy, tileSize, kNavTileFreeData, tileRef, nullptr);
            if (NavStatusFailed(status))
            {
                NavFree(copy);
                return status;
            }
        }
        at += size_t(tileSize);
    }
    return kNavSuccess;
}

NavStatus dtNavMesh::reloadTileFromSet(const unsigned char* data, int dataSize, int index)
{
    // The old tile goes before the set is even looked at, since addTile refuses a second tile in
    // the same cell and layer. If a later step fails, the slot stays empty.
    if (m_tiles != nullptr && index >= 0 && index < m_maxTiles)
    {
        const dtMeshTile* tile = &m_tiles[index];
        if (tile->header != nullptr)
            removeTile(getTileRef(tile), nullptr, nullptr);
    }
    if (data == nullptr || dataSize < int(kNavTileSetHeaderSize))
        return kNavFailure | kNavInvalidParam;
    int32_t numTiles = 0;
    if (const NavStatus header = ReadTileSetHeader(data, numTiles); NavStatusFailed(header))
        return header;
    if (index < 0 || index >= numTiles)
        return kNavFailure;
    size_t at = kNavTileSetHeaderSize;
    // Records differ in length and there is no index, so those before the wanted one have to be
    // stepped through.
    for (int i = 0; i <= index; ++i)
    {
        uint32_t tileRef = 0;
        int32_t tileSize = 0;
        if (!ReadTileSetRecord(data, dataSize, at, tileRef, tileSize))
            return kNavFailure | kNavInvalidParam;
        if (i == index)
        {
            if (tileRef == 0 || tileSize == 0)
                return kNavFailure;
            unsigned char* copy = CopyTileData(data + at, tileSize);
            if (copy == nullptr)
                return kNavFailure | kNavOutOfMemory;
            // Reference 0 asks for the first free slot. If a tile was just removed, that is the
            // slot it left, now with the next salt, so references to the old tile do not match the
            // new one.
            const NavStatus status = addTile(copy, tileSize, kNavTileFreeData, 0, nullptr);
            if (NavStatusFailed(status))
                NavFree(copy);
            return status;
        }
        at += size_t(tileSize);
    }
    return kNavFailure;
}

// With 12 polygon bits and 10 tile bits, salt 1, tile 3 and polygon 5 give 4194304 + 12288 + 5 =
// 4206597. The parts are not masked, so each has to fit its own bits.
unsigned int dtNavMesh::encodePolyId(unsigned int salt, unsigned int tile, unsigned int poly) const
{
    return ShiftLeft(salt, m_polyBits + m_tileBits) | ShiftLeft(tile, m_polyBits) | poly;
}
unsigned int dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    const unsigned int index = unsigned(tile - m_tiles);
    // The polygon part is 0, so the result is also the reference of the tile's first polygon.
    return encodePolyId(tile->salt, index, 0);
}

const dtMeshTile* dtNavMesh::getTile(int i) const { return (i >= 0 && i < m_maxTiles) ? &m_tiles[i] : nullptr; }
dtMeshTile* dtNavMesh::getTile(int i) { return (i >= 0 && i < m_maxTiles) ? &m_tiles[i] : nullptr; }

dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_tileLookup == nullptr)
        return nullptr;
    // Different cells can share a bucket, so the hash only narrows the search and the coordinates
    // have to be compared as well.
    for (dtMeshTile* tile = m_tileLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    return nullptr;
}

// Collects the layers stacked in one cell. Tiles beyond maxTiles are dropped without notice, and
// the most recently added come first because addTile inserts at the head of the chain.
int dtNavMesh::getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    if (m_tileLookup == nullptr)
        return 0;
    int n = 0;
    for (dtMeshTile* tile = m_tileLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y)
        {
            if (n >= maxTiles)
                break;
            tiles[n++] = tile;
        }
    return n;
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    // Widened to 64 bits so that a step from the largest or smallest int does not overflow before
    // it is tested. Sides are numbered as in classifyOffMeshPoint: 0 is +x, 2 is +z, 4 is -x and 6
    // is -z.
    int64_t nx = x, ny = y;
    switch (side)
    {
    case 0: nx++; break;
    case 1: nx++; ny++; break;
    case 2: ny++; break;
    case 3: nx--; ny++; break;
    case 4: nx--; break;
    case 5: nx--; ny--; break;
    case 6: ny--; break;
    case 7: nx++; ny--; break;
    default: return 0;
    }
    // Tile coordinates come from data: a cell beyond the int range has no tiles.
    if (nx < INT_MIN || nx > INT_MAX || ny < INT_MIN || ny > INT_MAX)
        return 0;
    return getTilesAt(int(nx), int(ny), tiles, maxTiles);
}

// Leaves tx and ty untouched when it returns false. Rounding down rather than towards zero keeps
// cells below the origin apart: with origin 0 and width 32, x = -16 is -0.5 and falls in cell -1,
// not 0.
bool dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    if (!NavIsFinite(pos) || !(m_tileWidth > 0.0f) || !(m_tileHeight > 0.0f))
        return false;
    // This is 2 to the 24th: up to there a float holds each whole number exactly, and the value
    // lies well inside int, so the conversion below is defined.
    const float limit = 16777216.0f;
    float qx = (pos[0] - m_origin[0]) / m_tileWidth;
    float qz = (pos[2] - m_origin[2]) / m_tileHeight;
    if (!std::isfinite(qx) || !std::isfinite(qz))
        return false;
    qx = qx < -limit ? -limit : (qx > limit ? limit : qx);
    qz = qz < -limit ? -limit : (qz > limit ? limit : qz);
    *tx = int(std::floor(qx));
    *ty = int(std::floor(qz));
    return true;
}

// Takes the reference as it is, with no test of slot, salt or polygon index. It must name a
// polygon of a tile that is present; an empty slot has no polygon array to point into.
void dtNavMesh::getTileAndPolyByRefUnsafe(unsigned int ref, const dtMeshTile** tile, const NavPoly** poly) const
{
    const unsigned int it = decodePolyIdTile(ref);
    const unsigned int ip = decodePolyIdPoly(ref);
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
}

void dtNavMesh::getTileBox(int* minX, int* minY, int* maxX, int* maxY) const
{
    *minX = m_minTileX;
    *minY = m_minTileY;
    *maxX = m_maxTileX;
    *maxY = m_maxTileY;
}

// Takes the head of the tile's free list. The pool has the fixed size maxLinkCount, so it can run
// out; the callers then leave that link out and carry on.
unsigned int dtNavMesh::allocLink(dtMeshTile* tile)
{
    if (tile->freeLinkHead == kNavNullLink)
        return kNavNullLink;
    const unsigned int link = tile->freeLinkHead;
    tile->freeLinkHead = tile->links[link].next;
    return link;
}

// Overwrites the link's next field, so the caller must have read it and unhooked the link from its
// polygon beforehand.
void dtNavMesh::freeLink(dtMeshTile* tile, unsigned int link)
{
    tile->links[link].next = tile->freeLinkHead;
    tile->freeLinkHead = link;
}

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const unsigned int base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        NavPoly* poly = &tile->polys[i];
        // Empties the polygon's list, connections included, so this has to run before anything
        // else adds links to the tile.
        poly->firstLink = kNavNullLink;
        if (poly->getType() == kNavPolyTypeOffMeshConnection)
            continue;
        // Links are pushed at the front of the list, so going from the last edge to the first
        // leaves them in ascending edge order.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            const uint16_t nei = poly->neis[j];
            // 0 means no neighbour and the external flag marks an edge on the tile border. Other
            // values are the neighbour's index plus one: 5 leads to polygon 4 of the same tile.
            if (nei == 0 || (nei & kNavExternalLink) != 0)
                continue;
            const unsigned int idx = allocLink(tile);
            if (idx == kNavNullLink)
                continue;
            NavLink* link = &tile->links[idx];
            link->ref = base | unsigned(nei - 1);
            link->edge = uint8_t(j);
            link->side = kNavInsideTile;
            link->bmin = link->bmax = 0;
            link->next = poly->firstLink;
            poly->firstLink = idx;
        }
    }
}

// Ties a tile's own connections to the ground. The link from a connection to the polygon below it
// and the link back are separate records, both taken from this tile's pool.
void dtNavMesh::baseOffMeshLinks(dtMeshTile* tile)
{
    const unsigned int base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        NavOffMeshConnection* con = &tile->offMeshConnections[i];
        NavPoly* poly = &tile->polys[con->poly];
        const float ext[3] = {con->radius, tile->header->walkableClimb, con->radius};
        // A connection that leaves the tile gets only its start linked here;
        // connectExtOffMeshLinks handles the far end once the tile it lands on is present.
        const int ends = con->side == kNavInsideTile ? 2 : 1;
        for (int end = 0; end < ends; ++end)
        {
            const float* p = &con->pos[end * 3];
            float nearestPt[3];
            const unsigned int ref = findNearestPolyInTile(tile, p, ext, nearestPt);
            if (ref == 0)
                continue;
            // The search box is square, so it reaches further at its corners than the radius: with
            // radius 1, a point off by 0.9 in x and z is about 1.27 away and is refused.
            if (NavDistSqr2D(nearestPt, p) > con->radius * con->radius)
                continue;
            // Moves the connection's vertex onto the surface that was found. This writes into the
            // tile's data block, while con->pos keeps the original position.
            NavCopy(&tile->verts[poly->verts[end] * 3], nearestPt);

            const unsigned int idx = allocLink(tile);
            if (idx == kNavNullLink)
                continue;
            NavLink* link = &tile->links[idx];
            link->ref = ref;
            link->edge = uint8_t(end);
            link->side = kNavInsideTile;
            link->bmin = link->bmax = 0;
            link->next = poly->firstLink;
            poly->firstLink = idx;

            // The ground at the start always links to the connection. The ground at the far end
            // does so only for a bidirectional one, so a one-way connection cannot be entered from
            // there.
            if (end == 0 || (con->flags & kNavOffMeshBidirectional) != 0)
            {
                const unsigned int tidx = allocLink(tile);
                if (tidx == kNavNullLink)
                    continue;
                NavPoly* landPoly = &tile->polys[decodePolyIdPoly(ref)];
                NavLink* back = &tile->links[tidx];
                back->ref = base | unsigned(con->poly);
                back->edge = 0xff;
                back->side = kNavInsideTile;
                back->bmin = back->bmax = 0;
                back->next = landPoly->firstLink;
                landPoly->firstLink = tidx;
            }
        }
    }
}

// va and vb form an edge of another tile, while side is the border as seen from this tile. Each
// pair in conarea is the shared stretch along the border, in world coordinates.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, unsigned int* con, float* conarea,
    int maxcon) const
{
    if (tile == nullptr || tile->header == nullptr)
        return 0;
    float amin[2], amax[2];
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = GetSlabCoord(va, side);
    const uint16_t match = uint16_t(kNavExternalLink | side);
    const unsigned int base = getPolyRefBase(tile);
    int n = 0;
    for (int i = 0; i < tile->header->polyCount && n < maxcon; ++i)
    {
        const NavPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if (poly->neis[j] != match)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            const float bpos = GetSlabCoord(vc, side);
            // Both edges have to lie on the same border line within 0.01. The negated form also
            // refuses a NaN distance.
            if (!(std::fabs(apos - bpos) <= 0.01f))
                continue;
            float bmin[2], bmax[2];
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            con[n] = base | unsigned(i);
            conarea[n * 2 + 0] = std::fmax(amin[0], bmin[0]);
            conarea[n * 2 + 1] = std::fmin(amax[0], bmax[0]);
            ++n;
            // One shared edge is enough, so a polygon is reported at most once.
            break;
        }
    }
    return n;
}

// Adds links in one direction only, from tile into target; the caller runs it again with the two
// swapped. A side of -1 accepts border edges of any direction and is used between layers of the
// same cell.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr || target == nullptr)
        return;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        NavPoly* poly = &tile->polys[i];
        // A connection's two points form no edges: its ends get their links
        // where connections are linked, and any edge codes it carries are ignored.
        if (poly->getType() == kNavPolyTypeOffMeshConnection)
            continue;
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if ((poly->neis[j] & kNavExternalLink) == 0)
                continue;
            const int dir = poly->neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            // An edge can face several smaller polygons across the border; at most four of them
            // get a link.
            unsigned int nei[4];
            float neia[4 * 2];
            const int nnei = findConnectingPolys(va, vb, target, NavOppositeSide(dir), nei, neia, 4);
            for (int k = 0; k < nnei; ++k)
            {
                const unsigned int idx = allocLink(tile);
                if (idx == kNavNullLink)
                    continue;
                NavLink* link = &tile->links[idx];
                link->ref = nei[k];
                link->edge = uint8_t(j);
                link->side = uint8_t(dir);
                link->next = poly->firstLink;
                poly->firstLink = idx;
                // Diagonal borders keep the whole edge.
                link->bmin = 0;
                link->bmax = 255;
                int axis = -1;
                if (dir == 0 || dir == 4)
                    axis = 2;
                else if (dir == 2 || dir == 6)
                    axis = 0;
                if (axis >= 0)
                {
                    // Turns the shared stretch into a fraction of the edge from va to vb. For an
                    // edge from 10 to 0 with 2.5..5 shared, the values are 0.75 and 0.5; they are
                    // swapped because the edge runs downwards, then stored as 127 and 191.
                    float tmin = (neia[k * 2 + 0] - va[axis]) / (vb[axis] - va[axis]);
                    float tmax = (neia[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                    if (tmin > tmax)
                    {
                        const float t = tmin;
                        tmin = tmax;
                        tmax = t;
                    }
                    link->bmin = uint8_t(Clamp01(tmin) * 255.0f);
                    link->bmax = uint8_t(Clamp01(tmax) * 255.0f);
                }
            }
        }
    }
}

// Here target owns the connections and tile is where their far ends may land. side points from
// tile to target, so the connections wanted are those marked with the opposite side.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr || target == nullptr)
        return;
    const uint8_t want = side == -1 ? kNavInsideTile : uint8_t(NavOppositeSide(side));
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        NavOffMeshConnection* con = &target->offMeshConnections[i];
        if (con->side != want)
            continue;
        NavPoly* targetPoly = &target->polys[con->poly];
        const float ext[3] = {con->radius, target->header->walkableClimb, con->radius};
        // Only the second end is looked up; baseOffMeshLinks dealt with the start when target was
        // added.
        const float* p = &con->pos[3];
        float nearestPt[3];
        const unsigned int ref = findNearestPolyInTile(tile, p, ext, nearestPt);
        if (ref == 0)
            continue;
        if (NavDistSqr2D(nearestPt, p) > con->radius * con->radius)
            continue;
        NavCopy(&target->verts[targetPoly->verts[1] * 3], nearestPt);

        const unsigned int idx = allocLink(target);
        if (idx != kNavNullLink)
        {
            NavLink* link = &target->links[idx];
            link->ref = ref;
            link->edge = 1;
            link->side = want;
            link->bmin = link->bmax = 0;
            link->next = targetPoly->firstLink;
            targetPoly->firstLink = idx;
        }
        if ((con->flags & kNavOffMeshBidirectional) != 0)
        {
            // A link lives in the pool of the tile whose polygon owns it, so the way back comes
            // from tile's pool although the way out came from target's. Either can be missing if
            // its pool is empty.
            const unsigned int tidx = allocLink(tile);
            if (tidx != kNavNullLink)
            {
                NavPoly* landPoly = &tile->polys[decodePolyIdPoly(ref)];
                NavLink* back = &tile->links[tidx];
                back->ref = getPolyRefBase(target) | unsigned(con->poly);
                back->edge = 0xff;
                back->side = side == -1 ? kNavInsideTile : uint8_t(side);
                back->bmin = back->bmax = 0;
                back->next = landPoly->firstLink;
                landPoly->firstLink = tidx;
            }
        }
    }
}

void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    // A tile's links to itself need no removal, as they disappear together with its block.
    if (tile == nullptr || target == nullptr || tile == target)
        return;
    const unsigned int targetNum = decodePolyIdTile(getTileRef(target));
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        NavPoly* poly = &tile->polys[i];
        unsigned int j = poly->firstLink;
        unsigned int prev = kNavNullLink;
        while (j != kNavNullLink)
        {
            // Read before the link may be freed, because freeLink reuses the field for the free
            // list.
            const unsigned int next = tile->links[j].next;
            // Every link of another tile into the target's slot goes, also a
            // connection's back link between layers of one cell, which is
            // marked as inside (255): kept, it would outlive the target and
            // lead into whatever tile takes the slot next.
            if (decodePolyIdTile(tile->links[j].ref) == targetNum)
            {
                if (prev == kNavNullLink)
                    poly->firstLink = next;
                else
                    tile->links[prev].next = next;
                freeLink(tile, j);
            }
            else
            {
                prev = j;
            }
            j = next;
        }
    }
}

// The block is used in place and written to, so it must stay where it is while the tile exists.
// The mesh takes it over only on success and only with kNavTileFreeData; after a failure it still
// belongs to the caller.
NavStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, unsigned int lastRef, unsigned int* result)
{
    if (m_tiles == nullptr)
        return kNavFailure | kNavInvalidParam;
    const NavStatus check = NavCheckTileData(data, dataSize, m_polyBits);
    if (NavStatusFailed(check))
        return check;
    NavTileHeader* header = reinterpret_cast<NavTileHeader*>(data);
    // A cell and layer can hold one tile, so the old one has to be removed before its replacement
    // is added.
    if (getTileAt(header->x, header->y, header->layer) != nullptr)
        return kNavFailure;

    dtMeshTile* tile = nullptr;
    // Without lastRef the tile takes the first free slot and that slot's current salt. With it,
    // slot and salt are restored from the reference, so polygon references saved earlier are valid
    // again.
    if (lastRef == 0)
    {
        if (m_nextFree == nullptr)
            return kNavFailure | kNavOutOfMemory;
        tile = m_nextFree;
        m_nextFree = tile->next;
        tile->next = nullptr;
    }
    else
    {
        const unsigned int tileIndex = decodePolyIdTile(lastRef);
        const unsigned int salt = decodePolyIdSalt(lastRef);
        if (tileIndex >= unsigned(m_maxTiles))
            return kNavFailure | kNavOutOfMemory;
        // A salt of 0 would give the slot's first polygon the reference 0,
        // which means none.
        if (salt == 0)
            return kNavFailure | kNavInvalidParam;
        dtMeshTile* target = &m_tiles[tileIndex];
        dtMeshTile* prev = nullptr;
        tile = m_nextFree;
        // Only a free slot is in this list, so a slot already in use is not found and the call
        // fails with the out-of-memory status.
        while (tile != nullptr && tile != target)
        {
            prev = tile;
            tile = tile->next;
        }
        if (tile != target)
            return kNavFailure | kNavOutOfMemory;
        if (prev == nullptr)
            m_nextFree = tile->next;
        else
            prev->next = tile->next;
        tile->salt = salt;
    }

    const int h = ComputeTileHash(header->x, header->y, m_tileLutMask);
    // No failure return follows from here on, so a refused tile leaves the lookup and the free
    // list unchanged. The slot has already left the free list, so its next field can now carry the
    // hash chain.
    tile->next = m_tileLookup[h];
    m_tileLookup[h] = tile;

    // The sections follow the header in this fixed order without gaps. Changing the order or a
    // record size changes the data format.
    unsigned char* at = data + sizeof(NavTileHeader);
    tile->verts = SectionAt<float>(at, header->vertCount, 12);
    tile->polys = SectionAt<NavPoly>(at, header->polyCount, sizeof(NavPoly));
    tile->links = SectionAt<NavLink>(at, header->maxLinkCount, sizeof(NavLink));
    tile->detailMeshes = SectionAt<NavPolyDetail>(at, header->detailMeshCount, sizeof(NavPolyDetail));
    tile->detailVerts = SectionAt<float>(at, header->detailVertCount, 12);
    tile->detailTris = SectionAt<uint16_t>(at, header->detailTriCount, kNavDetailTriSize);
    tile->bvNodes = SectionAt<NavBVNode>(at, header->bvNodeCount, sizeof(NavBVNode));
    tile->offMeshConnections = SectionAt<NavOffMeshConnection>(at, header->offMeshConCount, sizeof(NavOffMeshConnection));
    // A null tree makes queryPolygonsInTile go through the polygons one by one.
    if (header->bvNodeCount == 0)
        tile->bvNodes = nullptr;

    // Chains the unused link records into the tile's pool. This has to happen before the connect
    // functions, which draw from it.
    tile->freeLinkHead = kNavNullLink;
    if (header->maxLinkCount > 0)
    {
        tile->freeLinkHead = 0;
        for (int i = 0; i < header->maxLinkCount - 1; ++i)
            tile->links[i].next = unsigned(i + 1);
        tile->links[header->maxLinkCount - 1].next = kNavNullLink;
    }

    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // These read the sections through tile->header, so the slot has to be filled in first.
    // connectIntLinks comes first because it resets the link lists that the others extend.
    connectIntLinks(tile);
    baseOffMeshLinks(tile);

    dtMeshTile* neis[kMaxNeighbourTiles];
    int nneis = getTilesAt(header->x, header->y, neis, kMaxNeighbourTiles);
    for (int j = 0; j < nneis; ++j)
    {
        // The tile is already in the lookup, so the search of its own cell finds it too.
        if (neis[j] == tile)
            continue;
        connectExtLinks(tile, neis[j], -1);
        connectExtLinks(neis[j], tile, -1);
        connectExtOffMeshLinks(tile, neis[j], -1);
        connectExtOffMeshLinks(neis[j], tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        nneis = getNeighbourTilesAt(header->x, header->y, side, neis, kMaxNeighbourTiles);
        for (int j = 0; j < nneis; ++j)
        {
            // Each pair of neighbours is linked both ways. A tile in cell (3, 3) finds (4, 3) on
            // side 0, and that neighbour in turn reaches it through side 4.
            connectExtLinks(tile, neis[j], side);
            connectExtLinks(neis[j], tile, NavOppositeSide(side));
            connectExtOffMeshLinks(tile, neis[j], side);
            connectExtOffMeshLinks(neis[j], tile, NavOppositeSide(side));
        }
    }

    if (result != nullptr)
        *result = getTileRef(tile);
    resetTileExtras(int(tile - m_tiles), header->polyCount);

    ++m_tileCount;
    // The box only grows; removeTile does not shrink it. It may therefore cover cells that are now
    // empty, which costs a query some lookups but loses no tile.
    m_minTileX = header->x < m_minTileX ? header->x : m_minTileX;
    m_minTileY = header->y < m_minTileY ? header->y : m_minTileY;
    m_maxTileX = header->x > m_maxTileX ? header->x : m_maxTileX;
    m_maxTileY = header->y > m_maxTileY ? header->y : m_maxTileY;
    return kNavSuccess;
}

NavStatus dtNavMesh::removeTile(unsigned int ref, unsigned char** data, int* dataSize)
{
    if (ref == 0 || m_tiles == nullptr)
        return kNavFailure | kNavInvalidParam;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    const unsigned int salt = decodePolyIdSalt(ref);
    if (tileIndex >= unsigned(m_maxTiles))
        return kNavFailure | kNavInvalidParam;
    dtMeshTile* tile = &m_tiles[tileIndex];
    // The salt has to match, so a reference from before the slot's last removal is refused even if
    // a new tile sits there now.
    if (tile->salt != salt || tile->header == nullptr)
        return kNavFailure | kNavInvalidParam;

    // Runs while the tile still has its header, polygons and links; further down these are gone.
    removeTileExtras(tile);

    const int h = ComputeTileHash(tile->header->x, tile->header->y, m_tileLutMask);
    dtMeshTile* prev = nullptr;
    // The slot has to leave its hash chain before its next field is reused for the free list.
    for (dtMeshTile* cur = m_tileLookup[h]; cur != nullptr; prev = cur, cur = cur->next)
        if (cur == tile)
        {
            if (prev == nullptr)
                m_tileLookup[h] = cur->next;
            else
                prev->next = cur->next;
            break;
        }

    // Neighbours give back the links that lead here. The searches take the cell from tile->header,
    // which lies inside the data block, so they have to finish before the block is freed.
    dtMeshTile* neis[kMaxNeighbourTiles];
    int nneis = getTilesAt(tile->header->x, tile->header->y, neis, kMaxNeighbourTiles);
    for (int j = 0; j < nneis; ++j)
        if (neis[j] != tile)
            unconnectExtLinks(neis[j], tile);
    for (int side = 0; side < 8; ++side)
    {
        nneis = getNeighbourTilesAt(tile->header->x, tile->header->y, side, neis, kMaxNeighbourTiles);
        for (int j = 0; j < nneis; ++j)
            unconnectExtLinks(neis[j], tile);
    }

    // Either the mesh frees the block and reports null and 0, or the block goes back to the caller
    // through data and dataSize.
    if ((tile->flags & kNavTileFreeData) != 0)
    {
        NavFree(tile->data);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }

    tile->header = nullptr;
    tile->flags = 0;
    tile->freeLinkHead = kNavNullLink;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvNodes = nullptr;
    tile->offMeshConnections = nullptr;
    tile->data = nullptr;
    tile->dataSize = 0;

    // Makes the references handed out so far fail the salt test. With 10 salt bits, 1023 is
    // followed by 0 after masking, which is then raised to 1 because salt 0 is not allowed.
    tile->salt = (tile->salt + 1) & Mask(m_saltBits);
    if (tile->salt == 0)
        tile->salt = 1;
    // The slot goes to the head of the free list and is thus the next one used by addTile without
    // a lastRef.
    tile->next = m_nextFree;
    m_nextFree = tile;
    --m_tileCount;
    return kNavSuccess;
}

// The callback may be called several times, with up to kQueryBatch polygons each, or not at all.
// The tests are between boxes, so a reported polygon may still lie outside the query box.
NavStatus dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents, dtQueryCallback& callback) const
{
    if (tile == nullptr || tile->header == nullptr)
        return kNavFailure | kNavInvalidParam;
    // A box that is not finite overlaps nothing.
    if (!NavIsFinite(center) || !NavIsFinite(extents))
        return kNavSuccess;
    float qmin[3], qmax[3];
    NavSub(qmin, center, extents);
    NavAdd(qmax, center, extents);
    // Finite inputs can still overflow to infinity when added or subtracted, so the sums are
    // tested as well.
    if (!NavIsFinite(qmin) || !NavIsFinite(qmax))
        return kNavSuccess;

    unsigned int refs[kQueryBatch];
    const NavPoly* polys[kQueryBatch];
    int n = 0;
    const unsigned int base = getPolyRefBase(tile);
    auto emit = [&](int polyIndex) {
        refs[n] = base | unsigned(polyIndex);
        polys[n] = &tile->polys[polyIndex];
        // Sends a full batch at once, so n is always a free index when the next polygon arrives.
        if (++n == kQueryBatch)
        {
            callback.report(tile, refs, polys, n);
            n = 0;
        }
    };

    if (tile->bvNodes != nullptr)
    {
        const float* tbmin = tile->header->bmin;
        const float* tbmax = tile->header->bmax;
        // Clamped to the tile, a box beside it would meet the polygons along
        // that side.
        if (!OverlapBounds(qmin, qmax, tbmin, tbmax))
            return kNavSuccess;
        const float qfac = tile->header->bvQuantFactor;
        uint16_t bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            const float lo = std::fmin(std::fmax(qmin[k], tbmin[k]), tbmax[k]) - tbmin[k];
            const float hi = std::fmin(std::fmax(qmax[k], tbmin[k]), tbmax[k]) - tbmin[k];
            // Rounds outwards so that quantising cannot lose an overlap: the minimum drops to an
            // even number, the maximum rises to an odd one. With a factor of 10, an offset of 0.55
            // becomes 4 as a minimum and 7 as a maximum.
            bmin[k] = uint16_t(QuantClamp(qfac * lo) & 0xfffe);
            bmax[k] = uint16_t(QuantClamp(qfac * hi + 1.0f) | 1);
        }
        const NavBVNode* node = tile->bvNodes;
        const NavBVNode* end = tile->bvNodes + tile->header->bvNodeCount;
        while (node < end)
        {
            const bool overlap = OverlapQuantBounds(bmin, bmax, node->bmin, node->bmax);
            // Nodes are stored parent first. A value of 0 or more is a leaf's polygon index, while
            // a negative one tells how many nodes to jump to get past the whole branch.
            const bool leaf = node->i >= 0;
            if (leaf && overlap)
                emit(node->i);
            // An overlapping inner node leads on to its first child, the next in the array. A
            // branch that is missed is skipped in one step: -7 moves on by seven nodes.
            if (overlap || leaf)
                ++node;
            else
                node += -node->i;
        }
    }
    else
    {
        // Without a tree, each polygon's bounds are built from its vertices. Connections are left
        // out, as they have no surface.
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const NavPoly* p = &tile->polys[i];
            if (p->getType() == kNavPolyTypeOffMeshConnection)
                continue;
            float bmin[3], bmax[3];
            NavCopy(bmin, &tile->verts[p->verts[0] * 3]);
            NavCopy(bmax, bmin);
            for (int j = 1; j < p->vertCount; ++j)
            {
                const float* v = &tile->verts[p->verts[j] * 3];
                for (int k = 0; k < 3; ++k)
                {
                    bmin[k] = std::fmin(bmin[k], v[k]);
                    bmax[k] = std::fmax(bmax[k], v[k]);
                }
            }
            if (OverlapBounds(qmin, qmax, bmin, bmax))
                emit(i);
        }
    }
    // Delivers the last batch, which is not full.
    if (n > 0)
        callback.report(tile, refs, polys, n);
    return kNavSuccess;
}

// Having nothing to search, or a box that is not finite, counts as success without any report, so
// callers have to judge by the callback and not by the status.
NavStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback& callback) const
{
    if (m_tiles == nullptr || m_tileCount == 0 || !NavIsFinite(center) || !NavIsFinite(extents))
        return kNavSuccess;
    float bmin[3], bmax[3];
    NavSub(bmin, center, extents);
    NavAdd(bmax, center, extents);
    int minx, miny, maxx, maxy;
    if (!calcTileLoc(bmin, &minx, &miny) || !calcTileLoc(bmax, &maxx, &maxy))
        return kNavSuccess;
    // Limits the range to cells that have ever held a tile, so a huge query box does not walk
    // empty space.
    minx = minx > m_minTileX ? minx : m_minTileX;
    miny = miny > m_minTileY ? miny : m_minTileY;
    maxx = maxx < m_maxTileX ? maxx : m_maxTileX;
    maxy = maxy < m_maxTileY ? maxy : m_maxTileY;
    if (minx > maxx || miny > maxy)
        return kNavSuccess;
    // Counted in 64 bits: a range of 65536 by 65536 cells would already overflow an int.
    const int64_t cells = (int64_t(maxx) - minx + 1) * (int64_t(maxy) - miny + 1);
    if (cells > int64_t(m_maxTiles))
    {
        // Tiles far apart span a box of more cells than there are tiles:
        // visit the tiles instead of the cells.
        for (int i = 0; i < m_maxTiles; ++i)
        {
            const dtMeshTile* tile = &m_tiles[i];
            if (tile->header != nullptr && tile->header->x >= minx && tile->header->x <= maxx && tile->header->y >= miny &&
                tile->header->y <= maxy)
                queryPolygonsInTile(tile, center, extents, callback);
        }
        return kNavSuccess;
    }
    dtMeshTile* tiles[kMaxNeighbourTiles];
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x)
        {
            const int n = getTilesAt(x, y, tiles, kMaxNeighbourTiles);
            for (int j = 0; j < n; ++j)
                queryPolygonsInTile(tiles[j], center, extents, callback);
        }
    return kNavSuccess;
}

// Returns 0 and leaves nearestPt untouched when nothing is found. Distance is measured in 3D, and
// only polygons whose bounds meet the box compete, so a nearer one outside the box is not seen.
unsigned int dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const
{
    NearestQuery query(*this, center);
    queryPolygonsInTile(tile, center, extents, query);
    if (query.m_NearestRef != 0 && nearestPt != nullptr)
        NavCopy(nearestPt, query.m_NearestPoint);
    return query.m_NearestRef;
}

void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* closest) const
{
    // These values stay if no triangle is considered, which tells the caller that there is no
    // point.
    closest[0] = closest[1] = closest[2] = FLT_MAX;
    float best = FLT_MAX;
    auto consider = [&](const float* a, const float* b, const float* c) {
        float pt[3];
        closestPtPointTriangle(pt, pos, a, b, c);
        const float d = NavDistSqr(pos, pt);
        if (d < best)
        {
            best = d;
            NavCopy(closest, pt);
        }
    };
    // A connection is two points, no triangles, and has no detail record.
    if (poly->getType() == kNavPolyTypeOffMeshConnection)
        return;
    if ((tile->header->meshFlags & kNavTileNoDetail) != 0)
    {
        // Without detail data the polygon is split into a fan around its first vertex: five
        // vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < poly->vertCount; ++i)
            consider(&tile->verts[poly->verts[0] * 3], &tile->verts[poly->verts[i] * 3], &tile->verts[poly->verts[i + 1] * 3]);
        return;
    }
    // Detail records are matched by polygon index, so poly has to point into this tile's own
    // array.
    const unsigned int ip = unsigned(poly - tile->polys);
    const NavPolyDetail* detail = &tile->detailMeshes[ip];
    for (int j = 0; j < detail->triCount; ++j)
    {
        // Each triangle takes four values, of which the first three are its corners.
        const uint16_t* t = &tile->detailTris[(size_t(detail->triBase) + j) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Indices below vertCount name the polygon's own corners, higher ones the extra detail
            // vertices. With four corners and a vertBase of 10, index 6 is detail vertex 10 + (6 -
            // 4) = 12.
            if (t[k] < poly->vertCount)
                v[k] = &tile->verts[poly->verts[t[k]] * 3];
            else
                v[k] = &tile->detailVerts[(size_t(detail->vertBase) + (t[k] - poly->vertCount)) * 3];
        }
        consider(v[0], v[1], v[2]);
    }
}
