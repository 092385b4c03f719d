/*
 * Checks the terrain's detail grid and turns one patch of it at a time into a mesh.
 * RebuildPrototypes first copies plain vertex arrays out of each prototype's mesh or texture and
 * moves their uvs into one shared atlas. CreatePatchMesh then combines those arrays with the
 * patch's counts and the owner's heightmap, so prototypes must be refreshed before meshes are
 * built. BuildAtlasFromPreloadList can pack the atlas ahead of time on a loading thread; such an
 * atlas has instance ID 0, which tells RebuildPrototypes to finish it and DestroyAtlas how to free
 * it.
 */
#include "Runtime/Terrain/DetailDatabase.h"
#include <algorithm>
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/PerlinNoise.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"

// Works from the grid inwards and returns at the first mismatch. Each range is checked before a
// product is built from it, and a grid of 0 patches with an empty list passes.
std::string DetailDatabase::Validate() const
{
    if (m_PatchCount < 0 || m_PatchCount > kMaxPatchCount)
        return FormatString("the detail patch count %d is not 0 to %d", m_PatchCount, kMaxPatchCount);
    const uint64_t expected = uint64_t(m_PatchCount) * uint64_t(m_PatchCount);
    if (uint64_t(m_Patches.size()) != expected)
        return FormatString("there are %zu detail patches for %d x %d", m_Patches.size(), m_PatchCount, m_PatchCount);
    if (m_PatchSamples < 0 || m_PatchSamples > kMaxPatchSamples)
        return FormatString("the detail patch resolution %d is not 0 to %d", m_PatchSamples, kMaxPatchSamples);
    // The counts are compared in 64 bits because 128 layers of 4096 x 4096 cells already make
    // 2^31, one more than an int can hold. With 8 samples, a patch of 3 layers must hold 3 * 64 =
    // 192 counts.
    const uint64_t cells = uint64_t(m_PatchSamples) * uint64_t(m_PatchSamples);
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        if (uint64_t(patch.numberOfObjects.size()) != uint64_t(patch.layerIndices.size()) * cells)
            return FormatString("detail patch %zu holds %zu counts for %zu layers of %d x %d", i, patch.numberOfObjects.size(),
                                patch.layerIndices.size(), m_PatchSamples, m_PatchSamples);
        for (uint8_t layer : patch.layerIndices)
            if (size_t(layer) >= m_DetailPrototypes.size())
                return FormatString("detail patch %zu names prototype %d of %zu", i, int(layer), m_DetailPrototypes.size());
    }
    return std::string();
}

// Empties the grid, prototypes, rotations and preload list and restores the default 8 samples. The
// waving settings, the atlas with its rects and m_PrototypesChanged keep their values.
void DetailDatabase::Clear()
{
    m_Patches.clear();
    m_DetailPrototypes.clear();
    m_PatchCount = 0;
    m_PatchSamples = 8;
    m_RandomRotations.clear();
    m_PreloadTextureAtlasData.clear();
}

// An out-of-range count falls back to 0 patches and out-of-range samples to 8, so the grid stays
// within what Validate accepts. Zero samples are kept as given; CreatePatchMesh then returns null
// because a patch has no cells.
void DetailDatabase::ResetGrid(int count, int samples)
{
    if (count < 0 || count > kMaxPatchCount)
        count = 0;
    m_PatchCount = count;
    m_PatchSamples = samples < 0 || samples > kMaxPatchSamples ? 8 : samples;
    m_Patches.assign(size_t(count) * size_t(count), DetailPatch());
}

namespace
{
constexpr int kDetailHideFlags = 13;

// The 8 × 8 ordered dither, row r, column c.
constexpr uint8_t kDitherMatrix[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},   {41, 25, 37, 21, 44, 28, 40, 24},
    {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30}, {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22},
};

// trunc of a count that may be huge or not a number, kept within int.
int DetailObjectCount(double value)
{
    // Written as a negated comparison so that a value that is not a number also gives 0;
    // converting it to int would be undefined.
    if (!(value > 0.0))
        return 0;
    return value >= double(DetailDatabase::kMaxPatchVertices) ? DetailDatabase::kMaxPatchVertices : int(value);
}

// Multiplies two 8-bit channels with a shift instead of a division. Adding 1 to the object's
// channel keeps full intensity exact: 160 with 255 gives 160 * 256 >> 8 = 160, and anything with 0
// gives 0.
uint8_t ModulateDetailChannel(uint8_t prototype, uint8_t object)
{
    return uint8_t((unsigned(prototype) * (unsigned(object) + 1u)) >> 8);
}

// Creates the atlas on whichever thread is calling and may return null. It assigns no instance ID:
// RebuildPrototypes does that on its own path, while BuildAtlasFromPreloadList leaves the ID at 0
// as the mark of an unfinished atlas.
Texture2D* MakeDetailAtlasTexture()
{
    const ObjectCreationMode mode = CurrentThreadIsMainThread() ? kCreateObjectDefault : kCreateObjectFromNonMainThread;
    auto* atlas = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, mode));
    if (atlas != nullptr)
        atlas->Reset();
    return atlas;
}
} // namespace

DetailDatabase::~DetailDatabase()
{
    DestroyAtlas();
}

// An atlas that was given an instance ID is destroyed as a registered object; one still at ID 0
// was not registered and takes the other path. The pointer is reset so that a second call does
// nothing.
void DetailDatabase::DestroyAtlas()
{
    if (m_AtlasTexture == nullptr)
        return;
    if (m_AtlasTexture->GetInstanceID() != 0)
        Object::DestroyImmediate(m_AtlasTexture);
    else
        Object::DeleteObjectWithoutUnregister(m_AtlasTexture);
    m_AtlasTexture = nullptr;
}

float DetailDatabase::Dither(int k, int j)
{
    return (float(kDitherMatrix[k & 7][j & 7]) - 0.5f) / 64.0f;
}

const DetailPatch* DetailDatabase::FindPatch(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    // Patches are stored row by row: in a grid of 16, patch (3, 2) is at 3 + 2 * 16 = 35. The size
    // is tested as well because the list and the count are loaded as separate values and may
    // disagree.
    const size_t index = size_t(x) + size_t(y) * size_t(m_PatchCount);
    return index < m_Patches.size() ? &m_Patches[index] : nullptr;
}

// Empty means that no counts are stored, or that (x, y) lies outside the grid. A patch whose
// stored counts are all zero is not empty here; CreatePatchMesh finds that out and returns null.
bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    const DetailPatch* patch = FindPatch(x, y);
    return patch == nullptr || patch->numberOfObjects.empty();
}

bool DetailDatabase::IsPatchChanged(int x, int y) const
{
    const DetailPatch* patch = FindPatch(x, y);
    return patch != nullptr && patch->dirty;
}

void DetailDatabase::RefreshPrototypesIfChanged()
{
    if (m_PrototypesChanged)
        RebuildPrototypes();
}

// Fills the prototype's arrays with uvs still relative to its own texture, and reports that
// texture for packing. Everything is cleared first, so each early return leaves a prototype
// without vertices, which CreatePatchMesh skips.
void DetailDatabase::RebuildPrototypeGeometry(DetailPrototype& prototype, Texture2D*& texture)
{
    prototype.vertices.clear();
    prototype.normals.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
    texture = nullptr;
    // Reasons for a prototype that draws nothing are not logged here.
    if (prototype.usePrototypeMesh != 0)
    {
        GameObject* go = prototype.prototype;
        if (go == nullptr)
            return;
        Renderer* renderer = go->QueryComponentOfType<Renderer>();
        if (renderer == nullptr || renderer->GetMaterialCount() != 1)
            return;
        Material* material = renderer->GetMaterial(0);
        MeshFilter* filter = go->QueryComponentOfType<MeshFilter>();
        Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
        if (material == nullptr || mesh == nullptr)
            return;
        const uint32_t count = mesh->GetVertexCount();
        std::vector<int32_t> indices;
        mesh->GetTriangles(indices);
        // Without uvs the atlas could not be applied, and a mesh above kMaxPatchVertices could not
        // fit into a patch even once. A count of 0 must stop here because the index clamp below
        // needs count - 1 to be at least 0.
        if (count == 0 || (mesh->GetAvailableChannels() & ChannelBit(kChannelTexCoord0)) == 0 || indices.empty() ||
            count > uint32_t(kMaxPatchVertices))
            return;
        prototype.vertices.resize(count);
        mesh->GetVertices(prototype.vertices.data());
        prototype.uvs.resize(count);
        mesh->GetUv(0, prototype.uvs.data());
        // White is the neutral default: modulated with the object's colour it leaves that colour
        // unchanged. A colour channel in the mesh overwrites it.
        prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
        if ((mesh->GetAvailableChannels() & ChannelBit(kChannelColor)) != 0)
            mesh->GetColors32(prototype.colors.data());
        prototype.normals.assign(count, Vector3f(0, 1, 0));
        if ((mesh->GetAvailableChannels() & ChannelBit(kChannelNormal)) != 0)
            mesh->GetNormals(prototype.normals.data());
        prototype.triangles.reserve(indices.size());
        // Clamping keeps a stray index within this prototype's vertices, so it can't point into
        // the next object once the indices are rebased. With at most 50000 vertices the result
        // fits 16 bits.
        for (int32_t index : indices)
            prototype.triangles.push_back(uint16_t(std::clamp<int32_t>(index, 0, int32_t(count) - 1)));
        // The material may have no 2D main texture; the geometry is kept then, and the texture
        // slot stays null.
        texture = dynamic_cast<Texture2D*>(material->GetMainTexture());
        return;
    }
    texture = prototype.prototypeTexture;
    if (texture == nullptr)
        return;
    // A unit quad standing on its base, ordered bottom left, top left, top right, bottom right.
    // CreatePatchMesh picks billboard corners by vertex number in this same order, so the two must
    // change together. No normals are stored, which makes CreatePatchMesh take them from the
    // terrain.
    prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                        ColorRGBA32(160, 160, 160, 0)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

void DetailDatabase::RebuildPrototypes()
{
    // One slot per prototype, null where there is no texture, so that slot i, rect i and prototype
    // i belong together.
    std::vector<Texture2D*> textures(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        RebuildPrototypeGeometry(m_DetailPrototypes[i], textures[i]);

    // Moves uvs from the prototype's texture into its atlas rect: with a rect at (0.5, 0) of size
    // 0.5 x 0.5, uv (1, 1) becomes (1, 0.5). It must run once per geometry rebuild, since a second
    // pass would shrink the uvs again.
    const auto remap = [this]() {
        for (size_t i = 0; i < m_DetailPrototypes.size() && i < m_AtlasRects.size(); ++i)
        {
            const Rectf& r = m_AtlasRects[i];
            for (Vector2f& uv : m_DetailPrototypes[i].uvs)
                uv = Vector2f(r.x + uv.x * r.width, r.y + uv.y * r.height);
        }
    };
    if (m_AtlasTexture != nullptr && m_AtlasTexture->GetInstanceID() == 0)
    {
        // Packed while the asset loaded: the loading thread left the upload.
        Object::AssignRunTimeInstanceID(m_AtlasTexture);
        m_AtlasTexture->SetHideFlags(kDetailHideFlags);
        m_AtlasTexture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
        // The rects were filled together with the atlas by BuildAtlasFromPreloadList, so the fresh
        // uvs can be mapped without packing again.
        remap();
        m_AtlasTexture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_PrototypesChanged = false;
        return;
    }
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = MakeDetailAtlasTexture();
        // m_PrototypesChanged stays true on this return, so the next refresh tries again.
        if (m_AtlasTexture == nullptr)
            return;
        Object::AssignRunTimeInstanceID(m_AtlasTexture);
        m_AtlasTexture->SetHideFlags(kDetailHideFlags);
        m_AtlasTexture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask, 1, 0);
        m_AtlasTexture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
    }
    // One source texture with a nonzero colour space is enough to switch the whole atlas to 1, as
    // all of them share it.
    int colorSpace = 0;
    for (Texture2D* texture : textures)
        if (texture != nullptr && texture->GetStoredColorSpace() != 0)
            colorSpace = 1;
    m_AtlasTexture->SetStoredColorSpaceNoApply(colorSpace);
    m_AtlasRects.assign(m_DetailPrototypes.size(), Rectf());
    if (!textures.empty())
        PackTexturesIntoAtlas(*m_AtlasTexture, kMaxAtlasSize, int(textures.size()), textures.data(), m_AtlasRects.data(), 0, true, false);
    remap();
    m_PrototypesChanged = false;
}

void DetailDatabase::BuildAtlasFromPreloadList(HeldTextureIDs& held)
{
    // The list holds one texture per prototype; one that does not (empty,
    // or from other prototypes) would leave prototypes outside the atlas:
    // the main thread packs then.
    if (m_PreloadTextureAtlasData.empty() || m_PreloadTextureAtlasData.size() != m_DetailPrototypes.size())
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(FindOrLoadObjectFromAnyThread(entry.GetInstanceID()));
        // Its pixels are held through the main thread's upload; one whose
        // pixels are gone already leaves the packing to the main thread.
        if (texture == nullptr || !texture->HoldPixels())
            return;
        // Recorded right after the hold succeeds, so that a return on a later entry still leaves
        // the caller a complete list of holds to release.
        held.push_back(texture->GetInstanceID());
        textures.push_back(texture);
    }
    // The previous atlas is dropped here, after every listed texture was found and held; the
    // returns above leave it in place.
    DestroyAtlas();
    m_AtlasTexture = MakeDetailAtlasTexture();
    if (m_AtlasTexture == nullptr)
        return;
    m_AtlasRects.assign(textures.size(), Rectf());
    int colorSpace = 0;
    for (Texture2D* texture : textures)
        if (texture->GetStoredColorSpace() != 0)
            colorSpace = 1;
    m_AtlasTexture->SetStoredColorSpaceNoApply(colorSpace);
    // An atlas that could not be packed is left to the main thread.
    if (!textures.empty() &&
        !PackTexturesIntoAtlas(*m_AtlasTexture, kMaxAtlasSize, int(textures.size()), textures.data(), m_AtlasRects.data(), 0, false, false))
    {
        // With no atlas left, RebuildPrototypes takes its normal path and packs from the
        // prototypes' own textures.
        DestroyAtlas();
        m_AtlasRects.clear();
    }
}

// Works in two passes over layers and cells: the first sizes the arrays, the second places the
// objects. Positions are relative to the terrain's origin. Layers are served in order, so when the
// vertex limit is reached the later ones get fewer objects or none.
Mesh* DetailDatabase::CreatePatchMesh(int x, int y, const Vector3f& terrainSize, int renderMode, float density)
{
    const DetailPatch* patch = FindPatch(x, y);
    if (patch == nullptr || m_Owner == nullptr)
        return nullptr;
    const int s = m_PatchSamples;
    const size_t cells = size_t(s) * size_t(s);
    // The count lookup below indexes without checks; this test is what keeps it inside the patch's
    // counts.
    if (cells == 0 || patch->numberOfObjects.size() < patch->layerIndices.size() * cells)
        return nullptr;
    // Only a value that is not a number differs from itself; it is treated as density 0.
    const double delta = density == density ? density : 0.0;
    const auto prototypeOf = [&](size_t layer) -> const DetailPrototype* {
        const size_t index = patch->layerIndices[layer];
        if (index >= m_DetailPrototypes.size())
            return nullptr;
        const DetailPrototype& p = m_DetailPrototypes[index];
        // Prototypes of other render modes, and those whose geometry could not be built, are
        // skipped in both passes alike.
        return p.renderMode == renderMode && !p.vertices.empty() ? &p : nullptr;
    };
    const auto count = [&](size_t layer, int j, int k) { return int(patch->numberOfObjects[layer * cells + size_t(j) * size_t(s) + size_t(k)]); };

    // Count pass: what the arrays must hold.
    size_t V = 0, I = 0;
    for (size_t layer = 0; layer < patch->layerIndices.size(); ++layer)
    {
        const DetailPrototype* p = prototypeOf(layer);
        if (p == nullptr)
            continue;
        int64_t n = 0;
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
                n += DetailObjectCount(delta * count(layer, j, k) + Dither(k, j));
        // Cuts the layer to the whole objects that still fit: for quads of 4 vertices an otherwise
        // empty patch takes 50000 / 4 = 12500. The division is defined because prototypeOf rejects
        // prototypes without vertices.
        n = std::min<int64_t>(n, int64_t((size_t(kMaxPatchVertices) - V) / p->vertices.size()));
        V += size_t(n) * p->vertices.size();
        I += size_t(n) * p->triangles.size();
    }
    if (V == 0 || I == 0)
        return nullptr;

    std::vector<Vector3f> positions(V), normals(V);
    std::vector<ColorRGBA32> colors(V);
    std::vector<Vector2f> uv0(V), uv1(V);
    std::vector<Vector4f> tangents(renderMode == 0 ? V : 0);
    std::vector<uint16_t> indices(I);
    size_t vDone = 0, iDone = 0;
    float largestHeight = 0.0f, largestHalfWidth = 0.0f;
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const float pc = float(m_PatchCount);
    const float cell = 1.0f / (pc * float(s));
    for (size_t layer = 0; layer < patch->layerIndices.size(); ++layer)
    {
        const DetailPrototype* p = prototypeOf(layer);
        if (p == nullptr)
            continue;
        const size_t pv = p->vertices.size(), pt = p->triangles.size();
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
            {
                const int c = count(layer, j, k);
                if (c <= 0)
                    continue;
                // The stored count is limited to the remaining room before density is applied.
                // With 40 vertices left and quads, room is 10, so a count of 16 at density 0.5
                // gives about 5 objects where the first pass counted 8. The arrays can therefore
                // end up partly unused, and the mesh is built from vDone and iDone instead of V
                // and I.
                const int room = int((size_t(kMaxPatchVertices) - std::min(vDone, size_t(kMaxPatchVertices))) / pv);
                int objects = DetailObjectCount(double(std::min(c, room)) * delta + Dither(k, j));
                // Never past what the count pass reserved.
                objects = int(std::min<size_t>(size_t(objects), std::min((V - vDone) / pv, pt != 0 ? (I - iDone) / pt : 0)));
                // Seeding per cell makes a rebuilt patch place its objects where they were. It
                // also ties each object to its own cell: a higher density appends objects to the
                // cell's sequence and leaves the earlier ones unmoved. The unsigned arithmetic may
                // wrap, which is harmless for a seed.
                m_Random.Seed((uint32_t(m_PatchCount) * uint32_t(x) + uint32_t(y)) * 1013u + (uint32_t(layer) * uint32_t(s) + uint32_t(j)) * uint32_t(s) +
                              uint32_t(k));
                for (int o = 0; o < objects; ++o)
                {
                    const float f1 = m_Random.NextFloat01();
                    const float f2 = m_Random.NextFloat01();
                    // Terrain coordinates from 0 to 1. With 16 patches of 8 samples a cell is
                    // 1/128 wide, so patch 2, column 3 and f1 = 0.5 give 2/16 + 3.5/128, about
                    // 0.152.
                    const float u = float(x) / pc + float(k) * cell + f1 * cell;
                    const float v = float(y) / pc + float(j) * cell + f2 * cell;
                    const Vector3f at(u * terrainSize.x, heightmap.GetInterpolatedHeight(u, v), v * terrainSize.z);
                    const float noise = PerlinNoise2D(at.x * p->noiseSpread, at.z * p->noiseSpread);
                    // Rescales the noise so that -0.69 gives 0 and 0.793 gives 1. The same t
                    // drives colour and size, so objects nearer the healthy colour are also nearer
                    // their maximum width and height.
                    const float t = (noise + 0.69f) / 1.483f;
                    const ColorRGBA32 objectColor(p->healthyColor * t + p->dryColor * (1.0f - t));
                    const size_t first = vDone;
                    for (size_t n = 0; n < pv; ++n)
                    {
                        const ColorRGBA32& pcol = p->colors[n];
                        colors[first + n] = ColorRGBA32(ModulateDetailChannel(pcol.r, objectColor.r), ModulateDetailChannel(pcol.g, objectColor.g), ModulateDetailChannel(pcol.b, objectColor.b),
                                                        ModulateDetailChannel(pcol.a, objectColor.a));
                        uv1[first + n] = Vector2f(u, v);
                        uv0[first + n] = p->uvs[n];
                    }
                    if (renderMode == 0)
                    {
                        const float h = p->minHeight + (p->maxHeight - p->minHeight) * t;
                        // Half the width, as the corners reach w to either side: widths 1 to 2 at
                        // t = 0.5 give 0.75.
                        const float w = 0.5f * p->minWidth + 0.5f * (p->maxWidth - p->minWidth) * t;
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                        const Vector4f corners[4] = {Vector4f(-w, 0, 0, 0), Vector4f(-w, h, 0, 0), Vector4f(w, h, 0, 0), Vector4f(w, 0, 0, 0)};
                        for (size_t n = 0; n < pv; ++n)
                        {
                            // All vertices of a billboard sit on its base point and the corner
                            // offset travels in the tangent. The mask keeps the corner lookup in
                            // range for prototypes with more than four vertices.
                            positions[first + n] = at;
                            normals[first + n] = normal;
                            tangents[first + n] = corners[n & 3];
                        }
                        largestHeight = std::max(largestHeight, h);
                        largestHalfWidth = std::max(largestHalfWidth, w);
                    }
                    else
                    {
                        const float f3 = m_Random.NextFloat01();
                        // This is the half angle a quaternion expects, so pi * f3 covers a full
                        // turn about the vertical: f3 = 0.25 turns the object by 90 degrees.
                        const float angle = 3.14159265f * f3;
                        const Quaternionf yaw(0.0f, std::sin(angle), 0.0f, std::cos(angle));
                        const float w = p->minWidth * (1.0f - t) + p->maxWidth * t;
                        const float h = p->minHeight * (1.0f - t) + p->maxHeight * t;
                        const Vector3f terrainNormal = renderMode == 2 ? heightmap.GetInterpolatedNormal(u, v) : Vector3f(0, 1, 0);
                        for (size_t n = 0; n < pv; ++n)
                        {
                            const Vector3f& pvtx = p->vertices[n];
                            positions[first + n] = at + RotateVectorByQuat(yaw, Vector3f(pvtx.x * w, pvtx.y * h, pvtx.z * w));
                            // Mode 2 lights every vertex with the terrain's normal at the object.
                            // Other modes turn the prototype's own normals with the object, and
                            // fall back to the terrain where it has none, as with textured quads.
                            if (renderMode == 2 || p->normals.size() != pv)
                                normals[first + n] = renderMode == 2 ? terrainNormal : heightmap.GetInterpolatedNormal(u, v);
                            else
                                normals[first + n] = RotateVectorByQuat(yaw, p->normals[n]);
                        }
                    }
                    // Rebases the prototype's indices onto this object's first vertex; the vertex
                    // limit keeps the sum within 16 bits.
                    for (size_t n = 0; n < pt; ++n)
                        indices[iDone + n] = uint16_t(first + p->triangles[n]);
                    vDone += pv;
                    iDone += pt;
                }
            }
    }
    if (vDone == 0 || iDone == 0)
        return nullptr;

    // Created after all the early exits, so no return leaves a mesh object behind.
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemTerrain, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    Object::AssignRunTimeInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kDetailHideFlags);
    mesh->Clear(true);
    uint32_t channels = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelColor) | ChannelBit(kChannelTexCoord0) |
                        ChannelBit(kChannelTexCoord1);
    if (renderMode == 0)
        channels |= ChannelBit(kChannelTangent);
    const uint32_t n = uint32_t(vDone);
    mesh->ResizeVertices(n, channels);
    mesh->SetVertices(positions.data(), n);
    mesh->SetNormals(normals.data(), n);
    mesh->SetColors32(colors.data(), n);
    mesh->SetUv(0, uv0.data(), n);
    mesh->SetUv(1, uv1.data(), n);
    if (renderMode == 0)
        mesh->SetTangents(tangents.data(), n);
    mesh->SetIndicesWithFlags(indices.data(), uint32_t(iDone), 0, kTopologyTriangles, kMeshIndices16Bit);
    mesh->SetChannelsDirty(channels, true);
    mesh->RecalculateBounds();
    if (renderMode == 0)
    {
        // The shader spreads each quad around its base point.
        AABB bounds = mesh->GetBounds();
        // RecalculateBounds saw just the base points. The sideways growth includes the height
        // because the quads' up axis follows the camera and can lean towards the horizontal.
        const float grow = std::max(largestHalfWidth, largestHeight);
        // Raising centre and extent by the same half height keeps the bottom where it was and
        // lifts the top: a largest height of 2 moves the top by 2.
        bounds.m_Center.y += 0.5f * largestHeight;
        bounds.m_Extent.x += grow;
        bounds.m_Extent.z += grow;
        bounds.m_Extent.y += 0.5f * largestHeight;
        mesh->SetBounds(bounds);
    }
    return mesh;
}
