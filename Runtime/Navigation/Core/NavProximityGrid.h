#pragma once
#include <cstdint>

// A spatial hash of boxes in the xz plane, cleared and refilled every
// frame: each item is stored once per cell it covers.
class NavProximityGrid
{
public:
    static constexpr int kMaxItems = 65535;
    static constexpr uint16_t kEmpty = 0xffff;

    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t y;
    };

    NavProximityGrid() = default;
    ~NavProximityGrid();
    NavProximityGrid(const NavProximityGrid&) = delete;
    NavProximityGrid& operator=(const NavProximityGrid&) = delete;

    // Room for min(maxItems, 65535) cell entries; false when out of memory
    // (the grid is then empty and stores nothing).
    bool init(int maxItems);
    void clear(float cellSizeX, float cellSizeZ);
    // Boxes that are not finite are not stored.
    void addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // The ids of items in the cells the box covers, each once; bit 0 of
    // order walks x downwards, bit 1 rows downwards.
    int queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds, int order) const;

    int getPoolSize() const { return poolSize; }
    int getItemCount() const { return poolHead; }
    int getBucketsSize() const { return bucketsSize; }
    void getBounds(int* bounds) const
    {
        bounds[0] = minX;
        bounds[1] = minY;
        bounds[2] = maxX;
        bounds[3] = maxY;
    }

private:
    void release();
    uint32_t hashCell(int x, int y) const;

    float invCellSizeX = 1.0f;
    float invCellSizeZ = 1.0f;
    Item* pool = nullptr;
    int poolHead = 0;
    int poolSize = 0;
    uint16_t* buckets = nullptr;
    int bucketsSize = 0;
    int minX = 65535;
    int minY = 65535;
    int maxX = -65535;
    int maxY = -65535;
};
