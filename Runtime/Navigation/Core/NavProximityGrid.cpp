/*
 * Finds which boxes lie near a given box by hashing the grid cells they cover into buckets of
 * linked entries. clear() sets the cell size and empties the grid, addItem() takes one pool entry
 * per covered cell, and queryItems() walks the cells of a box and gathers ids. The result is as
 * coarse as the cells, so an id can be returned whose box does not touch the query box. Items stay
 * valid only until the next clear(), which resets the pool and the bounds.
 */
#include "Runtime/Navigation/Core/NavProximityGrid.h"
#include <cmath>
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
// Cell coordinates are stored in 16 bits: a box far out is clamped to the
// outermost cell rather than wrapped onto one near the origin.
constexpr float kCellLimit = 32767.0f;

int GridCellOf(float v, float invCellSize)
{
    // Floor, not truncation: -0.5 in cells of size 1 belongs to cell -1, not 0. The limits are
    // applied before the cast, since converting a float outside int's range is undefined, and the
    // negated test also catches NaN.
    float c = std::floor(v * invCellSize);
    if (!(c >= -kCellLimit))
        c = -kCellLimit;
    if (c > kCellLimit)
        c = kCellLimit;
    return int(c);
}

// 0 gives 1, 5 gives 8 and 64 stays 64. hashCell() masks with size - 1, which needs a power of
// two.
int GridNextPowerOfTwo(int v)
{
    int size = 1;
    while (size < v)
        size <<= 1;
    return size;
}
} // namespace

NavProximityGrid::~NavProximityGrid() { release(); }

void NavProximityGrid::release()
{
    NavFree(pool);
    NavFree(buckets);
    pool = nullptr;
    buckets = nullptr;
    poolSize = 0;
    bucketsSize = 0;
    poolHead = 0;
}

bool NavProximityGrid::init(int maxItems)
{
    release();
    // At most 65535 entries use the indices 0 to 65534, which keeps 0xffff free for kEmpty.
    const int size = maxItems < 0 ? 0 : (maxItems > kMaxItems ? kMaxItems : maxItems);
    const int nbuckets = GridNextPowerOfTwo(size);
    buckets = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(nbuckets)));
    pool = static_cast<Item*>(NavAlloc(sizeof(Item) * size_t(size > 0 ? size : 1)));
    if (buckets == nullptr || pool == nullptr)
    {
        release();
        return false;
    }
    poolSize = size;
    bucketsSize = nbuckets;
    clear(1.0f, 1.0f);
    return true;
}

// With 8 buckets cell (1, 0) falls into bucket 5, (0, 1) into 7 and (1, 1) into 5 ^ 7 = 2.
// Different cells can share a bucket, so readers compare the stored x and y.
uint32_t NavProximityGrid::hashCell(int x, int y) const
{
    // Unsigned, so that the products wrap instead of overflowing.
    return ((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) & uint32_t(bucketsSize - 1);
}

void NavProximityGrid::clear(float cellSizeX, float cellSizeZ)
{
    for (int i = 0; i < bucketsSize; ++i)
        buckets[i] = kEmpty;
    poolHead = 0;
    // The bounds start inside out: the first item sets them, and a query of an empty grid gets an
    // empty range.
    minX = minY = 65535;
    maxX = maxY = -65535;
    invCellSizeX = 1.0f / cellSizeX;
    invCellSizeZ = 1.0f / cellSizeZ;
}

void NavProximityGrid::addItem(uint16_t id, float bminX, float bminZ, float bmaxX, float bmaxZ)
{
    if (bucketsSize == 0 || !std::isfinite(bminX) || !std::isfinite(bminZ) || !std::isfinite(bmaxX) || !std::isfinite(bmaxZ) ||
        !std::isfinite(invCellSizeX) || !std::isfinite(invCellSizeZ))
        return;
    const int ix0 = GridCellOf(bminX, invCellSizeX), iy0 = GridCellOf(bminZ, invCellSizeZ);
    const int ix1 = GridCellOf(bmaxX, invCellSizeX), iy1 = GridCellOf(bmaxZ, invCellSizeZ);
    if (ix1 < ix0 || iy1 < iy0)
        return;
    // Widened before the pool is checked, so the bounds cover the whole box even when only some of
    // its cells find room.
    minX = ix0 < minX ? ix0 : minX;
    maxX = ix1 > maxX ? ix1 : maxX;
    minY = iy0 < minY ? iy0 : minY;
    maxY = iy1 > maxY ? iy1 : maxY;
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x)
        {
            if (poolHead >= poolSize)
                return;
            const uint32_t h = hashCell(x, y);
            const uint16_t idx = uint16_t(poolHead++);
            Item& item = pool[idx];
            item.x = int16_t(x);
            item.y = int16_t(y);
            item.id = id;
            // New entries go to the front, so the latest item of a bucket is met first.
            item.next = buckets[h];
            buckets[h] = idx;
        }
}

int NavProximityGrid::queryItems(float bminX, float bminZ, float bmaxX, float bmaxZ, uint16_t* ids, int maxIds, int order) const
{
    if (bucketsSize == 0 || maxIds <= 0 || !std::isfinite(bminX) || !std::isfinite(bminZ) || !std::isfinite(bmaxX) ||
        !std::isfinite(bmaxZ))
        return 0;
    int ix0 = GridCellOf(bminX, invCellSizeX), iy0 = GridCellOf(bminZ, invCellSizeZ);
    int ix1 = GridCellOf(bmaxX, invCellSizeX), iy1 = GridCellOf(bmaxZ, invCellSizeZ);
    // Cut to the filled area, so a huge box does not walk empty cells.
    ix0 = ix0 < minX ? minX : ix0;
    iy0 = iy0 < minY ? minY : iy0;
    ix1 = ix1 > maxX ? maxX : ix1;
    iy1 = iy1 > maxY ? maxY : iy1;
    if (ix1 < ix0 || iy1 < iy0)
        return 0;
    int n = 0;
    if (ix0 == ix1 && iy0 == iy1)
    {
        // One cell holds an id once per addItem() call, so no search for repeats is made, and
        // order has no effect.
        for (uint16_t idx = buckets[hashCell(ix0, iy0)]; idx != kEmpty && n < maxIds; idx = pool[idx].next)
            if (pool[idx].x == ix0 && pool[idx].y == iy0)
                ids[n++] = pool[idx].id;
        return n;
    }
    // The direction decides which ids are kept when maxIds runs out: order 3 starts at the highest
    // x and row.
    const bool xDown = (order & 1) != 0;
    const bool yDown = (order & 2) != 0;
    for (int yi = 0; yi <= iy1 - iy0; ++yi)
    {
        const int y = yDown ? iy1 - yi : iy0 + yi;
        for (int xi = 0; xi <= ix1 - ix0; ++xi)
        {
            const int x = xDown ? ix1 - xi : ix0 + xi;
            for (uint16_t idx = buckets[hashCell(x, y)]; idx != kEmpty; idx = pool[idx].next)
            {
                const Item& item = pool[idx];
                if (item.x != x || item.y != y)
                    continue;
                bool seen = false;
                for (int k = 0; k < n && !seen; ++k)
                    seen = ids[k] == item.id;
                // Tested before the room check, so a repeat does not end the query when ids is
                // full.
                if (seen)
                    continue;
                if (n >= maxIds)
                    return n;
                ids[n++] = item.id;
            }
        }
    }
    return n;
}
