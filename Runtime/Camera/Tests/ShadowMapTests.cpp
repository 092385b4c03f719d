// The sizing rules and keywords of shadow maps.
#include <gtest/gtest.h>
#include <cstdint>
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Core/Intersection.h"
#include <cmath>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
TEST(ShadowMapSize, TableByLightTypeResolutionAndMemory)
{
    struct Case
    {
        int type;
        float w, h, sx, sy;
        int shift, splits;
        float memory;
        int maxRT, maxCube;
        int width, height;
    };
    const Case cases[] = {
        // 1024 x 3.8 = 3891 -> 4096: 2048 below 480 MB, 4096 from 480 MB,
        // the device's render-texture limit below that.
        {Light::kDirectional, 1024, 768, 1, 1, 0, 1, 256, 8192, 8192, 2048, 2048},
        {Light::kDirectional, 1024, 768, 1, 1, 0, 1, 512, 8192, 8192, 4096, 4096},
        {Light::kDirectional, 1024, 768, 1, 1, 0, 1, 512, 1024, 8192, 1024, 1024},
        // The lowest resolution: 4096 >> 3.
        {Light::kDirectional, 1024, 768, 1, 1, 3, 1, 512, 8192, 8192, 512, 512},
        // Two cascades: half as high.
        {Light::kDirectional, 1024, 768, 1, 1, 0, 2, 256, 8192, 8192, 2048, 1024},
        // A tiny window keeps the minimum.
        {Light::kDirectional, 4, 4, 1, 1, 3, 1, 256, 8192, 8192, 32, 32},
        {Light::kSpot, 1024, 768, 0.5f, 0.5f, 0, 1, 256, 8192, 8192, 1024, 1024},
        {Light::kSpot, 1024, 768, 1, 1, 0, 1, 512, 8192, 8192, 2048, 2048},
        {Light::kSpot, 4, 4, 0.1f, 0.1f, 3, 1, 256, 8192, 8192, 16, 16},
        {Light::kPoint, 1024, 768, 1, 1, 0, 1, 256, 8192, 8192, 512, 512},
        {Light::kPoint, 1024, 768, 1, 1, 0, 1, 512, 8192, 8192, 1024, 1024},
        {Light::kPoint, 1024, 768, 1, 1, 0, 1, 512, 8192, 256, 256, 256},
        {Light::kPoint, 4, 4, 1, 1, 0, 1, 512, 8192, 8192, 16, 16},
        {Light::kBakingOnly, 1024, 768, 1, 1, 0, 1, 512, 8192, 8192, 128, 128},
    };
    for (const Case& c : cases)
    {
        ShadowMapSizeQuery q;
        q.lightType = c.type;
        q.cameraWidth = c.w;
        q.cameraHeight = c.h;
        q.screenWidth = c.sx;
        q.screenHeight = c.sy;
        q.resolutionShift = c.shift;
        q.splitCount = c.splits;
        q.videoMemoryMB = c.memory;
        q.maxRenderTextureSize = c.maxRT;
        q.maxCubeMapSize = c.maxCube;
        int w = 0, h = 0;
        CalculateShadowMapSize(q, w, h);
        EXPECT_EQ(w, c.width) << "type " << c.type << " " << c.w << "x" << c.h << " shift " << c.shift << " memory " << c.memory;
        EXPECT_EQ(h, c.height) << "type " << c.type << " " << c.w << "x" << c.h << " splits " << c.splits;
    }
}

TEST(ShadowMapSize, ResolutionShiftAndCascadesAreBounded)
{
    EXPECT_EQ(ShadowResolutionShift(3), 0);
    EXPECT_EQ(ShadowResolutionShift(0), 3);
    // Values from data outside 0..3 never give a negative or oversized shift.
    EXPECT_EQ(ShadowResolutionShift(100), 0);
    EXPECT_EQ(ShadowResolutionShift(-7), 3);
    EXPECT_EQ(BoundedShadowCascadeCount(0), 1);
    EXPECT_EQ(BoundedShadowCascadeCount(3), 2);
    EXPECT_EQ(BoundedShadowCascadeCount(9), 4);
}

TEST(ShadowMapSize, SplitDistances)
{
    float d[5], f[5];
    EXPECT_EQ(ComputeSplitDistances(1, 101, 4, d, f), 4);
    const float expected[5] = {1, 7.6666667f, 21, 47.666667f, 101};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-3f) << i;
    EXPECT_EQ(ComputeSplitDistances(0, 30, 2, d, f), 2);
    EXPECT_NEAR(d[1], 10, 1e-4f);
    EXPECT_FLOAT_EQ(d[3], d[2] * 1.1f);
    EXPECT_FLOAT_EQ(f[3], 1.1f);
    // Three cascades take two.
    EXPECT_EQ(ComputeSplitDistances(0, 30, 3, d, f), 2);
    EXPECT_EQ(ComputeSplitDistances(0, 30, 1, d, f), 1);
    EXPECT_EQ(d[1], 30);
}

int64_t EightBytesPerTexel(int w, int h) { return int64_t(w) * h * 8 / 1024; }

TEST(ShadowMapSize, MemoryBudgetHalvesTheMap)
{
    // 16 MB, nothing used: a budget of 4915 KB; 2048 and 1024 squared are
    // over it, 512 squared (2048 KB) is not.
    int w = 2048, h = 2048;
    EXPECT_TRUE(ApplyShadowMapMemoryBudget(w, h, 16, 0, &EightBytesPerTexel));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    // No video memory: no budget, halved until too small for a map.
    w = h = 2048;
    EXPECT_FALSE(ApplyShadowMapMemoryBudget(w, h, 0, 0, &EightBytesPerTexel));
    EXPECT_LT(w, 5);
    // More used than there is: no budget either.
    w = h = 64;
    EXPECT_FALSE(ApplyShadowMapMemoryBudget(w, h, 1, 4096, &EightBytesPerTexel));
}

TEST(ShadowMapSize, VideoMemoryFallsBackToTheSettingWhenTheDriverAnswersZero)
{
    GraphicsCaps caps;
    caps.videoMemoryMB = 0;
    SetShadowVideoMemoryFallbackMB(0);
    EXPECT_EQ(GetShadowVideoMemoryMB(caps), 0.0f);
    SetShadowVideoMemoryFallbackMB(256);
    EXPECT_EQ(GetShadowVideoMemoryMB(caps), 256.0f);
    caps.videoMemoryMB = 1024;
    EXPECT_EQ(GetShadowVideoMemoryMB(caps), 1024.0f);
    SetShadowVideoMemoryFallbackMB(-5);
    caps.videoMemoryMB = 0;
    EXPECT_EQ(GetShadowVideoMemoryMB(caps), 0.0f);
}

TEST(ShadowKeywords, PerLightTypeAndShadowType)
{
    const int off = ShaderKeywordMap::FindOrCreate("SHADOWS_OFF");
    const int depth = ShaderKeywordMap::FindOrCreate("SHADOWS_DEPTH");
    const int screen = ShaderKeywordMap::FindOrCreate("SHADOWS_SCREEN");
    const int cube = ShaderKeywordMap::FindOrCreate("SHADOWS_CUBE");
    const int soft = ShaderKeywordMap::FindOrCreate("SHADOWS_SOFT");
    const int native = ShaderKeywordMap::FindOrCreate("SHADOWS_NATIVE");
    const ShaderKeywordSet saved = g_CurrentShaderKeywords;
    const bool savedNative = gGraphicsCaps.hasNativeShadowMap;
    gGraphicsCaps.hasNativeShadowMap = true;
    SetShadowKeywordsForLight(Light::kPoint, 2, false, false);
    EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(cube));
    EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(native));
    EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(soft));
    EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(off));
    SetShadowKeywordsForLight(Light::kSpot, 2, false, true);
    EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(depth));
    EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(native));
    EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(soft));
    EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(cube));
    SetShadowKeywordsForLight(Light::kDirectional, 1, true, true);
    EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(screen));
    EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(depth));
    EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(soft));
    SetShadowKeywordsOff();
    EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(off));
    for (int k : {depth, screen, cube, soft, native})
        EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(k)) << k;
    gGraphicsCaps.hasNativeShadowMap = savedNative;
    g_CurrentShaderKeywords = saved;
}
// A point light's faces: range 0.5 gives near 0.005 and far 0.505, range 10
// near 0.01 and far 10.1. Each face's view looks along its axis, with the
// faces' up vectors of the cube-map layout.
TEST(PointShadowMap, FaceNearFarAndViews)
{
    float n = 0, f = 0;
    PointShadowNearFar(0.5f, n, f);
    EXPECT_FLOAT_EQ(n, 0.005f);
    EXPECT_FLOAT_EQ(f, 0.505f);
    PointShadowNearFar(10.0f, n, f);
    EXPECT_FLOAT_EQ(n, 0.01f);
    EXPECT_FLOAT_EQ(f, 10.1f);
    const Vector3f light(1, 2, 3);
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    const Vector3f ups[6] = {Vector3f(0, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(0, -1, 0)};
    for (int face = 0; face < 6; ++face)
    {
        const Matrix4x4f view = CubeFaceView(face, light);
        // In front of the face (view space looks down -z) and centred.
        const Vector3f ahead = view.MultiplyPoint3(light + axes[face] * 2.0f);
        EXPECT_NEAR(ahead.x, 0.0f, 1e-6f) << face;
        EXPECT_NEAR(ahead.y, 0.0f, 1e-6f) << face;
        EXPECT_NEAR(ahead.z, -2.0f, 1e-6f) << face;
        const Vector3f up = view.MultiplyVector3(ups[face]);
        EXPECT_NEAR(up.y, 1.0f, 1e-6f) << face;
    }
}

// A camera at the origin looking along +z (field of view 60, near 1, far
// 20) as the caster culling sees it.
struct CasterView
{
    Plane planes[6];
    Matrix4x4f clipToWorld;
    CasterView()
    {
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 1.0f, 1.0f, 20.0f);
        view.SetScale(Vector3f(1, 1, -1));
        const Matrix4x4f worldToClip = projection * view;
        ExtractProjectionPlanes(worldToClip, planes);
        EXPECT_TRUE(InvertMatrix4x4Full(worldToClip, clipToWorld));
    }
};

AABB UnitBoxAt(const Vector3f& centre) { return AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)); }

// The region a caster can shade the view from: the view swept back along a
// directional light, or the hull of the view and a positional light. Boxes
// inside it pass, boxes beyond the view or off to the side away from the
// light do not; never more than ten planes.
TEST(ShadowCasterCullPlanes, RegionOfTheViewTowardsTheLight)
{
    const CasterView v;
    struct Case
    {
        const char* name;
        bool directional;
        Vector3f light;
        Vector3f box;
        bool passes;
    };
    const Vector3f along = Vector3f(0, 0, 1);
    const Vector3f sideways = Vector3f(1, 0, 1) / std::sqrt(2.0f);
    const Case cases[] = {
        {"inside the view", true, along, Vector3f(0, 0, 10), true},
        {"behind the camera, towards the light", true, along, Vector3f(0, 0, -30), true},
        {"beyond the far plane", true, along, Vector3f(0, 0, 30), false},
        {"beside the view, across the light", true, along, Vector3f(40, 0, 10), false},
        {"to the side the light comes from", true, sideways, Vector3f(-10, 0, 5), true},
        {"to the side the light goes to", true, sideways, Vector3f(30, 0, 5), false},
        {"between a point light and the view", false, Vector3f(0, 0, -5), Vector3f(0, 0, -2), true},
        {"behind a point light", false, Vector3f(0, 0, -5), Vector3f(0, 0, -9), false},
        {"inside the view, point light", false, Vector3f(0, 0, -5), Vector3f(2, 2, 12), true},
        {"beside a point light's hull", false, Vector3f(0, 0, -5), Vector3f(20, 0, -2), false},
    };
    const bool none[6] = {};
    for (const Case& c : cases)
    {
        ShadowCasterCullPlanes out;
        BuildShadowCasterCullPlanes(v.planes, v.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, c.directional, c.light, out, none);
        EXPECT_GT(out.count, 0) << c.name;
        EXPECT_LE(out.count, ShadowCasterCullPlanes::kMaxPlanes) << c.name;
        EXPECT_EQ(IntersectAABBPlanes(UnitBoxAt(c.box), out.planes, out.count), c.passes) << c.name;
    }
    // Excluded planes are not added: with every plane left out nothing
    // bounds the region.
    const bool all[6] = {true, true, true, true, true, true};
    ShadowCasterCullPlanes out;
    BuildShadowCasterCullPlanes(v.planes, v.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, true, sideways, out, all);
    EXPECT_EQ(out.count, 0);
}

// Two splits of the view (1..7.33 and 7.33..20) with the light shining
// along the view: a caster in the first split's depth reaches the second
// too (its shadow falls further along), one beyond the first split does not
// reach back into it; the stable fit's spheres clear the bits of splits a
// caster is too far beside.
TEST(ShadowCasterSplitMasks, ByTheSplitsPlanesAndSpheres)
{
    const CasterView v;
    ShadowCullData cull;
    std::copy(v.planes, v.planes + 6, cull.shadowCullPlanes);
    cull.clipToWorld = v.clipToWorld;
    cull.position = Vector3f(0, 0, 0);
    cull.viewDirection = Vector3f(0, 0, 1);
    cull.projectionNear = 1.0f;
    cull.projectionFar = 20.0f;
    ShadowSplit splits[4];
    splits[0].active = splits[1].active = true;
    splits[0].nearDistance = 1.0f;
    splits[0].farDistance = splits[1].nearDistance = 7.33f;
    splits[1].farDistance = 20.0f;
    const Vector3f light(0, 0.2f, 1);
    const Vector3f direction = light / Magnitude(light);
    const AABB near = UnitBoxAt(Vector3f(0, 0, 4)), far = UnitBoxAt(Vector3f(0, 0, 14)), behind = UnitBoxAt(Vector3f(0, -3, -6));
    std::vector<ShadowCaster> casters(3);
    casters[0].worldAABB = &near;
    casters[1].worldAABB = &far;
    casters[2].worldAABB = &behind;
    AssignCasterSplitMasks(casters, splits, 2, cull, direction, false);
    EXPECT_EQ(casters[0].splitMask, 3u);
    EXPECT_EQ(casters[1].splitMask, 2u);
    EXPECT_EQ(casters[2].splitMask, 3u);

    // One split of the close fit: every caster draws into it.
    AssignCasterSplitMasks(casters, splits, 1, cull, direction, false);
    for (const ShadowCaster& c : casters)
        EXPECT_EQ(c.splitMask, 1u);

    // Stable fit: a sphere of radius 2 about (0, 0, 4) for split 0 and one of
    // radius 8 about (0, 0, 13) for split 1. The first caster is inside
    // both; one 6 to the side of the view is beside split 0's sphere (more
    // than 2 + 0.87 across the light) but inside split 1's.
    splits[0].sphereCentre = Vector3f(0, 0, 4);
    splits[0].sphereRadius = 2.0f;
    splits[1].sphereCentre = Vector3f(0, 0, 13);
    splits[1].sphereRadius = 8.0f;
    const AABB beside = UnitBoxAt(Vector3f(6, 0, 4));
    std::vector<ShadowCaster> stable(2);
    stable[0].worldAABB = &near;
    stable[1].worldAABB = &beside;
    AssignCasterSplitMasks(stable, splits, 2, cull, direction, true);
    EXPECT_EQ(stable[0].splitMask, 3u);
    EXPECT_EQ(stable[1].splitMask & 1u, 0u);
}
} // namespace
