/*
 * Checks the outline code from pixels to triangles: tracing paths out of an alpha channel,
 * simplifying them, reading back bounds and single paths, and triangulating. Several cases paint
 * an Image, pass it through Generate and inspect the returned OutlineSet, while others build paths
 * by hand so that one step runs alone. CountSign, FindPath and SignedArea look at the kind and
 * direction of paths, and Winding tells whether the whole set covers a point. A path holds its
 * traced points in unsimplifiedPoints and the result of simplification in points, so each check
 * has to pick the right list.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/SpriteOutline.h"

namespace
{
// An RGBA image whose alpha comes from a predicate (255 opaque, 0 clear).
struct Image
{
    int width, height;
    std::vector<uint8_t> pixels;

    // The pixels start as zero, so an image is fully clear until alpha is written. The casts to
    // size_t come before the multiplications so that the product is not computed in int.
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    // Alpha is the fourth byte of a pixel: in a 5x5 image, (2, 2) is pixel 12 and its alpha is
    // byte 51. There is no range check, so x and y must lie inside the image.
    void SetAlpha(int x, int y, uint8_t a) { pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = a; }
    template<class F> void Fill(F f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetAlpha(x, y, f(x, y) ? 255 : 0);
    }
};

// The defaults ask for the plainest outline: least simplification, holes kept, no growth and no
// offset. The tolerance comes last here but before the hole flag in GenerateOutline, so take care
// when adding arguments.
OutlineSet Generate(const Image& image, float simplification = 0.0f, bool holes = true, int extrude = 0, float offset = 0.0f,
                    uint8_t tolerance = 0)
{
    OutlineSet set;
    GenerateOutline(set, image.pixels.data(), image.width, image.height, simplification, tolerance, holes, extrude, offset);
    return set;
}

int CountSign(const OutlineSet& set, int sign)
{
    int n = 0;
    for (const OutlinePath& p : set.paths)
        n += p.sign == sign;
    return n;
}

// Returns the first path with this sign, or null. The pointer leads into the set and is valid only
// while the set lives and its path array is not changed.
const OutlinePath* FindPath(const OutlineSet& set, int sign)
{
    for (const OutlinePath& p : set.paths)
        if (p.sign == sign)
            return &p;
    return nullptr;
}

// Shoelace sum over the closed polygon, where the modulo joins the last point to the first. The
// sign gives the direction: (6,0), (6,6), (0,6), (0,0) sums to 72 and returns +36, and the reverse
// order returns -36. An empty array returns 0.
float SignedArea(const OutlineArray<OutlinePoint>& pts)
{
    float a = 0;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const OutlinePoint& p = pts[i];
        const OutlinePoint& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

// Nonzero winding number of all paths around a point.
int Winding(const OutlineSet& set, float px, float py)
{
    int w = 0;
    for (const OutlinePath& path : set.paths)
    {
        const auto& pts = path.points;
        for (size_t i = 0; i < pts.size(); ++i)
        {
            const OutlinePoint& a = pts[i];
            const OutlinePoint& b = pts[(i + 1) % pts.size()];
            // Positive when the point lies to the left of the edge a to b in the x, y axes. For
            // the point (3,3) and the edge (6,0) to (6,6) it is 18, so the winding goes up by one.
            float side = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
            // One end of the edge is compared with <= and the other with >, so a vertex exactly at
            // the height py is not counted for both of its edges, and horizontal edges count for
            // neither branch. A hole path runs the other way and cancels the outer path around it
            // to 0.
            if (a.y <= py && b.y > py && side > 0)
                ++w;
            else if (a.y > py && b.y <= py && side < 0)
                --w;
        }
    }
    return w;
}
}

TEST(SpriteOutline, AlphaToleranceAndTinyPaths)
{
    Image image(8, 8);
    image.Fill([](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6; });
    // Replaces the 255 written by Fill with a middle value, so that the two calls below differ
    // only in which side of the tolerance the square falls on.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            image.SetAlpha(x, y, 100);
    EXPECT_TRUE(Generate(image, 0, true, 0, 0, 100).paths.empty());   // equal to the tolerance: clear
    EXPECT_EQ(Generate(image, 0, true, 0, 0, 99).paths.size(), 1u);    // one above: opaque

    Image dot(5, 5);
    dot.SetAlpha(2, 2, 255);
    OutlineSet none = Generate(dot);
    EXPECT_TRUE(none.paths.empty());   // area 1 is below 4
    // Arbitrary values that show whether a failed bounds query writes to its output.
    Rectf untouched(1, 2, 3, 4);
    EXPECT_FALSE(GetOutlineBounds(none, untouched));
    EXPECT_EQ(untouched, Rectf(1, 2, 3, 4));

    // Extrude 1 grows the pixel into a plus of five pixels; the traced path
    // cuts across its four inner corners.
    OutlineSet plus = Generate(dot, 0, true, 1);
    ASSERT_EQ(plus.paths.size(), 1u);
    // Five pixels plus four corner triangles of half a pixel each: 5 + 4 * 0.5 = 7.
    EXPECT_FLOAT_EQ(plus.paths[0].area, 7.0f);
    // The grid shows the pixels after growing: (1, 2) is the left arm of the plus, while (1, 1)
    // touches the dot only diagonally and stays clear.
    EXPECT_TRUE(plus.referenceGrid.Get(1, 2));
    EXPECT_FALSE(plus.referenceGrid.Get(1, 1));

    Image empty(0, 0);
    // With no pixels at all, automatic simplification and an extrude of 3 must still end in an
    // empty set.
    EXPECT_TRUE(Generate(empty, -1, true, 3).paths.empty());
}

TEST(SpriteOutline, OpaqueSquareReducesToCorners)
{
    Image image(6, 6);
    image.Fill([](int, int) { return true; });
    OutlineSet set = Generate(image);
    ASSERT_EQ(set.paths.size(), 1u);
    const OutlinePath& path = set.paths[0];
    EXPECT_EQ(path.sign, kOutlineSignOuter);
    EXPECT_FLOAT_EQ(path.area, 36.0f);
    ASSERT_EQ(path.unsimplifiedPoints.size(), 4u);
    // The order matters as well as the positions: the comparison goes index by index, so a trace
    // that starts at another corner fails here.
    const float expected[4][2] = { { 6, 0 }, { 6, 6 }, { 0, 6 }, { 0, 0 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(path.unsimplifiedPoints[size_t(i)].x, expected[i][0]) << i;
        EXPECT_EQ(path.unsimplifiedPoints[size_t(i)].y, expected[i][1]) << i;
    }
    EXPECT_GT(SignedArea(path.unsimplifiedPoints), 0.0f);

    // With an offset, the corners move outward along their normals, and the
    // bounds keep the outline inside the image.
    OutlineSet offset = Generate(image, 0, true, 0, 1.0f);
    const OutlinePoint& corner = offset.paths[0].unsimplifiedPoints[0];
    // The corner normal is the unit diagonal (0.7071, -0.7071), so an offset of 1 moves (6, 0) to
    // about (6.7071, -0.7071).
    EXPECT_NEAR(corner.x, 6 + std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(corner.y, -std::sqrt(0.5f), 1e-5f);
    // The traced corner now lies outside the image, but the stored bounds stop at its edge.
    EXPECT_EQ(offset.paths[0].maxX, 6.0f);
    EXPECT_EQ(offset.paths[0].minY, 0.0f);
    Rectf bounds;
    ASSERT_TRUE(GetOutlineBounds(offset, bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 6, 6));
    // Unlike the traced points checked above, the final points have to be clipped to the image.
    for (const OutlinePoint& p : offset.paths[0].points)
    {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 6.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 6.0f);
    }
}

TEST(SpriteOutline, HolesAndIslands)
{
    // 12x12 opaque with a transparent hole of the given size in the middle.
    auto withHole = [](int hole) {
        Image image(12, 12);
        // Gives 4 for both sizes used below: the hole covers pixels 4 to 6 for size 3 and 4 to 7
        // for size 4.
        int lo = (12 - hole) / 2;
        image.Fill([=](int x, int y) { return !(x >= lo && x < lo + hole && y >= lo && y < lo + hole); });
        return image;
    };
    // A 3x3 hole is too small to get a path of its own, while the 4x4 hole below just reaches the
    // minimum area of 4.
    OutlineSet three = Generate(withHole(3));
    EXPECT_EQ(CountSign(three, kOutlineSignOuter), 1);
    EXPECT_EQ(CountSign(three, kOutlineSignHole), 0);

    OutlineSet four = Generate(withHole(4));
    ASSERT_EQ(CountSign(four, kOutlineSignHole), 1);
    const OutlinePath* hole = FindPath(four, kOutlineSignHole);
    // The stored area is positive for a hole too; only the order of its points tells the
    // direction.
    EXPECT_FLOAT_EQ(hole->area, 4.0f);
    EXPECT_LT(SignedArea(hole->unsimplifiedPoints), 0.0f);   // holes run the other way

    // An opaque 2x2 island inside an 8x8 hole.
    Image island(16, 16);
    island.Fill([](int x, int y) {
        bool inHole = x >= 4 && x < 12 && y >= 4 && y < 12;
        bool inIsland = x >= 7 && x < 9 && y >= 7 && y < 9;
        return !inHole || inIsland;
    });
    OutlineSet nested = Generate(island);
    // The island counts as an outer path of its own, next to the border of the image. Its area of
    // 2 * 2 = 4 just reaches the minimum.
    EXPECT_EQ(CountSign(nested, kOutlineSignOuter), 2);
    EXPECT_EQ(CountSign(nested, kOutlineSignHole), 1);
}

TEST(SpriteOutline, HoleFiltering)
{
    // A ring: 16x16 opaque with an 8x8 hole (hole corner area 49).
    Image ring(16, 16);
    ring.Fill([](int x, int y) { return !(x >= 4 && x < 12 && y >= 4 && y < 12); });
    OutlineSet holes = Generate(ring, 0, true);
    EXPECT_EQ(CountSign(holes, kOutlineSignOuter), 1);
    EXPECT_EQ(CountSign(holes, kOutlineSignHole), 1);
    // Switching holes off must drop the hole path and leave the outer one in place.
    OutlineSet noHoles = Generate(ring, 0, false);
    EXPECT_EQ(CountSign(noHoles, kOutlineSignOuter), 1);
    EXPECT_EQ(CountSign(noHoles, kOutlineSignHole), 0);
    // Automatic amount: the hole (49) is below a quarter of 256.
    EXPECT_EQ(CountSign(Generate(ring, -1, true), kOutlineSignHole), 0);

    // A frame one pixel thick, whose 14x14 hole is large enough to survive the automatic amount.
    Image wide(16, 16);
    wide.Fill([](int x, int y) { return !(x >= 1 && x < 15 && y >= 1 && y < 15); });
    EXPECT_EQ(CountSign(Generate(wide, -1, true), kOutlineSignHole), 1);   // 169 >= 64
}

TEST(SpriteOutline, SimplificationTargets)
{
    // A polygon approximating a circle, far inside its bounds.
    auto circle = [](int n) {
        // The set is filled by hand, without GenerateOutline, so the counts below depend on
        // SimplifyOutline alone.
        OutlineSet set;
        OutlinePath path;
        path.width = path.height = 1000;
        path.sign = kOutlineSignOuter;
        // The circle spans 400 to 600, so clipping to these bounds cannot disturb the vertex
        // counts.
        path.minX = path.minY = 0;
        path.maxX = path.maxY = 1000;
        for (int i = 0; i < n; ++i)
        {
            float a = float(i) * 6.2831853f / float(n);
            path.unsimplifiedPoints.push_back(OutlinePoint(500 + 100 * std::cos(a), 500 + 100 * std::sin(a)));
        }
        path.points = path.unsimplifiedPoints;
        set.paths.push_back(path);
        return set;
    };
    OutlineSet least = circle(24);
    SimplifyOutline(least, 0.0f, 0.0f);
    EXPECT_EQ(least.paths[0].points.size(), 23u);   // the first pass always removes one

    // Protruding corners go by moving their neighbours outward; a corner
    // whose neighbours' normals point apart by more than 90 degrees stays.
    OutlineSet most = circle(24);
    SimplifyOutline(most, 1.0f, 0.0f);
    EXPECT_LT(most.paths[0].points.size(), 12u);
    EXPECT_GE(most.paths[0].points.size(), 4u);
    // The sides of the 24-sided polygon come no nearer to the centre than 100 * cos(7.5 degrees),
    // about 99.14, so probes at radius 99 start out inside it. Dropping a vertex without moving
    // its neighbours would leave a chord only 100 * cos(15 degrees), about 96.6, from the centre
    // in that direction, and the probe there would fall outside.
    OutlineSet probe = most;
    for (int i = 0; i < 24; ++i)
    {
        float a = float(i) * 6.2831853f / 24.0f;
        EXPECT_NE(Winding(probe, 500 + 99 * std::cos(a), 500 + 99 * std::sin(a)), 0) << i;
    }

    // Dents are cut across down to four vertices.
    OutlineSet dented;
    OutlinePath square;
    square.sign = kOutlineSignOuter;
    square.minX = square.minY = -10;
    square.maxX = square.maxY = 110;
    // A 100x100 square whose edge midpoints are sunk inward by 1. The bounds leave 10 units free
    // on every side, so clipping plays no part.
    const float pts[][2] = { { 0, 0 }, { 50, 1 }, { 100, 0 }, { 99, 50 }, { 100, 100 }, { 50, 99 }, { 0, 100 }, { 1, 50 } };
    for (const auto& p : pts)
        square.unsimplifiedPoints.push_back(OutlinePoint(p[0], p[1]));
    dented.paths.push_back(square);
    SimplifyOutline(dented, 1.0f, 0.0f);
    EXPECT_EQ(dented.paths[0].points.size(), 4u);

    // An amount that is not a number asks for nothing: least simplification.
    OutlineSet notANumber = circle(24);
    SimplifyOutline(notANumber, std::nanf(""), 0.0f);
    EXPECT_EQ(notANumber.paths[0].points.size(), 23u);

    OutlineSet half = circle(20);
    SimplifyOutline(half, 0.5f, 0.0f);
    EXPECT_EQ(half.paths[0].points.size(), 9u);   // one below the target of 10

    // Fewer than five points: not simplified, but an outer path is clipped.
    OutlineSet small;
    OutlinePath quad;
    quad.sign = kOutlineSignOuter;
    quad.minX = quad.minY = 0;
    quad.maxX = quad.maxY = 4;
    // Reaches one unit past the 0 to 4 bounds on every side, so each coordinate has to be clipped.
    // The points list starts empty, so the four points expected below can only come from this one.
    quad.unsimplifiedPoints = { OutlinePoint(-1, -1), OutlinePoint(5, -1), OutlinePoint(5, 5), OutlinePoint(-1, 5) };
    small.paths.push_back(quad);
    SimplifyOutline(small, 1.0f, 0.0f);
    ASSERT_EQ(small.paths[0].points.size(), 4u);
    for (const OutlinePoint& p : small.paths[0].points)
    {
        EXPECT_TRUE(p.x == 0 || p.x == 4);
        EXPECT_TRUE(p.y == 0 || p.y == 4);
    }
}

TEST(SpriteOutline, DentIsCutAcross)
{
    // A square with one notch in its top edge; the notch vertex is a dent.
    OutlineSet set;
    OutlinePath path;
    path.sign = kOutlineSignHole;   // holes are not clipped, which keeps the check simple
    const float pts[][2] = { { 0, 0 }, { 4, 0 }, { 5, 1 }, { 6, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    for (const auto& p : pts)
        path.unsimplifiedPoints.push_back(OutlinePoint(p[0], p[1]));
    set.paths.push_back(path);
    SimplifyOutline(set, 0.0f, 0.0f);
    const auto& out = set.paths[0].points;
    ASSERT_EQ(out.size(), 6u);
    // Seven points became six, and the missing one has to be the notch at (5, 1), not a corner of
    // the square.
    for (const OutlinePoint& p : out)
        EXPECT_FALSE(p.x == 5 && p.y == 1);
}

TEST(SpriteOutline, SimplifiedOutlineKeepsOpaquePixelsInside)
{
    // A negative amount selects automatic simplification; the others run from least to most.
    for (float amount : { -1.0f, 0.0f, 0.5f, 1.0f })
    {
        Image blob(40, 32);
        blob.Fill([](int x, int y) {
            float dx = float(x) - 20, dy = float(y) - 16;
            // A disc of radius just under 11 around (20, 16), crossed by a bar four pixels high.
            // Together they give the outline both curved parts and inward corners.
            bool disc = dx * dx + dy * dy < 120;
            bool arm = y >= 14 && y < 18 && x >= 2 && x < 38;
            return disc || arm;
        });
        OutlineSet set = Generate(blob, amount, true, 0, 1.0f);
        ASSERT_FALSE(set.paths.empty());
        for (const OutlinePath& p : set.paths)
            for (const OutlinePoint& q : p.points)
            {
                // The final points must lie on whole pixel coordinates, even though the offset
                // moves traced points to fractions.
                EXPECT_EQ(q.x, std::floor(q.x));
                EXPECT_EQ(q.y, std::floor(q.y));
            }
        // Tests the centre of each opaque pixel, so simplification may add clear area but not cut
        // a pixel's centre off. The 40 in the index is the image width and has to change with it.
        for (int y = 0; y < blob.height; ++y)
            for (int x = 0; x < blob.width; ++x)
                if (blob.pixels[(size_t(y) * 40 + size_t(x)) * 4 + 3])
                {
                    EXPECT_NE(Winding(set, float(x) + 0.5f, float(y) + 0.5f), 0) << amount << " " << x << "," << y;
                }
    }
}

TEST(SpriteOutline, RemoveCollinearPoints)
{
    // (1, 0) lies between (0, 0) and (2, 0) and has to go, which moves (2, 0) to index 1.
    OutlineArray<OutlinePoint> pts = { OutlinePoint(0, 0), OutlinePoint(1, 0), OutlinePoint(2, 0), OutlinePoint(2, 2), OutlinePoint(0, 2) };
    RemoveCollinearPoints(pts);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[1].x, 2.0f);

    // Collinear across the wrap: first with (last, second), then last.
    OutlineArray<OutlinePoint> wrap = { OutlinePoint(1, 0), OutlinePoint(2, 0), OutlinePoint(2, 2), OutlinePoint(0, 2), OutlinePoint(0, 0) };
    RemoveCollinearPoints(wrap);
    EXPECT_EQ(wrap.size(), 4u);
    // Here the last point, (0, 1), is the redundant one: it lies between (0, 2) and the first
    // point.
    OutlineArray<OutlinePoint> tail = { OutlinePoint(0, 0), OutlinePoint(2, 0), OutlinePoint(2, 2), OutlinePoint(0, 2), OutlinePoint(0, 1) };
    RemoveCollinearPoints(tail);
    EXPECT_EQ(tail.size(), 4u);
    EXPECT_EQ(tail.back().y, 2.0f);

    OutlineSet set;
    OutlinePath path;
    path.points = { OutlinePoint(0, 0), OutlinePoint(3, 0), OutlinePoint(6, 0), OutlinePoint(6, 6) };
    set.paths.push_back(path);
    OutlinePath copy;
    // The collinear point (3, 0) is left out of the copy only; the stored path keeps its four
    // points.
    ASSERT_TRUE(GetOutlinePath(set, 0, copy));
    EXPECT_EQ(copy.points.size(), 3u);
    EXPECT_EQ(set.paths[0].points.size(), 4u);
    // An index equal to the path count and a negative one are both refused.
    EXPECT_FALSE(GetOutlinePath(set, 1, copy));
    EXPECT_FALSE(GetOutlinePath(set, -1, copy));
}

TEST(SpriteOutline, Triangulation)
{
    // Leftover contents: an empty set must not touch them, while the real run further down has to
    // replace the lone index, or the count would not divide by three.
    OutlineArray<Vector2f> vertices = { Vector2f(7, 7) };
    OutlineArray<int32_t> indices = { 3 };
    OutlineSet empty;
    TriangulateOutline(empty, vertices, indices);
    EXPECT_EQ(vertices.size(), 1u);   // untouched without paths
    EXPECT_EQ(indices.size(), 1u);

    Image ring(16, 16);
    ring.Fill([](int x, int y) { return !(x >= 4 && x < 12 && y >= 4 && y < 12); });
    OutlineSet set = Generate(ring, 0, true, 0, 0.0f);
    ASSERT_EQ(set.paths.size(), 2u);
    TriangulateOutline(set, vertices, indices);
    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(indices.size() % 3, 0u);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_EQ(vertices[i].x, std::floor(vertices[i].x));
        EXPECT_EQ(vertices[i].y, std::floor(vertices[i].y));
        // No two vertices may be equal, so triangles that meet at a corner have to share its
        // index.
        for (size_t j = i + 1; j < vertices.size(); ++j)
            EXPECT_FALSE(vertices[i] == vertices[j]);
    }
    float area = 0;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        const Vector2f& a = vertices[size_t(indices[t])];
        const Vector2f& b = vertices[size_t(indices[t + 1])];
        const Vector2f& c = vertices[size_t(indices[t + 2])];
        // Twice the signed area of the triangle. Its absolute value is summed, so the test accepts
        // either triangle direction.
        float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        area += std::fabs(cross) * 0.5f;
        // No triangle inside the hole.
        float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        // Tests the centroid against a box one pixel inside the 4 to 12 hole.
        EXPECT_FALSE(cx > 5 && cx < 11 && cy > 5 && cy < 11);
    }
    float outer = std::fabs(SignedArea(set.paths[0].points));
    float hole = std::fabs(SignedArea(set.paths[1].points));
    // Overlapping triangles would make the sum too large and gaps too small. This relies on the
    // outer path being first and the hole second.
    EXPECT_NEAR(area, outer - hole, 1e-3f);
}

TEST(SpriteOutline, NoiseImagesStayWellFormed)
{
    // A fixed seed makes each run see the same images. The state carries over between rounds, so
    // changing one image size changes the noise in all later rounds.
    unsigned state = 12345;
    for (int round = 0; round < 12; ++round)
    {
        int w = 8 + round * 3, h = 5 + round * 2;
        Image noise(w, h);
        noise.Fill([&](int, int) {
            // The unsigned product wraps, which is well defined. The top byte is below 110 for
            // about 43% of the pixels, enough for many small paths and holes.
            state = state * 1664525u + 1013904223u;
            return (state >> 24) < 110;
        });
        // Every third round uses the automatic amount and the others 0, 1/3, 2/3 or 1; round 5,
        // for example, gets 1/3. Holes are kept in even rounds, so they are combined only with an
        // extrude of 0 or 2.
        float amount = round % 3 == 0 ? -1.0f : float(round % 4) / 3.0f;
        OutlineSet set = Generate(noise, amount, round % 2 == 0, round % 4, 1.0f);
        for (const OutlinePath& p : set.paths)
        {
            EXPECT_GE(p.area, 4.0f);
            // Hole paths are not clipped to the image, so the range checks apply to outer paths
            // only.
            if (p.sign != kOutlineSignOuter)
                continue;
            for (const OutlinePoint& q : p.points)
            {
                EXPECT_GE(q.x, 0.0f);
                EXPECT_LE(q.x, float(w));
                EXPECT_GE(q.y, 0.0f);
                EXPECT_LE(q.y, float(h));
            }
        }
        OutlineArray<Vector2f> vertices;
        OutlineArray<int32_t> indices;
        TriangulateOutline(set, vertices, indices);
        EXPECT_EQ(indices.size() % 3, 0u);
        for (int32_t i : indices)
        {
            EXPECT_GE(i, 0);
            EXPECT_LT(size_t(i), vertices.size());
        }
    }
}
