#pragma once
#include <cstdint>
#include <vector>

// One node of the rectangle-packing tree: a leaf holds one rectangle or is
// free; an inner node is split into two children, the first one the next
// rectangle's place, the second the leftover beside it.
struct AtlasPackNode
{
    AtlasPackNode* child[2] = {nullptr, nullptr};
    float x = 0, y = 0, width = 0, height = 0;
    uint8_t used = 0;

    AtlasPackNode() = default;
    ~AtlasPackNode() { Reset(); }
    AtlasPackNode(const AtlasPackNode&) = delete;
    AtlasPackNode& operator=(const AtlasPackNode&) = delete;

    // Frees the children and makes the node a free leaf.
    void Reset();
    // The leaf that now holds a width × height rectangle, or null. With
    // align4 the split positions are multiples of 4 (for block formats).
    AtlasPackNode* Insert(float w, float h, float padding, bool align4);
};

struct AtlasSize
{
    int32_t width = 0;
    int32_t height = 0;
};

// Where each input went: its leaf's corner and size, in atlas pixels.
struct AtlasPlacement
{
    float x = 0, y = 0, nodeWidth = 0, nodeHeight = 0;
};

// A side larger than the maximum halved until it fits (sides below 5 are
// left alone; halving stops after a value of 9 or less).
int32_t ReduceAtlasSide(int32_t side, int32_t maxSize);

// Packs the rectangles (sizes after reduction) into the smallest atlas that
// the growth steps reach, shrinking every rectangle of at least 5 × 5 to
// three quarters whenever nothing fits at maxSize × maxSize (at most 100
// times; false then). `order` is the insertion order (largest area first);
// sizes are updated by the shrinking, and alignment to 4 is dropped with it
// (`align4` tells the caller whether it still holds).
bool PackAtlasRectangles(std::vector<AtlasSize>& sizes, const std::vector<int>& order, int32_t maxSize, int32_t padding, bool& align4,
                         int32_t& atlasWidth, int32_t& atlasHeight, std::vector<AtlasPlacement>& placements);

// The insertion order: indices by decreasing area.
std::vector<int> AtlasInsertionOrder(const std::vector<AtlasSize>& sizes);

// One input's rectangle in texture coordinates.
struct AtlasRect
{
    float x = 0, y = 0, width = 0, height = 0;
};
AtlasRect AtlasRectangleOf(const AtlasSize& size, const AtlasPlacement& placement, int32_t atlasWidth, int32_t atlasHeight);
