#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"

// Outlines of the opaque pixels of a sprite: closed polygons around every
// opaque region (and holes), simplified without cutting into opaque pixels,
// and a triangle mesh of what they enclose. Coordinates are pixel corners of
// the source rectangle: corner (x, y) is shared by pixels (x-1, y-1) .. (x, y);
// row 0 comes first in memory.

template<class T>
using OutlineArray = std::vector<T, StlAllocatorWithLabel<T, kMemSprites>>;

// Packed bit array; reads outside the grid are clear, writes do nothing.
class OutlineBitGrid
{
public:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    OutlineArray<uint32_t> m_Bits;

    void Resize(int width, int height);
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return false;
        size_t k = size_t(x) + size_t(y) * size_t(m_Width);
        return (m_Bits[k >> 5] >> (k & 31)) & 1u;
    }
    void Set(int x, int y);
    void Clear(int x, int y);
    void Toggle(int x, int y);
    // First set bit in storage order; false when none.
    bool FindFirstSet(int& x, int& y) const;
};

struct OutlinePoint
{
    float x, y;
    float normalX, normalY;
    int32_t convexity;      // +1 a dent (removed by cutting across), -1 a corner that sticks out
    float absorbedCost;     // removal costs of neighbours removed next to it
    float removalCost;      // -1: must not be removed
    float moveDistance;     // how far the neighbours move when it is removed

    OutlinePoint() : x(0), y(0), normalX(0), normalY(0), convexity(0), absorbedCost(0), removalCost(0), moveDistance(0) {}
    OutlinePoint(float inX, float inY) : x(inX), y(inY), normalX(0), normalY(0), convexity(0), absorbedCost(0), removalCost(0), moveDistance(0) {}
};

enum
{
    kOutlineSignOuter = '+',
    kOutlineSignHole = '-',
};

struct OutlinePath
{
    OutlineArray<OutlinePoint> points;   // closed: the last point joins the first
    int32_t width = 0;
    int32_t height = 0;
    int32_t sign = kOutlineSignOuter;
    float area = 0.0f;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    OutlineArray<OutlinePoint> unsimplifiedPoints;
    OutlineArray<int32_t> pendingIndices;
};

struct OutlineSet
{
    OutlineArray<OutlinePath> paths;
    OutlineBitGrid referenceGrid;
    OutlineBitGrid workingGrid;
};

// Fills `set` from RGBA pixels (4 bytes each, alpha last). `simplification`
// runs from 0 (least) to 1 (fewest vertices); negative asks for an automatic
// amount. Pixels with alpha above `alphaTolerance` are opaque; `extrude`
// grows the opaque area by a city-block distance; `offset` moves the traced
// outline outward.
void GenerateOutline(OutlineSet& set, const uint8_t* rgbaPixels, int width, int height, float simplification,
                     uint8_t alphaTolerance, bool detectHoles, int extrude, float offset);
// False (rectangle untouched) when the set has no paths.
bool GetOutlineBounds(const OutlineSet& set, Rectf& outRect);
// A copy of one path without collinear points; false for a bad index.
bool GetOutlinePath(const OutlineSet& set, int index, OutlinePath& outPath);
// A mesh of everything the paths enclose (holes stay open). Without paths the
// outputs keep their contents; otherwise they are cleared first.
void TriangulateOutline(const OutlineSet& set, OutlineArray<Vector2f>& outVertices, OutlineArray<int32_t>& outIndices);

// Steps exposed for tests and for the sprite code.
// The normal of point i from its two neighbours: away from the opaque pixels.
void ComputeOutlinePointNormal(OutlineArray<OutlinePoint>& points, int index);
void RemoveCollinearPoints(OutlineArray<OutlinePoint>& points);
// Simplification of the set's paths by `amount` (negative: automatic from
// `areaTotal`), then rounding of every point to whole pixels.
void SimplifyOutline(OutlineSet& set, float amount, float areaTotal);
