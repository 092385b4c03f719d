// The light pre-pass loop's tables: which layers get stencil bits, the base
// pass's stencil references, each light's stencil passes by lightmap mode,
// and the sphere chosen for a point light by its size on screen.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Camera/PrePassRenderLoop.h"

namespace
{
TEST(PrePassLightLayers, LayersSomeLightLeavesOutGetBitsThreeToZero)
{
    // Every light lights every layer (masks of 0 are ignored): no bits.
    {
        const uint32_t masks[] = {~0u, 0u, ~0u};
        const LightLayerData d = BuildLightLayerData(masks, 3);
        EXPECT_EQ(d.mask, 0u);
        EXPECT_EQ(d.count, 0);
        for (int8_t b : d.stencilBit)
            EXPECT_EQ(b, -1);
    }
    // No lights at all.
    EXPECT_EQ(BuildLightLayerData(nullptr, 0).mask, 0u);
    // Five layers left out by one light or another: the first four in layer
    // order get 3, 2, 1, 0; the fifth none.
    const uint32_t masks[] = {~((1u << 2) | (1u << 30)), ~((1u << 5) | (1u << 7)), ~(1u << 9)};
    const LightLayerData d = BuildLightLayerData(masks, 3);
    EXPECT_EQ(d.mask, (1u << 2) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 30));
    EXPECT_EQ(d.count, 4);
    EXPECT_EQ(d.stencilBit[2], 3);
    EXPECT_EQ(d.stencilBit[5], 2);
    EXPECT_EQ(d.stencilBit[7], 1);
    EXPECT_EQ(d.stencilBit[9], 0);
    EXPECT_EQ(d.stencilBit[30], -1);
    EXPECT_EQ(d.stencilBit[0], -1);
    // A light that leaves out layers 2 and 30 excludes only layer 2's bit
    // (30 has none).
    EXPECT_EQ(ExcludedLayerStencilBits(d, masks[0]), 1u << 3);
    EXPECT_EQ(ExcludedLayerStencilBits(d, masks[1]), (1u << 2) | (1u << 1));
    EXPECT_EQ(ExcludedLayerStencilBits(d, ~0u), 0u);
}

TEST(PrePassStencil, BaseReferences)
{
    struct Case
    {
        bool lightmapped, beyond;
        int layerBit;
        uint32_t ref;
    };
    for (const Case& c : {Case{false, false, -1, 0xC0}, Case{true, false, -1, 0x80}, Case{false, true, -1, 0xE0}, Case{true, true, 3, 0xA8},
                          Case{false, false, 0, 0xC1}, Case{false, false, 7, 0xC0}})
        EXPECT_EQ(PrePassBaseStencilReference(c.lightmapped, c.beyond, c.layerBit), c.ref) << c.lightmapped << c.beyond << c.layerBit;
}

// Bit 6 is cleared for lightmapped objects and for objects lit by the
// probes, unless the lightmaps are dual or no probes exist.
TEST(PrePassStencil, ProbeLitObjectsClearTheRealtimeBit)
{
    struct Case
    {
        bool lightmapped, probes;
        int mode;
        bool uses, clears;
    };
    for (const Case& c : {Case{false, false, 0, true, false}, Case{false, true, 0, true, true}, Case{false, true, 1, true, false},
                          Case{false, true, 2, true, true}, Case{false, true, 0, false, false}, Case{true, false, 1, false, true}})
        EXPECT_EQ(PrePassClearsRealtimeBit(c.lightmapped, c.probes, c.mode, c.uses), c.clears) << c.lightmapped << c.probes << c.mode << c.uses;
}

// Per lightmap mode: the passes' references and read masks, with the
// excluded layers' bits in every read mask and, after volume marking, the
// mark bit in reference, read and write masks with the zeroing operation.
TEST(PrePassStencil, LightPassesPerMode)
{
    struct Pass
    {
        uint32_t ref, read, write;
        bool zero;
    };
    struct Case
    {
        int mode;
        bool dual;
        uint32_t excluded;
        bool marked;
        std::vector<Pass> passes;
    };
    const Case cases[] = {
        {0, false, 0, false, {{0x80, 0x80, 0, false}}},
        {0, false, 0, true, {{0x90, 0x90, 0x10, true}}},
        {0, false, 0x5, true, {{0x90, 0x95, 0x10, true}}},
        {1, false, 0, false, {{0xC0, 0xC0, 0, false}}},
        {1, true, 0, false, {{0xC0, 0xC0, 0, false}, {0x80, 0xE0, 0, false}}},
        {2, false, 0x8, false, {{0xC0, 0xC8, 0, false}, {0x80, 0xE8, 0, false}}},
    };
    for (const Case& c : cases)
    {
        LightPassStencil out[2];
        const int count = GetLightPassStencils(c.mode, c.dual, c.excluded, c.marked, out);
        ASSERT_EQ(count, int(c.passes.size())) << "mode " << c.mode;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(out[i].reference, c.passes[size_t(i)].ref) << "mode " << c.mode << " pass " << i;
            EXPECT_EQ(out[i].readMask, c.passes[size_t(i)].read) << "mode " << c.mode << " pass " << i;
            EXPECT_EQ(out[i].writeMask, c.passes[size_t(i)].write) << "mode " << c.mode << " pass " << i;
            EXPECT_EQ(out[i].zeroOnPass, c.passes[size_t(i)].zero) << "mode " << c.mode << " pass " << i;
        }
    }
    const LightPassStencil mark = GetLightVolumeMarkStencil(0x3);
    EXPECT_EQ(mark.reference, 0xC3u);
    EXPECT_EQ(mark.readMask, 0xFFu);
    EXPECT_EQ(mark.writeMask, 0x10u);
}

TEST(PrePassLightVolumes, SphereByScreenHeight)
{
    EXPECT_STREQ(PointLightVolumeMeshName(0.2f), "icosahedron.fbx");
    EXPECT_STREQ(PointLightVolumeMeshName(0.25f), "icosahedron.fbx");
    EXPECT_STREQ(PointLightVolumeMeshName(0.3f), "icosphere.fbx");
    EXPECT_STREQ(PointLightVolumeMeshName(1.0f), "icosphere.fbx");
}
} // namespace
