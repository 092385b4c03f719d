/*
 * Turns the alpha channel of an RGBA image into closed outline paths around its opaque areas and
 * holes. GenerateOutline marks opaque pixels, optionally grows them, and converts them to a grid
 * of pixel corners. It then repeatedly takes the first set corner of a working copy, traces the
 * boundary from there and erases the traced region, which exposes any holes inside as new regions.
 * The untouched reference grid tells outer paths from holes. Each kept path is reduced and offset
 * before SimplifyOutline receives the whole set.
 */
#include "Runtime/Core/SpriteOutline.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Negative sizes count as zero, and all bits start clear. Bits are packed without padding between
// rows, so 3 by 11 needs 33 bits and gets two words.
void OutlineBitGrid::Resize(int width, int height)
{
    m_Width = width > 0 ? width : 0;
    m_Height = height > 0 ? height : 0;
    size_t bits = size_t(m_Width) * size_t(m_Height);
    m_Bits.assign((bits + 31) / 32, 0u);
}

void OutlineBitGrid::Set(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    // The bit index runs along the rows: at width 5, (2, 7) is bit 37, which is bit 5 of word 1.
    // Clear, Toggle and FindFirstSet depend on the same layout.
    size_t k = size_t(x) + size_t(y) * size_t(m_Width);
    m_Bits[k >> 5] |= 1u << (k & 31);
}

void OutlineBitGrid::Clear(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    size_t k = size_t(x) + size_t(y) * size_t(m_Width);
    m_Bits[k >> 5] &= ~(1u << (k & 31));
}

void OutlineBitGrid::Toggle(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    size_t k = size_t(x) + size_t(y) * size_t(m_Width);
    m_Bits[k >> 5] ^= 1u << (k & 31);
}

// Scans in row order, so the result has the lowest y and, within that row, the lowest x. TracePath
// relies on this for its first search direction. When nothing is set, x and y keep their values.
bool OutlineBitGrid::FindFirstSet(int& x, int& y) const
{
    for (size_t w = 0; w < m_Bits.size(); ++w)
    {
        uint32_t word = m_Bits[w];
        // Besides saving time, the skip is required because __builtin_ctz is undefined for zero.
        if (word == 0)
            continue;
        size_t k = w * 32 + size_t(__builtin_ctz(word));
        x = int(k % size_t(m_Width));
        y = int(k / size_t(m_Width));
        return true;
    }
    return false;
}

namespace
{
struct GridPoint
{
    int x, y;
    bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
};

typedef OutlineArray<GridPoint> GridPath;

// Neighbour offsets by index, and the index to start searching from for each
// step direction (the direction code of a step).
const int kNeighbourX[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
// The two tables together walk once around a point, beginning at its left neighbour.
const int kNeighbourY[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };

// Gives the neighbour index just after the one pointing back where the step came from. A step
// right, (1, 0), gives 1, because index 0 is the left neighbour; the way back is thus tried last.
// Codes of directions 45 degrees apart differ by 1 modulo 8, which ReduceStraightRuns uses. A zero
// step gives -1.
int DirectionCode(int dx, int dy)
{
    int sx = (dx > 0) - (dx < 0);
    int sy = (dy > 0) - (dy < 0);
    if (sx == 1)
        return sy == -1 ? 0 : (sy == 0 ? 1 : 2);
    if (sx == 0)
        return sy == 1 ? 3 : (sy == -1 ? 7 : -1);
    return sy == 1 ? 4 : (sy == 0 ? 5 : 6);
}

void BuildOpaqueMask(OutlineBitGrid& mask, const uint8_t* pixels, int width, int height, uint8_t tolerance)
{
    mask.Resize(width, height);
    // Alpha is the fourth byte of each pixel and must exceed the tolerance, so a tolerance of 255
    // leaves the mask empty.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] > tolerance)
                mask.Set(x, y);
}

// Grows the mask by a city-block distance through a two-pass distance table.
void ExtrudeMask(OutlineBitGrid& mask, int width, int height, int extrude)
{
    if (width == 0 || height == 0)
        return;
    OutlineArray<uint32_t> dist(size_t(width) * size_t(height));
    // Larger than any distance within the grid, so it stands for "no set pixel reached yet".
    const uint32_t far = uint32_t(width) + uint32_t(height);
    auto at = [&](int x, int y) -> uint32_t& { return dist[size_t(y) * size_t(width) + size_t(x)]; };
    // This pass carries distances from above and from the left, the next one from below and from
    // the right. In a row of five with only x = 2 set, they yield 6, 6, 0, 1, 2 and then 2, 1, 0,
    // 1, 2; an extrude of 1 sets x = 1 to 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (mask.Get(x, y))
            {
                at(x, y) = 0;
                continue;
            }
            uint32_t v = far;
            if (y > 0)
                v = std::min(v, at(x, y - 1) + 1);
            if (x > 0)
                v = std::min(v, at(x - 1, y) + 1);
            at(x, y) = v;
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            uint32_t v = at(x, y);
            if (y + 1 < height)
                v = std::min(v, at(x, y + 1) + 1);
            if (x + 1 < width)
                v = std::min(v, at(x + 1, y) + 1);
            at(x, y) = v;
        }
    // A negative value cast to unsigned below would be huge and fill the whole mask.
    if (extrude < 0)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) <= uint32_t(extrude))
                mask.Set(x, y);
}

// Marks all four corners of each opaque pixel, hence one more column and row than the image has.
// Outlines then run along pixel edges, and a block 2 pixels wide measures 2 instead of 1.
void BuildCornerGrid(OutlineBitGrid& grid, const OutlineBitGrid& mask, int width, int height)
{
    grid.Resize(width + 1, height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask.Get(x, y))
            {
                grid.Set(x, y);
                grid.Set(x + 1, y);
                grid.Set(x, y + 1);
                grid.Set(x + 1, y + 1);
            }
}

// Follows the boundary from `start` through set neighbours of the working
// grid; returns the signed area of the traced polygon.
float TracePath(const OutlineBitGrid& grid, GridPoint start, GridPath& path)
{
    path.clear();
    path.push_back(start);
    // Pretends to have arrived from the left. The start is the first set point in row order, so
    // nothing above it or to its left is set and the trace sets off along the region's edge.
    GridPoint previous = { start.x - 1, start.y };
    GridPoint current = start;
    float area = 0.0f;
    // A trace that never returns to its start (it can close a loop that does
    // not contain it) is cut off once it has made more steps than the grid
    // has corners times the eight ways into each.
    const size_t maxSteps = size_t(grid.m_Width) * size_t(grid.m_Height) * 8 + 8;
    for (size_t step = 0; step < maxSteps; ++step)
    {
        int first = DirectionCode(current.x - previous.x, current.y - previous.y);
        if (first < 0)
            first = 0;
        bool found = false;
        GridPoint next = current;
        for (int k = 0; k < 8; ++k)
        {
            int n = (first + k) & 7;
            GridPoint candidate = { current.x + kNeighbourX[n], current.y + kNeighbourY[n] };
            if (grid.Get(candidate.x, candidate.y))
            {
                next = candidate;
                found = true;
                break;
            }
        }
        if (!found)
            break;
        // Shoelace sum, taken before the closing test so that the last edge back to the start
        // counts. Tracing a single pixel's four corners gives +1.
        area += (float(current.x) * float(next.y) - float(next.x) * float(current.y)) * 0.5f;
        if (next == start)
            break;
        path.push_back(next);
        previous = current;
        current = next;
    }
    return area;
}

// Even-odd fill relative to the first point's column: clears the path's
// interior and sets the interior of holes inside it.
void RemoveTracedPath(OutlineBitGrid& grid, const GridPath& path)
{
    const size_t n = path.size();
    if (n == 0)
        return;
    // Each row is toggled between this column and the boundary. Points between two boundary
    // crossings are toggled once, and points outside them an even number of times.
    const int x0 = path[0].x;

    // A stretch of consecutive path points on one row, as the index range [begin, end).
    struct Run { int y; size_t begin, end; };
    OutlineArray<Run> runs;
    for (size_t i = 0; i < n;)
    {
        size_t j = i + 1;
        while (j < n && path[j].y == path[i].y)
            ++j;
        runs.push_back(Run{ path[i].y, i, j });
        i = j;
    }

    // The path is closed, so the first run is entered from the row of the last point.
    int previousRow = path[n - 1].y;
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const Run& run = runs[r];
        int y = run.y;
        int reference;
        // Rows entered with y increasing use the run's right end, rows entered with y decreasing
        // its left end. For a 2 by 2 pixel block, row 1 is toggled from 0 up to 2 on the way down
        // and not at all on the way back, which clears the inner corner (1, 1).
        if (previousRow < y)
        {
            reference = path[run.begin].x;
            for (size_t i = run.begin; i < run.end; ++i)
                reference = std::max(reference, path[i].x);
        }
        else if (previousRow > y)
        {
            reference = path[run.begin].x;
            for (size_t i = run.begin; i < run.end; ++i)
                reference = std::min(reference, path[i].x);
        }
        else
            reference = path[run.begin].x;

        int from = std::min(x0, reference), to = std::max(x0, reference);
        for (int x = from; x < to; ++x)
            grid.Toggle(x, y);
        // A run that turns back to the row it came from touches this row
        // without crossing it.
        const Run& nextRun = runs[(r + 1) % runs.size()];
        if (nextRun.y == previousRow && from < to)
            for (int x = from; x < to; ++x)
                grid.Toggle(x, y);
        previousRow = y;
    }
    // Boundary points are cleared last, whatever the toggles did to them. This includes the start,
    // so the search in GenerateOutline does not pick it again straight away.
    for (const GridPoint& p : path)
        grid.Clear(p.x, p.y);
}

// The stretch of points from corner a forward to corner b (wrapping),
// reduced to the points that leave the straight line by more than about
// half a pixel. Appends the kept points after a, ending with b.
void ReduceStretch(const GridPath& path, size_t a, size_t b, GridPath& out)
{
    const size_t n = path.size();
    // An explicit stack replaces recursion, so long paths do not use up the call stack.
    struct Span { size_t a, b; };
    OutlineArray<Span> stack;
    stack.push_back(Span{ a, b });
    while (!stack.empty())
    {
        Span s = stack.back();
        stack.pop_back();
        size_t length = (s.b + n - s.a) % n;
        const GridPoint& A = path[s.a];
        const GridPoint& B = path[s.b];
        if (length <= 1 || s.a == s.b)
        {
            out.push_back(B);
            continue;
        }
        double bx = double(B.x) - A.x, by = double(B.y) - A.y;
        double best = -1.0;
        size_t split = s.a;
        for (size_t k = 0; k <= length; ++k)
        {
            size_t i = (s.a + k) % n;
            // The cross product is the distance from the line A-B multiplied by its length, so no
            // square root is needed.
            double c = std::fabs(bx * (double(path[i].y) - A.y) - by * (double(path[i].x) - A.x));
            if (c > best)
            {
                best = c;
                split = i;
            }
        }
        // From (0, 0) to (10, 0), a point at (5, 1) scores 10 against a limit of 5 and splits the
        // span. Towards (10, 1), the stair point (5, 0) scores exactly 5 and is dropped. The end
        // points score 0, so a split lies strictly between them and both parts get shorter.
        if (best > 0.5 * std::max(std::fabs(bx), std::fabs(by)))
        {
            // The first half is handled first.
            stack.push_back(Span{ split, s.b });
            stack.push_back(Span{ s.a, split });
        }
        else
            out.push_back(B);
    }
}

// Finds corners from the step directions, then lets ReduceStretch thin the points between them.
// Point 0 is always a corner; it comes out last, because the final stretch wraps round to it.
void ReduceStraightRuns(GridPath& path)
{
    const size_t n = path.size();
    OutlineArray<size_t> corners;
    corners.push_back(0);
    bool seen[8] = {};
    int setCount = 0;
    int firstCode = -1;
    for (size_t i = 1; i <= n; ++i)
    {
        const GridPoint& from = path[i - 1];
        const GridPoint& to = path[i % n];
        int code = DirectionCode(to.x - from.x, to.y - from.y);
        if (code < 0)
            continue;
        if (!seen[code])
        {
            seen[code] = true;
            ++setCount;
        }
        if (firstCode < 0)
        {
            firstCode = code;
            continue;
        }
        // A pixelated straight line uses at most two directions, 45 degrees apart. A step further
        // from the first direction, or a third distinct one such as 0 after 1 and 2, ends the run
        // at the point before that step.
        bool neighbour = code == firstCode || code == ((firstCode + 1) & 7) || code == ((firstCode + 7) & 7);
        if (!neighbour || setCount >= 3)
        {
            if (i - 1 != corners.back())
                corners.push_back(i - 1);
            std::memset(seen, 0, sizeof(seen));
            setCount = 0;
            firstCode = -1;
        }
    }

    GridPath kept;
    for (size_t c = 0; c < corners.size(); ++c)
        ReduceStretch(path, corners[c], corners[(c + 1) % corners.size()], kept);
    path.swap(kept);
}

void BuildPath(OutlineSet& set, const GridPath& traced, int sign, float area, int width, int height, float offset)
{
    GridPath points = traced;
    OutlinePath path;
    path.width = width;
    path.height = height;
    path.sign = sign;
    path.area = area;
    if (points.size() >= 3)
        ReduceStraightRuns(points);
    for (const GridPoint& p : points)
        path.points.push_back(OutlinePoint(float(p.x), float(p.y)));
    // With fewer than three points there is no area to offset, so such points stay in place.
    if (points.size() >= 3)
    {
        for (int i = 0; i < int(path.points.size()); ++i)
            ComputeOutlinePointNormal(path.points, i);
        // Moving points needs its own loop: each normal reads both neighbours, which must still be
        // at their original positions.
        for (OutlinePoint& p : path.points)
        {
            p.x += offset * p.normalX;
            p.y += offset * p.normalY;
        }
    }

    float minX = FLT_MAX, minY = FLT_MAX, maxX = FLT_MIN, maxY = FLT_MIN;
    for (const OutlinePoint& p : path.points)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    path.minX = std::clamp(minX, 0.0f, float(width));
    path.maxX = std::clamp(maxX, 0.0f, float(width));
    path.minY = std::clamp(minY, 0.0f, float(height));
    path.maxY = std::clamp(maxY, 0.0f, float(height));
    // Copied after the offset, so these points include the displacement.
    path.unsimplifiedPoints = path.points;
    set.paths.push_back(std::move(path));
}
}

// Adds the unit normals of the two edges meeting at the point, each (dy, -dx), and normalises the
// sum, so edge length has no influence. At (2, 0) between (0, 0) and (2, 2) they are (0, -1) and
// (1, 0), giving about (0.707, -0.707). With the path directions set by GenerateOutline, the
// normal points away from the opaque side. The index must be valid, and neighbours wrap around the
// ends.
void ComputeOutlinePointNormal(OutlineArray<OutlinePoint>& points, int index)
{
    const int n = int(points.size());
    OutlinePoint& q = points[size_t(index)];
    const OutlinePoint& p = points[size_t((index + n - 1) % n)];
    const OutlinePoint& nx = points[size_t((index + 1) % n)];
    float sumX = 0.0f, sumY = 0.0f;
    float d1x = q.x - p.x, d1y = q.y - p.y;
    float l1 = std::sqrt(d1x * d1x + d1y * d1y);
    // Coinciding points have no edge direction and would divide by zero, so that edge adds
    // nothing.
    if (l1 > 1e-5f)
    {
        sumX += d1y / l1;
        sumY += -d1x / l1;
    }
    float d2x = nx.x - q.x, d2y = nx.y - q.y;
    float l2 = std::sqrt(d2x * d2x + d2y * d2y);
    if (l2 > 1e-5f)
    {
        sumX += d2y / l2;
        sumY += -d2x / l2;
    }
    float l = std::sqrt(sumX * sumX + sumY * sumY);
    if (l > 1e-5f)
    {
        q.normalX = sumX / l;
        q.normalY = sumY / l;
    }
    else
    {
        // The edges double back on each other and their normals cancel; a zero normal leaves the
        // point unmoved by the offset.
        q.normalX = 0.0f;
        q.normalY = 0.0f;
    }
}

void GenerateOutline(OutlineSet& set, const uint8_t* rgbaPixels, int width, int height, float simplification,
                     uint8_t alphaTolerance, bool detectHoles, int extrude, float offset)
{
    set.paths.clear();
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    // An empty size keeps the mask loop from reading the null pointer; the result is then no
    // paths.
    if (rgbaPixels == nullptr)
        width = height = 0;

    {
        OutlineBitGrid mask;
        BuildOpaqueMask(mask, rgbaPixels, width, height, alphaTolerance);
        if (extrude != 0)
            ExtrudeMask(mask, width, height, extrude);
        BuildCornerGrid(set.referenceGrid, mask, width, height);
    }
    set.workingGrid = set.referenceGrid;

    float total = 0.0f;
    GridPath traced;
    GridPoint start;
    while (set.workingGrid.FindFirstSet(start.x, start.y))
    {
        // A start point that is clear in the reference grid was set by toggling the inside of an
        // earlier path, so it belongs to a hole.
        int sign = set.referenceGrid.Get(start.x, start.y) ? kOutlineSignOuter : kOutlineSignHole;
        float area = TracePath(set.workingGrid, start, traced);
        // Must come before the tests below that skip a path, or the search would find the same
        // start again.
        RemoveTracedPath(set.workingGrid, traced);
        // Drops specks: a single pixel has area 1, while a 2 by 2 block reaches 4 and stays.
        if (std::fabs(area) < 4.0f)
            continue;
        // Outer paths end up with positive signed area and holes with negative. The normals depend
        // on this direction, so a positive offset expands outer paths and shrinks holes.
        if ((sign == kOutlineSignOuter && area < 0.0f) || (sign == kOutlineSignHole && area > 0.0f))
            std::reverse(traced.begin(), traced.end());
        area = std::fabs(area);

        if (!detectHoles && sign == kOutlineSignHole)
            continue;
        // A negative simplification also drops holes under a quarter of the image: in 64 by 64
        // pixels, those below 1024.
        if (simplification < 0.0f && sign == kOutlineSignHole && area < float(width) * float(height) * 0.25f)
            continue;
        BuildPath(set, traced, sign, area, width, height, offset);
        // Net opaque area of the kept paths; skipped holes are not subtracted.
        total += sign == kOutlineSignOuter ? area : -area;
    }

    SimplifyOutline(set, simplification, total);
}

// Merges the stored bounds of the paths without reading their points. An empty set returns false
// and leaves outRect as it was.
bool GetOutlineBounds(const OutlineSet& set, Rectf& outRect)
{
    if (set.paths.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const OutlinePath& p : set.paths)
    {
        minX = std::min(minX, p.minX);
        minY = std::min(minY, p.minY);
        maxX = std::max(maxX, p.maxX);
        maxY = std::max(maxY, p.maxY);
    }
    outRect = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
