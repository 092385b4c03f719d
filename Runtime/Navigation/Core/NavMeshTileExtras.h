#pragma once
#include <cstdint>

// Per tile slot: the run-time off-mesh connections that start in its tile,
// and the extra links they add to its polygons. None of it is in the tile
// data; the pools survive removals and re-additions of tiles.

struct NavRunTimeLink
{
    uint32_t ref;
    int32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct NavRunTimeConnection
{
    float startPos[3];
    float endPos[3];
    float radius;
    float costOverride;
    uint16_t reserved;
    uint8_t bidirectional;
    uint8_t side;
    int32_t userId;
    int32_t firstLink;
    float snappedStart[3];
    float snappedEnd[3];
    float reservedFloat;
    uint32_t flags;
    int32_t area;
    int32_t next;
    // Set while the record is on the list of connections in use: removing it
    // twice must not push it onto the free list twice.
    bool inUse;
};

template<class Entry>
struct NavPool
{
    int32_t freeHead = -1;
    int32_t capacity = 0;
    Entry* entries = nullptr;
};

struct NavTileExtras
{
    int32_t polyCount = 0;
    int32_t* polyLinkHeads = nullptr;
    NavPool<NavRunTimeLink> links;
    NavPool<NavRunTimeConnection> connections;
    int32_t connectionHead = -1;
};
