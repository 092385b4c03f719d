/*
 * Fits many rectangles into one atlas by cutting its area into a binary tree of nodes.
 * PackAtlasRectangles guesses a starting size from the total area and inserts the rectangles in
 * the given order into a fresh tree. A rectangle that fits nowhere ends the trial, and the next
 * one runs with a larger atlas or, at the maximum, with smaller rectangles. Placements are indexed
 * like the inputs, not like the insertion order, and AtlasRectangleOf needs the sizes as the
 * packing left them.
 */
#include "Runtime/Core/TextureAtlasPacking.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/MemoryManager.h"

namespace
{
constexpr int kMaxShrinkAttempts = 100;

// Stops at 2^30 so that the result fits an int32_t; 0 and 1 both give 1.
int32_t NextPowerOfTwo(int64_t v)
{
    int64_t p = 1;
    while (p < v && p < (int64_t(1) << 30))
        p <<= 1;
    return int32_t(p);
}

int32_t RoundUpTo4(int32_t v) { return (v + 3) & ~3; }
} // namespace

void AtlasPackNode::Reset()
{
    for (AtlasPackNode*& c : child)
    {
        // The destructor calls Reset as well, so this frees the whole subtree.
        if (c != nullptr)
            TEVLO_DELETE(c, kMemNewDelete);
        c = nullptr;
    }
    used = 0;
}

AtlasPackNode* AtlasPackNode::Insert(float w, float h, float padding, bool align4)
{
    if (child[0] != nullptr)
    {
        if (AtlasPackNode* placed = child[0]->Insert(w, h, padding, align4))
            return placed;
        return child[1] != nullptr ? child[1]->Insert(w, h, padding, align4) : nullptr;
    }
    if (used)
        return nullptr;
    if (width - padding + 0.5f < w || height - padding + 0.5f < h)
        return nullptr;
    const float dw = width - w;
    const float dh = height - h;
    // Close enough to take whole: the slack left on both axes is too small to be worth a cut.
    if ((dw <= 2 * padding && dh <= 2 * padding) || (align4 && dw < 4 && dh < 4))
    {
        used = 1;
        return this;
    }
    child[0] = TEVLO_NEW(AtlasPackNode, kMemNewDelete)();
    child[1] = TEVLO_NEW(AtlasPackNode, kMemNewDelete)();
    AtlasPackNode& a = *child[0];
    AtlasPackNode& b = *child[1];
    // Cuts along the axis with more slack, then goes on in the first child. A 100 × 50 rectangle
    // with padding 2 in a free 256 × 256 node first gets a 256 × 52 strip, then a 102 × 52 leaf
    // inside it.
    if (dw > dh)
    {
        int32_t sx = int32_t(w + padding);
        // Only the leftover's corner is rounded: a cut at 102 moves to 104, and two columns stay
        // empty.
        if (align4)
            sx = RoundUpTo4(sx);
        a.x = x, a.y = y, a.width = w + padding, a.height = height;
        b.x = x + float(sx), b.y = y, b.width = width - float(sx), b.height = height;
    }
    else
    {
        int32_t sy = int32_t(h + padding);
        if (align4)
            sy = RoundUpTo4(sy);
        a.x = x, a.y = y, a.width = width, a.height = h + padding;
        b.x = x, b.y = y + float(sy), b.width = width, b.height = height - float(sy);
    }
    return a.Insert(w, h, padding, align4);
}

int32_t ReduceAtlasSide(int32_t side, int32_t maxSize)
{
    if (side <= maxSize || side < 5)
        return side;
    int32_t v = side;
    int32_t half = v / 2;
    for (;;)
    {
        // 1000 with a maximum of 300 goes to 500, then 250. The small-value stop wins over the
        // maximum: 16 with a maximum of 1 ends at 4.
        half = v / 2;
        if (half <= maxSize || v <= 9)
            break;
        v = half;
    }
    return half;
}

std::vector<int> AtlasInsertionOrder(const std::vector<AtlasSize>& sizes)
{
    std::vector<int> order(sizes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Areas are compared in 64 bits because the product of two sides can exceed 32. Equal areas
    // come out in no particular order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return int64_t(sizes[size_t(a)].width) * sizes[size_t(a)].height > int64_t(sizes[size_t(b)].width) * sizes[size_t(b)].height;
    });
    return order;
}

bool PackAtlasRectangles(std::vector<AtlasSize>& sizes, const std::vector<int>& order, int32_t maxSize, int32_t padding, bool& align4,
                         int32_t& atlasWidth, int32_t& atlasHeight, std::vector<AtlasPlacement>& placements)
{
    int64_t total = 0;
    for (const AtlasSize& s : sizes)
        total += int64_t(s.width) * int64_t(s.height);
    // A total area of 20000 has the root 141, so the width starts at 256 and the height at 128
    // (20000 / 256 = 78).
    int32_t w = std::min(maxSize, NextPowerOfTwo(int64_t(std::sqrt(double(total)))));
    w = std::max(w, 1);
    int32_t h = std::min(maxSize, NextPowerOfTwo(total / w));
    h = std::max(h, 1);
    placements.assign(sizes.size(), AtlasPlacement());
    AtlasPackNode root;
    int attempts = 0;
    for (;;)
    {
        root.Reset();
        root.x = root.y = 0;
        root.width = float(w);
        root.height = float(h);
        bool placedAll = true;
        for (int index : order)
        {
            const AtlasSize& s = sizes[size_t(index)];
            AtlasPackNode* node = root.Insert(float(s.width), float(s.height), float(padding), align4);
            if (node == nullptr)
            {
                placedAll = false;
                break;
            }
            // Copied out of the node, because the tree is gone after the next Reset or on return.
            placements[size_t(index)] = AtlasPlacement{node->x, node->y, node->width, node->height};
        }
        if (placedAll)
            break;
        // Below the maximum the shorter side doubles, height first on a tie: 256 × 256, 256 × 512,
        // 512 × 512.
        if (w == maxSize && h == maxSize)
        {
            for (AtlasSize& s : sizes)
                if (s.width >= 5 && s.height >= 5)
                {
                    s.width = s.width * 3 / 4;
                    s.height = s.height * 3 / 4;
                }
            align4 = false;
            // On failure the atlas size is left unwritten, while the sizes have already been
            // shrunk.
            if (++attempts >= kMaxShrinkAttempts)
                return false;
        }
        // Growth stops at the maximum, so a maximum that is not a power of
        // two is never passed.
        else if (w == maxSize)
            h = std::min(h * 2, maxSize);
        else if (h == maxSize)
            w = std::min(w * 2, maxSize);
        else if (w < h)
            w = std::min(w * 2, maxSize);
        else
            h = std::min(h * 2, maxSize);
    }
    atlasWidth = w;
    atlasHeight = h;
    return true;
}

AtlasRect AtlasRectangleOf(const AtlasSize& size, const AtlasPlacement& p, int32_t atlasWidth, int32_t atlasHeight)
{
    const float W = float(atlasWidth), H = float(atlasHeight);
    AtlasRect r;
    r.x = p.x / W;
    r.y = p.y / H;
    // Right edge minus left edge, from the rectangle's own size, so the node's padding stays
    // outside.
    r.width = (float(size.width) + p.x) / W - p.x / W;
    r.height = (float(size.height) + p.y) / H - p.y / H;
    return r;
}
