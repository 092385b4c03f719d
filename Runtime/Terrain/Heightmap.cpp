/*
 * Turns a square grid of signed 16-bit samples into world heights, normals, quadtree patch data
 * and a physics height field. Height queries pass through GetHeight, which clamps coordinates to
 * the grid, so callers may step past an edge. SetSamples replaces the grid and recomputes the
 * error and height range of each patch, while loaded data brings its own and Validate checks their
 * counts. AwakeFromLoad hands the samples to physics before the colliders rebuild their shapes.
 * Errors are kept in world units but ranges as fractions of m_Scale.y, so a change of scale
 * affects the two differently.
 */
#include "Runtime/Terrain/Heightmap.h"
#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Moves a normalised coordinate onto 0..1; what is not a number goes to 0.
float ClampUnit(float value)
{
    // The negated test is also true for a NaN, which value < 0.0f would let through to the integer
    // conversions in the callers.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}
} // namespace

Heightmap::Heightmap(TerrainData* owner) : m_Owner(owner)
{
}

Heightmap::~Heightmap()
{
    m_Colliders.Clear();
    if (m_PhysicsHeightField != nullptr)
    {
        if (IPhysics* physics = GetPhysicsInterface())
            physics->ReleaseHeightField(m_PhysicsHeightField);
        m_PhysicsHeightField = nullptr;
    }
}

// Builds the height field on first request and hands out the same object afterwards. SetSamples
// does not refresh it; AwakeFromLoad does. The result stays null while UpdatePhysicsHeightField
// refuses to build.
KitHeightField* Heightmap::GetPhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        UpdatePhysicsHeightField();
    return m_PhysicsHeightField;
}

void Heightmap::UpdatePhysicsHeightField()
{
    IPhysics* physics = GetPhysicsInterface();
    // Physics gets a bare pointer plus two dimensions, so the sample count has to match their
    // product exactly before the data is passed on.
    if (physics == nullptr || m_Width <= 0 || m_Height <= 0 || m_Heights.size() != size_t(m_Width) * size_t(m_Height))
        return;
    // Rows run along x and columns along z, as the samples are stored.
    if (m_PhysicsHeightField == nullptr)
        m_PhysicsHeightField = physics->CreateHeightField(m_Width, m_Height, m_Heights.data());
    else
        m_PhysicsHeightField->Reload(m_Width, m_Height, m_Heights.data());
}

int Heightmap::GetDefaultMaterialIndex() const
{
    // A missing material and an index of zero or less both come out as 0.
    const PhysicMaterial* material = m_DefaultPhysicMaterial.Get();
    return material != nullptr && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0;
}

void Heightmap::AwakeFromLoad()
{
    // The height field has to hold the new samples before the colliders below make shapes from it.
    UpdatePhysicsHeightField();
    // A collider leaves the list and joins it again as it makes its shape.
    std::vector<TerrainCollider*> colliders;
    // The pointers are copied out first because Create relinks nodes of m_Colliders, which would
    // upset an iterator walking that list.
    for (auto it = m_Colliders.begin(); it != m_Colliders.end(); ++it)
        colliders.push_back(it->GetData());
    for (TerrainCollider* collider : colliders)
        collider->Create(nullptr);
}

std::string Heightmap::Validate() const
{
    // The level count is checked first since the sizes below are computed by shifting with it. At
    // 8 levels a side has 16 * 256 + 1 = 4097 samples and the quadtree has (4^9 - 1) / 3 = 87381
    // patches.
    if (m_Levels < 0 || m_Levels > kMaxLevels)
        return FormatString("the heightmap has %d levels, not 0 to %d", m_Levels, kMaxLevels);
    const int side = GetResolutionForLevels(m_Levels);
    if (m_Width != side || m_Height != side)
        return FormatString("the heightmap is %d x %d samples, but %d levels need %d x %d", m_Width, m_Height, m_Levels, side, side);
    if (m_Heights.size() != size_t(side) * size_t(side))
        return FormatString("the heightmap holds %zu samples for %d x %d", m_Heights.size(), side, side);
    const int64_t patches = GetTotalPatchCountForLevels(m_Levels);
    if (int64_t(m_PrecomputedError.size()) != patches)
        return FormatString("the heightmap holds %zu patch errors for %lld patches", m_PrecomputedError.size(), (long long)patches);
    if (int64_t(m_MinMaxPatchHeights.size()) != 2 * patches)
        return FormatString("the heightmap holds %zu patch height bounds for %lld patches", m_MinMaxPatchHeights.size(), (long long)patches);
    if (!std::isfinite(m_Scale.x) || !std::isfinite(m_Scale.y) || !std::isfinite(m_Scale.z))
        return "the heightmap scale is not finite";
    // x and z must be positive because the normal computations divide by them; y may be zero,
    // which gives a flat terrain.
    if (!(m_Scale.x > 0.0f) || !(m_Scale.z > 0.0f))
        return "the heightmap scale is not positive along x and z";
    return std::string();
}

// Leaves a state that Validate accepts: zero levels mean one patch, hence one error and one
// low/high pair. The default material and the physics height field are not touched.
void Heightmap::MakeEmpty()
{
    m_Levels = 0;
    m_Width = m_Height = kPatchSamples;
    m_Heights.assign(size_t(kPatchSamples) * kPatchSamples, 0);
    m_PrecomputedError.assign(1, 0.0f);
    m_MinMaxPatchHeights.assign(2, 0.0f);
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
}

// Both checks come before the first assignment, so a rejected call leaves the heightmap unchanged.
// The errors computed here use the m_Scale.y in force at the time of the call.
bool Heightmap::SetSamples(int levels, const std::vector<int16_t>& samples)
{
    if (levels < 0 || levels > kMaxLevels)
        return false;
    const int side = GetResolutionForLevels(levels);
    if (samples.size() != size_t(side) * size_t(side))
        return false;
    m_Levels = levels;
    m_Width = m_Height = side;
    m_Heights = samples;
    ComputeAllPatches();
    return true;
}

void Heightmap::ComputeAllPatches()
{
    const int64_t patches = GetTotalPatchCountForLevels(m_Levels);
    m_PrecomputedError.assign(size_t(patches), 0.0f);
    m_MinMaxPatchHeights.assign(size_t(patches) * 2, 0.0f);
    for (int level = 0; level <= m_Levels; ++level)
    {
        // Level 0 is the finest and each level up halves the patches per side: with m_Levels = 2
        // the counts are 4, 2 and 1, which makes 16 + 4 + 1 = 21 patches.
        const int count = 1 << (m_Levels - level);
        for (int z = 0; z < count; ++z)
            for (int x = 0; x < count; ++x)
            {
                m_PrecomputedError[size_t(GetPatchIndex(x, z, level))] = ComputeMaximumHeightError(x, z, level);
                ComputePatchRange(x, z, level);
            }
    }
}

float Heightmap::GetHeight(int x, int z) const
{
    // GetSampleHeight indexes without a check, so an empty or short grid has to be caught here; it
    // reads as height 0.
    if (m_Width <= 0 || m_Height <= 0 || m_Heights.size() < size_t(m_Width) * size_t(m_Height))
        return 0.0f;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return GetSampleHeight(x, z);
}

// Each grid cell is treated as two triangles split along the diagonal from h00 to h11, not as a
// bilinear patch. On the diagonal both formulas reduce to h00 + dx * (h11 - h00), so the surface
// has no step there. With h00 = 0, h10 = 4, h11 = 8, dx = 0.75 and dz = 0.25 the result is 3 + 1 =
// 4.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = ClampUnit(u) * float(m_Width - 1);
    const float fz = ClampUnit(v) * float(m_Height - 1);
    const int x = int(fx);
    const int z = int(fz);
    const float dx = fx - float(x);
    const float dz = fz - float(z);
    const float h00 = GetHeight(x, z);
    // At u = 1 x is already the last sample; x + 1 is clamped back onto it and dx is 0, so the
    // edge height comes out.
    const float h10 = GetHeight(x + 1, z);
    const float h01 = GetHeight(x, z + 1);
    const float h11 = GetHeight(x + 1, z + 1);
    if (dz < dx)
        return h00 + dx * (h10 - h00) + dz * (h11 - h10);
    return h00 + dx * (h11 - h01) + dz * (h01 - h00);
}

// Takes slopes with a 1-2-1 Sobel kernel. The weights add up to 4 and the two sides lie 2 samples
// apart, so each sum is 8 times the slope, which is why y is 8. A rise of 1 per sample at scale 1
// gives (-8, 8, 0), a 45 degree normal. On the border the clamped reads repeat the edge sample and
// flatten the slope.
Vector3f Heightmap::GetNormalAtSample(int x, int z) const
{
    const float sx = (GetHeight(x + 1, z - 1) + 2.0f * GetHeight(x + 1, z) + GetHeight(x + 1, z + 1) - GetHeight(x - 1, z - 1) -
                      2.0f * GetHeight(x - 1, z) - GetHeight(x - 1, z + 1)) /
                     m_Scale.x;
    const float sz = (GetHeight(x - 1, z + 1) + 2.0f * GetHeight(x, z + 1) + GetHeight(x + 1, z + 1) - GetHeight(x - 1, z - 1) -
                      2.0f * GetHeight(x, z - 1) - GetHeight(x + 1, z - 1)) /
                     m_Scale.z;
    Vector3f normal(-sx, 8.0f, -sz);
    const float squared = sx * sx + 64.0f + sz * sz;
    if (squared != 0.0f)
        normal = normal * (1.0f / std::sqrt(squared));
    return normal;
}

Vector3f Heightmap::GetNormalAcrossNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    if (renderer == nullptr)
        return GetNormalAtSample(x, z);
    // Resolves x first and then z. The follow helper moves `at` along, so the z step starts from
    // the neighbour reached in x, and a corner sample is found through two links. Where a link is
    // missing the coordinate stays outside and GetHeight clamps it.
    auto sample = [&](int sx, int sz) {
        const Heightmap* map = this;
        const TerrainRenderer* at = renderer;
        auto follow = [&](TerrainRenderer::Side side) -> const Heightmap* {
            const TerrainRenderer* next = at != nullptr ? at->GetNeighbor(side) : nullptr;
            const TerrainData* data = next != nullptr ? next->GetTerrainData() : nullptr;
            if (data == nullptr)
                return nullptr;
            at = next;
            return &data->GetHeightmap();
        };
        if (sx < 0)
        {
            if (const Heightmap* left = follow(TerrainRenderer::kLeft))
            {
                // Adjacent terrains share their border samples: column -1 here is the one before
                // the last in the left map, so with 17 samples -1 + 16 = 15.
                sx += left->m_Width - 1;
                map = left;
            }
        }
        else if (sx >= map->m_Width)
        {
            const int width = map->m_Width;
            if (const Heightmap* right = follow(TerrainRenderer::kRight))
            {
                // The last column here is column 0 of the right map, so with a width of 17 column
                // 17 becomes 1.
                sx -= width - 1;
                map = right;
            }
        }
        // From here on `map` may be the x neighbour, so the upper limit and the step use that
        // map's own size.
        if (sz < 0)
        {
            if (const Heightmap* lower = follow(TerrainRenderer::kBottom))
            {
                sz += lower->m_Height - 1;
                map = lower;
            }
        }
        else if (sz >= map->m_Height)
        {
            const int height = map->m_Height;
            if (const Heightmap* upper = follow(TerrainRenderer::kTop))
            {
                sz -= height - 1;
                map = upper;
            }
        }
        return map->GetHeight(sx, sz);
    };
    // Neighbouring samples carry their own map's height scale, but the spacing is taken from this
    // map.
    const float sx = (sample(x + 1, z - 1) + 2.0f * sample(x + 1, z) + sample(x + 1, z + 1) - sample(x - 1, z - 1) -
                      2.0f * sample(x - 1, z) - sample(x - 1, z + 1)) /
                     m_Scale.x;
    const float sz = (sample(x - 1, z + 1) + 2.0f * sample(x, z + 1) + sample(x + 1, z + 1) - sample(x - 1, z - 1) -
                      2.0f * sample(x, z - 1) - sample(x + 1, z - 1)) /
                     m_Scale.z;
    Vector3f normal(-sx, 8.0f, -sz);
    const float squared = sx * sx + 64.0f + sz * sz;
    if (squared != 0.0f)
        normal = normal * (1.0f / std::sqrt(squared));
    return normal;
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = ClampUnit(u) * float(m_Width - 1);
    const float fz = ClampUnit(v) * float(m_Height - 1);
    const int x = int(fx);
    const int z = int(fz);
    const float dx = fx - float(x);
    const float dz = fz - float(z);
    // Blends the normals of the four surrounding samples; a blend of differing unit vectors is
    // shorter than 1, hence the normalisation after it.
    const Vector3f n =
        (GetNormalAtSample(x, z) * (1.0f - dx) + GetNormalAtSample(x + 1, z) * dx) * (1.0f - dz) +
        (GetNormalAtSample(x, z + 1) * (1.0f - dx) + GetNormalAtSample(x + 1, z + 1) * dx) * dz;
    const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
    return squared != 0.0f ? n * (1.0f / std::sqrt(squared)) : n;
}

Vector3f Heightmap::GetSize() const
{
    // A grid of n samples spans n - 1 steps: 17 samples at a spacing of 2 cover 32 units.
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

// Patches are stored level by level, finest first, with x running fastest, unlike the samples.
// With m_Levels = 2, level 1 starts at 16, so its patch (1, 1) is 16 + 1 + 2 = 19. Coordinates are
// not range checked, so an x past the row's end yields the index of another patch.
int Heightmap::GetPatchIndex(int x, int z, int level) const
{
    int index = 0;
    for (int k = 0; k < level; ++k)
        index += 1 << (2 * (m_Levels - k));
    return index + x + z * (1 << (m_Levels - level));
}

float Heightmap::GetMaximumHeightError(int x, int z, int level) const
{
    const int index = GetPatchIndex(x, z, level);
    return index >= 0 && size_t(index) < m_PrecomputedError.size() ? m_PrecomputedError[size_t(index)] : 0.0f;
}

AABB Heightmap::GetPatchBounds(int x, int z, int level) const
{
    const int index = GetPatchIndex(x, z, level);
    float low = 0.0f;
    float high = 0.0f;
    if (index >= 0 && size_t(index) * 2 + 1 < m_MinMaxPatchHeights.size())
    {
        low = m_MinMaxPatchHeights[size_t(index) * 2];
        high = m_MinMaxPatchHeights[size_t(index) * 2 + 1];
    }
    // A patch covers 16 * 2^level sample steps: at level 1 with a scale of 2, patch x = 1 runs
    // from 64 to 128. The stored range is multiplied by the current m_Scale.y, so it follows
    // SetScale without recomputation.
    const float step = float(kPatchSteps * (1 << level));
    const Vector3f minimum(step * float(x) * m_Scale.x, low * m_Scale.y, step * float(z) * m_Scale.z);
    const Vector3f maximum(step * float(x + 1) * m_Scale.x, high * m_Scale.y, step * float(z + 1) * m_Scale.z);
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

void Heightmap::GetPatchHeights(int x, int z, int level, float* out) const
{
    // Every read is clamped, so a patch outside the grid reads its edge.
    const int spacing = 1 << level;
    for (int i = 0; i < kPatchSamples; ++i)
        for (int j = 0; j < kPatchSamples; ++j)
            out[i * kPatchSamples + j] = GetHeight((kPatchSteps * x + i) * spacing, (kPatchSteps * z + j) * spacing);
}

// Measures how far the patch's 17 x 17 grid strays from the full-resolution samples beneath it. At
// level 1, for heights 0, 3, 2 in a row, the grid keeps 0 and 2, blends the middle to 1 and so has
// an error of 2. Level 0 uses the samples themselves and has none.
float Heightmap::ComputeMaximumHeightError(int x, int z, int level) const
{
    if (level == 0)
        return 0.0f;
    float grid[kPatchSamples * kPatchSamples];
    GetPatchHeights(x, z, level, grid);
    const int spacing = 1 << level;
    // The blend runs in double: a product of a float height and a fraction of
    // at most 2^level parts is exact there, so equal samples blend back to the
    // very same height and a flat patch has no error at all.
    const double inverse = 1.0 / double(spacing);
    const int fine = kPatchSteps * spacing;
    const int originX = kPatchSteps * x * spacing;
    const int originZ = kPatchSteps * z * spacing;
    float largest = 0.0f;
    for (int i = 0; i <= fine; ++i)
    {
        const int a = i / spacing;
        // On the far edge i / spacing is already 16; the clamp keeps the read inside the grid and
        // s is 0 there.
        const int a1 = std::min(a + 1, kPatchSteps);
        const double s = double(i % spacing) * inverse;
        for (int j = 0; j <= fine; ++j)
        {
            const int b = j / spacing;
            const int b1 = std::min(b + 1, kPatchSteps);
            const double t = double(j % spacing) * inverse;
            const double coarse = (1.0 - t) * ((1.0 - s) * double(grid[a * kPatchSamples + b]) + s * double(grid[a1 * kPatchSamples + b])) +
                                  t * ((1.0 - s) * double(grid[a * kPatchSamples + b1]) + s * double(grid[a1 * kPatchSamples + b1]));
            largest = std::max(largest, float(std::fabs(double(GetHeight(originX + i, originZ + j)) - coarse)));
        }
    }
    return largest;
}

void Heightmap::ComputePatchRange(int x, int z, int level)
{
    float grid[kPatchSamples * kPatchSamples];
    GetPatchHeights(x, z, level, grid);
    float low = grid[0];
    float high = grid[0];
    for (float h : grid)
    {
        low = std::min(low, h);
        high = std::max(high, h);
    }
    const size_t index = size_t(GetPatchIndex(x, z, level));
    if (index * 2 + 1 >= m_MinMaxPatchHeights.size())
        return;
    // A flat terrain (height scale 0) keeps a range of zero.
    const float scale = m_Scale.y != 0.0f ? m_Scale.y : 1.0f;
    // Dividing by the height scale makes the range a fraction of it, which GetPatchBounds
    // multiplies back.
    m_MinMaxPatchHeights[index * 2] = m_Scale.y != 0.0f ? low / scale : 0.0f;
    m_MinMaxPatchHeights[index * 2 + 1] = m_Scale.y != 0.0f ? high / scale : 0.0f;
}

// An infinite error marks a patch as invalid. Storing the fresh value removes the mark, so a
// second call finds nothing new to do. The list is cleared first and then receives the indices in
// ascending order.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& recomputed)
{
    recomputed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        for (int z = 0; z < count; ++z)
            for (int x = 0; x < count; ++x)
            {
                const int index = GetPatchIndex(x, z, level);
                if (size_t(index) >= m_PrecomputedError.size() || m_PrecomputedError[size_t(index)] != INFINITY)
                    continue;
                m_PrecomputedError[size_t(index)] = ComputeMaximumHeightError(x, z, level);
                ComputePatchRange(x, z, level);
                recomputed.push_back(index);
            }
    }
}
