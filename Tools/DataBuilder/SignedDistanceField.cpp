/*
 * Turns a coverage image into signed distances by running an exact squared-distance transform
 * twice, once towards the inside pixels and once towards the outside ones. Each transform handles
 * the columns and then feeds the results through the rows. The final step takes square roots,
 * picks the sign by the pixel's own side and clamps to the given limit.
 */
#include "Tools/DataBuilder/SignedDistanceField.h"
#include <cmath>
#include <limits>

namespace
{
// Large but finite: with a real infinity, the crossing of two featureless samples would be
// infinity minus infinity, which is NaN.
constexpr double kInfinity = 1e20;

// One line of squared distances: f holds 0 at features and kInfinity
// elsewhere on entry; d receives the squared distance to the nearest one.
// v and z hold the parabolas of the lower envelope and their boundaries.
void Transform1D(const double* f, int n, double* d, int* v, double* z)
{
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    // The place where the parabolas rooted at q and p cross. With f zero at 0 and 4 it is 16 / 8 =
    // 2, halfway between them.
    auto intersection = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * double(q - p));
    };
    for (int q = 1; q < n; ++q)
    {
        double s = intersection(q, v[k]);
        // A crossing at or before the start of the last parabola's range means that parabola is
        // hidden, so it is dropped. z[0] is minus infinity, which stops the loop before k goes
        // below 0.
        while (s <= z[k])
        {
            --k;
            s = intersection(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q)
    {
        // k only moves forward, so this pass is linear. The infinite boundary after the last
        // parabola stops it, which is why z needs n + 1 entries.
        while (z[k + 1] < double(q))
            ++k;
        const double dq = double(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// Squared distances to the nearest pixel where `feature` holds.
std::vector<double> SquaredDistances(const std::vector<uint8_t>& feature, int width, int height)
{
    const size_t longest = size_t(width > height ? width : height);
    std::vector<double> grid(size_t(width) * size_t(height));
    std::vector<double> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = feature[i] ? 0.0 : kInfinity;
    for (int x = 0; x < width; ++x)
    {
        for (int y = 0; y < height; ++y)
            f[size_t(y)] = grid[size_t(y) * size_t(width) + size_t(x)];
        Transform1D(f.data(), height, d.data(), v.data(), z.data());
        for (int y = 0; y < height; ++y)
            grid[size_t(y) * size_t(width) + size_t(x)] = d[size_t(y)];
    }
    // The grid now holds vertical squared distances, and the row pass adds the horizontal part. A
    // feature 3 columns and 4 rows away gives 9 + 16 = 25.
    for (int y = 0; y < height; ++y)
    {
        double* row = grid.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            f[size_t(x)] = row[x];
        Transform1D(f.data(), width, d.data(), v.data(), z.data());
        for (int x = 0; x < width; ++x)
            row[x] = d[size_t(x)];
    }
    return grid;
}
} // namespace

std::vector<float> ComputeSignedDistances(const uint8_t* coverage, int width, int height, float farAway)
{
    std::vector<float> out;
    if (width <= 0 || height <= 0)
        return out;
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> inside(count), outside(count);
    bool anyInside = false, anyOutside = false;
    for (size_t i = 0; i < count; ++i)
    {
        inside[i] = coverage[i] >= 128 ? 1 : 0;
        outside[i] = inside[i] ? 0 : 1;
        anyInside |= inside[i] != 0;
        anyOutside |= outside[i] != 0;
    }
    out.assign(count, anyInside ? -farAway : farAway);
    if (!anyInside || !anyOutside)
        return out;
    const std::vector<double> toInside = SquaredDistances(inside, width, height);
    const std::vector<double> toOutside = SquaredDistances(outside, width, height);
    for (size_t i = 0; i < count; ++i)
    {
        // Neighbouring pixels on opposite sides are 1 apart, so they get 0.5 and -0.5 and the zero
        // line falls midway between their centres.
        const float d = float(inside[i] ? -(std::sqrt(toOutside[i]) - 0.5) : std::sqrt(toInside[i]) - 0.5);
        out[i] = d > farAway ? farAway : (d < -farAway ? -farAway : d);
    }
    return out;
}
