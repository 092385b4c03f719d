#pragma once
#include <cstddef>
#include <cstdint>

// The tile format (version 13): one block of little-endian, 4-byte aligned
// sections that follow each other without padding. The records below are
// the sections' exact layouts; the mesh points into a tile's bytes with them.

constexpr uint32_t kNavTileMagic = 0x444E4156;    // 'DNAV'
constexpr int32_t kNavTileVersion = 13;
constexpr uint32_t kNavTileSetMagic = 0x4D534554; // 'MSET'
constexpr int32_t kNavTileSetVersion = 1;

constexpr int kNavMaxVertsPerPoly = 6;
// A neighbour code with this bit is a border edge; the side is in the low byte.
constexpr uint16_t kNavExternalLink = 0x8000;
constexpr uint32_t kNavNullLink = 0xffffffffu;
constexpr uint8_t kNavInsideTile = 255;
constexpr int kNavMaxAreas = 32;
// meshFlags bit 0: no usable detail mesh, heights come from the polygon.
constexpr uint32_t kNavTileNoDetail = 1u << 0;
// Tile flags: the mesh owns the data and frees it on removal.
constexpr int kNavTileFreeData = 1;
// Off-mesh connection flags.
constexpr uint8_t kNavOffMeshBidirectional = 1;

enum NavPolyType : uint8_t
{
    kNavPolyTypeGround = 0,
    kNavPolyTypeOffMeshConnection = 1,
};

struct NavTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t layer;
    uint32_t userId;
    int32_t polyCount;
    int32_t vertCount;
    int32_t maxLinkCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    int32_t offMeshConCount;
    int32_t offMeshBase;
    uint32_t meshFlags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct NavPoly
{
    uint32_t firstLink;
    uint16_t verts[kNavMaxVertsPerPoly];
    uint16_t neis[kNavMaxVertsPerPoly];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t areaAndType;
    uint8_t padding[2];

    uint8_t getArea() const { return areaAndType & 0x3f; }
    uint8_t getType() const { return areaAndType >> 6; }
    void setArea(uint8_t area) { areaAndType = uint8_t((areaAndType & 0xc0) | (area & 0x3f)); }
    void setType(uint8_t type) { areaAndType = uint8_t((areaAndType & 0x3f) | (type << 6)); }
};

struct NavLink
{
    uint32_t ref;
    uint32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct NavPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

struct NavBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};

struct NavOffMeshConnection
{
    float pos[6];
    float radius;
    float costOverride;
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    uint32_t userId;
};

static_assert(sizeof(NavTileHeader) == 104);
static_assert(sizeof(NavPoly) == 36);
static_assert(sizeof(NavLink) == 12);
static_assert(sizeof(NavPolyDetail) == 12);
static_assert(sizeof(uint16_t) * 4 == 8, "a detail triangle is four uint16");
static_assert(sizeof(NavBVNode) == 16);
static_assert(sizeof(NavOffMeshConnection) == 40);
static_assert(offsetof(NavTileHeader, bvQuantFactor) == 100);
static_assert(offsetof(NavOffMeshConnection, poly) == 32);

constexpr size_t kNavTileHeaderSize = sizeof(NavTileHeader);
constexpr size_t kNavDetailTriSize = 8;
constexpr size_t kNavTileSetHeaderSize = 40;
constexpr size_t kNavTileSetRecordHeaderSize = 8;

inline int NavOppositeSide(int side) { return (side + 4) & 7; }
