/*
 * Keeps the weight textures of a terrain's splats, four splats to a texture, and bakes splats and
 * weights into one base map. AfterLoad fills gaps in the weight textures and marks the base map
 * stale; RecalculateBaseMapIfStale then rebuilds and uploads it. The rebuild reads the weights
 * through GetAlphamaps, which may change m_AlphamapResolution, and samples each splat in fixed
 * point. Pixel work and upload are separate steps, so the pixels can be computed first and
 * UploadBaseMap called later.
 */
#include "Runtime/Terrain/SplatDatabase.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int kHideAndDontSaveFlags = 13;

int ClampResolution(int resolution)
{
    return std::clamp(resolution, SplatDatabase::kMinResolution, SplatDatabase::kMaxResolution);
}

// Truncates toward zero and does no scaling itself; callers that want 16.16 multiply by 65536
// first. A NaN becomes 0 and infinities land on the limit.
int64_t ToFixed(double value)
{
    // Far beyond any texture size; keeps the conversion defined.
    constexpr double kLimit = 1099511627776.0;
    if (!(value == value))
        return 0;
    return int64_t(std::clamp(value, -kLimit, kLimit));
}

// Nearest-texel sampling of one splat in 16.16 fixed point.
struct SplatSampler
{
    std::vector<ColorRGBA32> texels;
    int64_t width = 1, height = 1;
    // Positions are ANDed with the masks, which hold side * 65536 - 1. The result cannot exceed
    // the mask, so the texel stays inside the level, and for a power-of-two side this is a true
    // wrap, negative offsets included: with 4 texels, -65536 becomes texel 3.
    int64_t stepX = 0, stepZ = 0, offsetX = 0, maskX = 65535, maskZ = 65535;
    int64_t positionX = 0, positionZ = 0, row = 0;
};

int OwnerID(const TerrainData* owner)
{
    return owner != nullptr ? owner->GetInstanceID() : 0;
}
} // namespace

SplatDatabase::~SplatDatabase()
{
    if (m_BaseMap != nullptr)
    {
        // UploadBaseMap is where the base map gets its instance ID. One that was never uploaded
        // has none and is deleted without being unregistered.
        if (m_BaseMap->GetInstanceID() != 0)
            Object::DestroyImmediate(m_BaseMap);
        else
            Object::DeleteObjectWithoutUnregister(m_BaseMap);
        m_BaseMap = nullptr;
    }
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || size_t(index) >= m_AlphaTextures.size())
        return nullptr;
    return m_AlphaTextures[size_t(index)];
}

void SplatDatabase::AfterLoad(int loadMode)
{
    // With this bit set no textures are made and the stale flag keeps its value.
    if ((loadMode & 2) == 0)
    {
        const int resolution = ClampResolution(m_AlphamapResolution);
        // Rounds up to whole textures: 5 splats need (5 + 3) / 4 = 2, and no splats need none.
        const size_t needed = (m_Splats.size() + 3) / 4;
        for (size_t i = 0; i < needed; ++i)
        {
            // Textures that resolve are kept with their painted weights; just the gaps are filled.
            if (i < m_AlphaTextures.size() && m_AlphaTextures[i].Get() != nullptr)
                continue;
            if (i >= m_AlphaTextures.size())
                m_AlphaTextures.resize(i + 1);
            auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
            if (texture == nullptr)
                continue;
            Object::AssignRunTimeInstanceID(texture);
            texture->Reset();
            texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            texture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
            texture->SetName(FormatString("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
            if (texture->InitTexture(resolution, resolution, kTexFormatARGB32, Texture2D::kMipmapMask, 1, 0))
            {
                // Red of the first texture is the weight of splat 0, so a new terrain shows that
                // splat at full strength and the others not at all.
                const ColorRGBAf fill = i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
                std::vector<ColorRGBAf> colors(size_t(resolution) * resolution, fill);
                texture->SetPixels(0, 0, resolution, resolution, int64_t(colors.size()), colors.data(), 0, 0);
                texture->Apply(true, false);
            }
            else
                ErrorStringObject("Unable to retrieve image reference", OwnerID(m_Owner));
            m_AlphaTextures[i] = PPtr<Texture2D>(texture);
        }
        m_BaseMapStale = true;
    }
    // A load from disk keeps what the loading thread computed: stale when
    // it did not get to it.
}

// Appends the ID of each texture whose pixels were held, also when the result is false, so the
// caller has to release what is in the list in either case. Null textures are skipped and do not
// make the result false. A texture used by two splats is held and listed twice.
bool SplatDatabase::HoldSourcePixels(HeldTextureIDs& held) const
{
    bool all = true;
    const auto hold = [&](Texture2D* texture) {
        if (texture == nullptr)
            return;
        if (texture->HoldPixels())
            held.push_back(texture->GetInstanceID());
        else
            all = false;
    };
    for (const SplatPrototype& splat : m_Splats)
        hold(splat.texture);
    for (const PPtr<Texture2D>& alpha : m_AlphaTextures)
        hold(alpha);
    return all;
}

// Writes one byte per splat for each texel, with the weights of a texel side by side. The first
// loop settles the resolution and reports mismatches; the second copies the channels.
void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& weights)
{
    const int owner = OwnerID(m_Owner);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i];
        if (texture == nullptr)
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(i)).c_str(), owner);
            continue;
        }
        if (texture->GetDataWidth() != m_AlphamapResolution)
        {
            if (i == 0)
            {
                WarningStringObject(FormatString("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave "
                                                 "the terrain asset.",
                                                 0)
                                        .c_str(),
                                    owner);
                // The first texture's real width replaces the setting, and the later textures are
                // then compared with this new value.
                m_AlphamapResolution = texture->GetDataWidth();
            }
            else
                ErrorStringObject(FormatString("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", int(i)).c_str(),
                                  owner);
        }
    }
    const int r = ClampResolution(m_AlphamapResolution);
    const size_t n = m_Splats.size();
    const size_t texels = size_t(r) * size_t(r);
    // Zero filling means that splats of a texture skipped below simply have no weight.
    weights.assign(n * texels, 0);
    if (n == 0)
        return;
    std::vector<ColorRGBA32> pixels;
    for (size_t i = 0; i < m_AlphaTextures.size() && 4 * i < n; ++i)
    {
        Texture2D* texture = m_AlphaTextures[i];
        int width = 0, height = 0;
        // The size has to match r x r exactly, because the buffer and the index arithmetic below
        // are laid out for it.
        bool valid = texture != nullptr && texture->GetPixels32Size(0, width, height) && width == r && height == r;
        if (valid)
        {
            pixels.assign(texels, ColorRGBA32());
            valid = texture->GetPixels32(0, pixels.data(), int64_t(pixels.size()));
        }
        if (!valid)
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is invalid", int(i)).c_str(), owner);
            continue;
        }
        // The last texture may be used in part: with 5 splats the second one supplies a single
        // channel. Its weight for texel 2 goes to 2 * 5 + 4 + 0 = 14.
        const size_t channels = std::min<size_t>(4, n - 4 * i);
        for (size_t t = 0; t < texels; ++t)
        {
            const uint8_t bytes[4] = {pixels[t].r, pixels[t].g, pixels[t].b, pixels[t].a};
            for (size_t c = 0; c < channels; ++c)
                weights[t * n + 4 * i + c] = bytes[c];
        }
    }
}

// Without upload it stops after the mip chain is built. The early returns leave m_BaseMapStale as
// it was, so a stale map is tried again on the next request.
void SplatDatabase::RecalculateBaseMap(bool upload)
{
    const int R = ClampResolution(m_BaseMapResolution);
    if (m_BaseMap == nullptr)
    {
        const ObjectCreationMode mode = CurrentThreadIsMainThread() ? kCreateObjectDefault : kCreateObjectFromNonMainThread;
        m_BaseMap = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, mode));
        if (m_BaseMap == nullptr)
            return;
        m_BaseMap->Reset();
        m_BaseMap->InitTexture(R, R, kTexFormatRGBA32, Texture2D::kMipmapMask | Texture2D::kKeepPreviousMask, 1, 0);
    }
    else if (m_BaseMap->GetDataWidth() != R || m_BaseMap->GetDataHeight() != R || m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 ||
             !m_BaseMap->HasMipMap())
        m_BaseMap->ResizeWithFormat(R, R, kTexFormatRGBA32, true);

    ImageRef image;
    // The loops below write R rows of R * 4 bytes straight into this image, so another size must
    // not get past here.
    if (!m_BaseMap->GetImageReference(image, 0, 0) || image.GetWidth() != R || image.GetHeight() != R)
        return;
    uint8_t* base = image.GetImageData();
    const int rowBytes = image.GetRowBytes();

    const size_t n = m_Splats.size();
    if (n == 0)
    {
        // Without splats the map is plain white. Rows are addressed through rowBytes because they
        // may be longer than R * 4 bytes.
        for (int y = 0; y < R; ++y)
            std::fill(base + size_t(y) * rowBytes, base + size_t(y) * rowBytes + size_t(R) * 4, uint8_t(255));
    }
    else
    {
        const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
        std::vector<SplatSampler> samplers(n);
        int colorSpace = 0;
        for (size_t s = 0; s < n; ++s)
        {
            SplatSampler& sampler = samplers[s];
            Texture2D* texture = m_Splats[s].texture;
            if (texture == nullptr)
            {
                ErrorStringObject(FormatString("Terrain splat %d is null.", int(s)).c_str(), OwnerID(m_Owner));
                // A missing splat counts as a single white texel. Its sampler keeps the default
                // zero steps and is read through the one-texel path below.
                sampler.texels.assign(1, ColorRGBA32(255, 255, 255, 255));
                continue;
            }
            colorSpace |= texture->GetStoredColorSpace() != 0;
            const Vector2f tileSize(SaneTileSize(m_Splats[s].tileSize.x), SaneTileSize(m_Splats[s].tileSize.y));
            // rx and rz are the repeats of the tile across the terrain, px and pz the base map
            // texels per repeat. For 500 units, a tile of 10 and R = 1024 that is 50 repeats of 20
            // texels.
            const double rx = double(size.x) / tileSize.x;
            const double rz = double(size.z) / tileSize.y;
            const int64_t px = std::max<int64_t>(1, ToFixed(R / rx));
            const int64_t pz = std::max<int64_t>(1, ToFixed(R / rz));
            const int64_t w = std::max(texture->GetDataWidth(), 1);
            const int64_t h = std::max(texture->GetDataHeight(), 1);
            const int64_t ratio = (w * h) / (px * pz);
            // Half the log2 of the area ratio is the mip whose texels come close to base map
            // texels in size. A 256 x 256 splat over 20 x 20 texels gives 65536 / 400 = 163 and so
            // mip 3, which is 32 x 32.
            int mip = ratio > 0 ? int(0.5 * std::log2(double(ratio))) : 0;
            mip = std::clamp(mip, 0, std::max(texture->GetMipmapCount() - 1, 0));
            int levelWidth = 0, levelHeight = 0;
            bool read = texture->GetPixels32Size(mip, levelWidth, levelHeight) && levelWidth > 0 && levelHeight > 0;
            if (read)
            {
                sampler.texels.assign(size_t(levelWidth) * size_t(levelHeight), ColorRGBA32());
                read = texture->GetPixels32(mip, sampler.texels.data(), int64_t(sampler.texels.size()));
            }
            if (!read)
            {
                ErrorStringObject("Failed to get pixels of splat texture", OwnerID(m_Owner));
                levelWidth = levelHeight = 1;
                sampler.texels.assign(1, ColorRGBA32(0, 0, 0, 255));
            }
            sampler.width = levelWidth;
            sampler.height = levelHeight;
            // Source texels to advance per base map texel: 50 * 32 / 1024 = 1.5625, stored as
            // 102400.
            sampler.stepX = ToFixed(std::trunc(rx * double(levelWidth) / R * 65536.0));
            sampler.stepZ = ToFixed(std::trunc(rz * double(levelHeight) / R * 65536.0));
            sampler.offsetX = ToFixed(std::trunc(double(m_Splats[s].tileOffset.x) / tileSize.x * levelWidth * 65536.0));
            const int64_t offsetZ = ToFixed(std::trunc(double(m_Splats[s].tileOffset.y) / tileSize.y * levelHeight * 65536.0));
            sampler.maskX = int64_t(levelWidth) * 65536 - 1;
            sampler.maskZ = int64_t(levelHeight) * 65536 - 1;
            // Starting half a step in samples at the middle of each base map texel instead of its
            // edge.
            sampler.positionZ = (offsetZ + sampler.stepZ / 2) & sampler.maskZ;
        }
        m_BaseMap->SetStoredColorSpaceNoApply(colorSpace);

        std::vector<uint8_t> weights;
        GetAlphamaps(weights);
        // Read after GetAlphamaps, since that call may have adopted another resolution and the
        // weights are laid out for it.
        const int64_t r = ClampResolution(m_AlphamapResolution);
        const int64_t alphaStep = (r << 16) / R;
        for (int y = 0; y < R; ++y)
        {
            const int64_t alphaRow = (int64_t(y) * alphaStep) >> 16;
            for (SplatSampler& sampler : samplers)
            {
                // X starts over on each row, while positionZ carries on from row to row.
                sampler.positionX = (sampler.offsetX + sampler.stepX / 2) & sampler.maskX;
                sampler.row = sampler.positionZ >> 16;
            }
            uint8_t* out = base + size_t(y) * rowBytes;
            for (int x = 0; x < R; ++x)
            {
                const int64_t alphaColumn = (int64_t(x) * alphaStep) >> 16;
                const uint8_t* weight = weights.data() + size_t(alphaRow * r + alphaColumn) * n;
                int red = 0, green = 0, blue = 0;
                for (size_t s = 0; s < n; ++s)
                {
                    SplatSampler& sampler = samplers[s];
                    const ColorRGBA32& texel =
                        sampler.texels.size() == 1 ? sampler.texels[0] : sampler.texels[size_t(sampler.row * sampler.width + (sampler.positionX >> 16))];
                    // The shift divides by 256, not 255, so white at full weight gives (255 * 255)
                    // >> 8 = 254. Each splat is cut off separately before the sum.
                    red += (texel.r * weight[s]) >> 8;
                    green += (texel.g * weight[s]) >> 8;
                    blue += (texel.b * weight[s]) >> 8;
                    sampler.positionX = (sampler.positionX + sampler.stepX) & sampler.maskX;
                }
                // Weights painted to more than full strength saturate.
                out[4 * x + 0] = uint8_t(std::min(red, 255));
                out[4 * x + 1] = uint8_t(std::min(green, 255));
                out[4 * x + 2] = uint8_t(std::min(blue, 255));
                out[4 * x + 3] = 0;
            }
            for (SplatSampler& sampler : samplers)
                sampler.positionZ = (sampler.positionZ + sampler.stepZ) & sampler.maskZ;
        }
    }
    // The smaller mips derive from level 0, so they are rebuilt once its pixels are final.
    m_BaseMap->RebuildMipMap();
    if (upload)
        UploadBaseMap();
    m_BaseMapStale = false;
}

bool SplatDatabase::RecalculateBaseMapIfStale()
{
    if (!m_BaseMapStale)
        return false;
    RecalculateBaseMap(true);
    return true;
}

void SplatDatabase::UploadBaseMap()
{
    if (m_BaseMap == nullptr)
        return;
    // Done on the first upload alone; later uploads keep the ID and settings. The ID also decides
    // how the destructor disposes of the texture.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        Object::AssignRunTimeInstanceID(m_BaseMap);
        m_BaseMap->SetHideFlags(kHideAndDontSaveFlags);
        m_BaseMap->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
    }
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}
