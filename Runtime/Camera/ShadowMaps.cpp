/*
 * Picks shadow map sizes, places the cascade splits and switches the shadow keywords. A size
 * starts from the camera's pixels and the light's kind, is rounded up to a power of two, shifted
 * down by the resolution and clamped, then halved until it fits a share of the free video memory.
 * The keywords live in the shared g_CurrentShaderKeywords, and both setters write the whole shadow
 * group, so nothing carries over from the previous light.
 */
#include "Runtime/Camera/ShadowMaps.h"

#include <algorithm>
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
float g_FallbackVideoMemoryMB = 0.0f;

// 4096 stays 4096 and 4097 gives 8192; the 2^30 cap keeps the shift from overflowing int.
int NextPowerOfTwo(int v)
{
    if (v <= 1)
        return 1;
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

struct ShadowKeywords
{
    int off, depth, screen, cube, soft, splitSpheres, native;
};

const ShadowKeywords& Keywords()
{
    // Looked up once, on the first call. The names must stand in the order of the struct's
    // members, since the initializer matches them by position.
    static const ShadowKeywords k = {ShaderKeywordMap::FindOrCreate("SHADOWS_OFF"),  ShaderKeywordMap::FindOrCreate("SHADOWS_DEPTH"),
                                     ShaderKeywordMap::FindOrCreate("SHADOWS_SCREEN"), ShaderKeywordMap::FindOrCreate("SHADOWS_CUBE"),
                                     ShaderKeywordMap::FindOrCreate("SHADOWS_SOFT"), ShaderKeywordMap::FindOrCreate("SHADOWS_SPLIT_SPHERES"),
                                     ShaderKeywordMap::FindOrCreate("SHADOWS_NATIVE")};
    return k;
}

void Set(int keyword, bool on)
{
    if (on)
        g_CurrentShaderKeywords.Enable(keyword);
    else
        g_CurrentShaderKeywords.Disable(keyword);
}

const QualitySetting* CurrentQuality()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentLevel() : nullptr;
}
} // namespace

int BoundedShadowCascadeCount(int requested)
{
    if (requested >= 4)
        return 4;
    if (requested >= 2)
        return 2;
    return 1;
}

int ComputeSplitDistances(float nearPlane, float farPlane, int count, float distances[5], float fractions[5])
{
    // The bounded count is at most 4, so distances[n] stays inside the five entries.
    const int n = BoundedShadowCascadeCount(count);
    distances[0] = nearPlane;
    fractions[0] = 0.0f;
    distances[n] = farPlane;
    fractions[n] = 1.0f;
    if (n == 4)
    {
        // The splits' widths double, 1:2:4:8 of 15. From 0 to 150 the borders fall at 10, 30 and
        // 70.
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (n == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 1; i < n; ++i)
        distances[i] = nearPlane + (farPlane - nearPlane) * fractions[i];
    // The entries after the last split grow by a tenth each.
    for (int i = n + 1; i < 5; ++i)
    {
        distances[i] = distances[i - 1] * 1.1f;
        fractions[i] = fractions[i - 1] * 1.1f;
    }
    return n;
}

// Each step below 3 halves the map: resolution 3 shifts by 0, resolution 0 by 3, an eighth of the
// size.
int ShadowResolutionShift(int resolution) { return 3 - std::clamp(resolution, 0, 3); }

void CalculateShadowMapSize(const ShadowMapSizeQuery& q, int& width, int& height)
{
    const bool bigMemory = q.videoMemoryMB >= 480.0f;
    const int shift = std::clamp(q.resolutionShift, 0, 3);
    // Converting a float beyond int's range is undefined, so the value is capped first; negatives
    // and NaN fail the test and give 0.
    auto clampedInt = [](float v) { return v > 0.0f ? int(std::min(v, float(1 << 30))) : 0; };
    int size;
    switch (q.lightType)
    {
        case Light::kDirectional:
            // A 1920-pixel camera gives 7296, rounded to 8192; a shift of 1 makes that 4096.
            size = NextPowerOfTwo(clampedInt(float(clampedInt(std::max(q.cameraWidth, q.cameraHeight))) * 3.8f)) >> shift;
            // The inner max keeps the upper bound from dropping under the lower one, which
            // std::clamp requires.
            size = std::clamp(size, 32, std::min(bigMemory ? 4096 : 2048, std::max(q.maxRenderTextureSize, 32)));
            break;
        case Light::kSpot:
            // A light covering a quarter of a 1920-pixel width gives 960, so 1024; a point light
            // gets half of that before its limits.
            size = NextPowerOfTwo(clampedInt(2.0f * std::max(q.cameraWidth * q.screenWidth, q.cameraHeight * q.screenHeight))) >> shift;
            size = std::clamp(size, 16, std::min(bigMemory ? 2048 : 1024, std::max(q.maxRenderTextureSize, 16)));
            break;
        case Light::kPoint:
            size = NextPowerOfTwo(clampedInt(std::max(q.cameraWidth * q.screenWidth, q.cameraHeight * q.screenHeight))) >> shift;
            size = std::clamp(size, 16, std::min(bigMemory ? 1024 : 512, std::max(q.maxCubeMapSize, 16)));
            break;
        default: size = 128 >> shift; break;
    }
    width = size;
    // The split count is read for every light type, so a query for a cube map must not carry 2 if
    // its faces are to stay square.
    height = q.splitCount == 2 ? size / 2 : size;
}

bool ApplyShadowMapMemoryBudget(int& width, int& height, float videoMemoryMB, int64_t usedKB, const std::function<int64_t(int, int)>& estimateKB)
{
    const double free = double(videoMemoryMB) * 1024.0 - double(usedKB);
    // With 1024 MB and 200000 KB in use, 848576 KB are free and the budget is 254572 KB.
    const int64_t budget = free > 0.0 ? int64_t(free * 0.3) : 0;
    // An estimate equal to the budget is halved too, so a zero budget never accepts a size.
    while (estimateKB(width, height) >= budget)
    {
        // Tested before halving: a side below 10 ends at 4 or less, so leaving through this break
        // always makes the result false.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last || (width == 0 && height == 0))
            break;
    }
    return width >= 5 && height >= 5;
}

int64_t GetShadowBudgetUsedKB()
{
    int64_t bytes = GetTextureMemoryBytes();
    if (IsGfxDevice())
        bytes += GetGfxDevice().GetFrameStats().GetRenderTextureBytes();
    return bytes > 0 ? bytes / 1024 : 0;
}

bool CalculateShadowMapSizeInBudget(const ShadowMapSizeQuery& query, int colorFormat, bool cube, int& width, int& height)
{
    CalculateShadowMapSize(query, width, height);
    // Depth format 2: a 24-bit depth surface.
    constexpr int kDepth24 = 2;
    const int dimension = cube ? int(kTexDimCUBE) : int(kTexDim2D);
    // Divided down to KB, the unit the budget is compared in.
    const auto estimate = [colorFormat, dimension](int w, int h) {
        return RenderTexture::EstimateMemorySize(w, h, 1, colorFormat, kDepth24, dimension, false) / 1024;
    };
    return ApplyShadowMapMemoryBudget(width, height, query.videoMemoryMB, GetShadowBudgetUsedKB(), estimate);
}

// Zero, negative and NaN inputs all store 0.
void SetShadowVideoMemoryFallbackMB(float megabytes) { g_FallbackVideoMemoryMB = megabytes > 0.0f ? megabytes : 0.0f; }

float GetShadowVideoMemoryMB(const GraphicsCaps& caps) { return caps.videoMemoryMB > 0.0f ? caps.videoMemoryMB : g_FallbackVideoMemoryMB; }

void SetShadowKeywordsOff()
{
    const ShadowKeywords& k = Keywords();
    Set(k.off, true);
    for (int keyword : {k.depth, k.screen, k.cube, k.soft, k.splitSpheres, k.native})
        Set(keyword, false);
}

void SetShadowKeywordsForLight(int lightType, int shadowType, bool screenSpace, bool soft)
{
    const ShadowKeywords& k = Keywords();
    Set(k.off, false);
    // Cleared up front because the point light branch below leaves it untouched.
    Set(k.native, false);
    Set(k.soft, shadowType == 2 && soft);
    const QualitySetting* level = CurrentQuality();
    Set(k.splitSpheres, lightType == Light::kDirectional && shadowType != 0 && level != nullptr && level->shadowProjection == 1);
    const GraphicsCaps& caps = gGraphicsCaps;
    // Screen-space reading wins over the light's type, so the type matters only when the map is
    // read directly.
    if (screenSpace)
    {
        Set(k.screen, true);
        Set(k.depth, false);
        Set(k.cube, false);
        Set(k.native, caps.hasNativeShadowMap && !caps.shadowCollectorFlag);
    }
    else if (lightType == Light::kPoint)
    {
        Set(k.cube, true);
        Set(k.depth, false);
        Set(k.screen, false);
    }
    else
    {
        // No device of this engine is unable to sample native maps of spot
        // lights.
        Set(k.depth, true);
        Set(k.cube, false);
        Set(k.screen, false);
        Set(k.native, caps.hasNativeShadowMap);
    }
}

bool SoftShadowsAllowed()
{
    const QualitySetting* level = CurrentQuality();
    // No device of this engine turns soft shadows off.
    return level != nullptr && level->shadows >= 2 && level->shadowDistance > 0.0f;
}

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = gGraphicsCaps;
    constexpr int kDepthFormat = 1;
    // Every condition must hold for any shadows at all: a device that cannot render to cube maps
    // is refused for directional and spot lights as well.
    return caps.shaderLevel >= 20 && caps.hasRenderTexture && caps.IsRenderTextureFormatSupported(kDepthFormat) && caps.hasRenderToCubemap &&
           caps.npotRenderTextureSupport > 0;
}
