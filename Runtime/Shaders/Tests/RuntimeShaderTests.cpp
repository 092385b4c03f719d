/*
 * Builds shaders, sub-shaders and passes directly in memory and checks queue parsing, light modes,
 * sub-shader choice, support checks and fallback resolution on them. Two helpers create tagged
 * passes and group them into sub-shaders, which a test either questions directly or hands to a
 * shader. The tests that build such objects open a DeviceScope first. Sub-shaders and LOD limits
 * go in before PostLoad, and queues and chosen indices are read after it. Expected warnings are
 * checked through a LogCapture opened before the call that logs them.
 */
#include <gtest/gtest.h>
#include <climits>
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Prismcode;

namespace
{
// The caller receives one reference and has to release it. A null lightMode leaves the tag out
// entirely, which differs from storing an empty one.
Pass* MakePass(const char* lightMode, const char* name = "")
{
    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    pass->SetName(name);
    if (lightMode != nullptr)
        pass->GetTags()[GetTagID("LIGHTMODE")] = GetTagID(lightMode);
    pass->GetState().GetStateForProperties(0, nullptr);
    return pass;
}

// Passes keep the order of the list, so GetPass(0) is the first mode named. The caller owns the
// result: a test either gives it to AddSubShader or frees it with TEVLO_DELETE.
SubShader* MakeSubShader(std::initializer_list<const char*> lightModes, int32_t lod = 0)
{
    SubShader* sub = TEVLO_NEW(SubShader, kMemShader)();
    for (const char* mode : lightModes)
    {
        Pass* pass = MakePass(mode);
        sub->AddPass(pass);
        // The sub-shader holds its own reference by now. Dropping the one from MakePass leaves it
        // as sole holder, which the reference count of 2 in the fallback test depends on.
        pass->Release();
    }
    sub->SetLOD(lod);
    return sub;
}
}

TEST(RuntimeShader, QueueTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t queue;
    };
    // The result is the named base plus an optional offset, so "Transparent-100" gives 3000 - 100
    // = 2900. Case is ignored, digits end at the first other character, and a space may stand in
    // for the sign.
    for (const Case& c : {Case{"transparent", true, 3000}, Case{"Geometry+1", true, 2001}, Case{"Overlay-1", true, 3999},
             Case{"Transparent-100", true, 2900}, Case{"Background", true, 1000}, Case{"ALPHATEST", true, 2450},
             Case{"Geometry+5abc", true, 2005}, Case{"Geometry 7", true, 2007}, Case{"GeometryX", false, -7},
             Case{"Nothing", false, -7}, Case{"", false, -7},
             // Huge offsets saturate instead of overflowing.
             Case{"Overlay+99999999999", true, INT32_MAX}, Case{"Background-99999999999", true, INT32_MIN},
             Case{"Overlay+2147483647", true, INT32_MAX}})
    {
        // A value no case produces on success, so the rejected texts also show that a failed parse
        // leaves the output alone.
        int32_t queue = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.ok) << c.text;
        EXPECT_EQ(queue, c.queue) << c.text;
    }
}

TEST(RuntimeShader, UndefinedQueueIsReportedAndTheDefaultKept)
{
    DeviceScope scope;
    RuntimeShader shader;
    SubShader* sub = MakeSubShader({"ForwardBase"});
    // The tag accepts any text; the bad queue name only comes to light in PostLoad.
    sub->GetTags()[GetTagID("QUEUE")] = GetTagID("GeometryX");
    shader.AddSubShader(sub);
    LogCapture log;
    shader.PostLoad();
    EXPECT_TRUE(log.Contains("Undefined Queue: 'GeometryX'"));
    EXPECT_EQ(shader.GetRenderQueue(), 2000);
    EXPECT_EQ(shader.GetSubShaderRenderQueue(0), 2000);
}

TEST(RuntimeShader, LightModesAndFlags)
{
    DeviceScope scope;
    struct Case
    {
        std::initializer_list<const char*> modes;
        uint32_t flags;
    };
    // The flags are a union over the passes: vertex gives 1, the lightmapped vertex modes 2,
    // forward 4 and PrePassFinal 8. "Always" counts as both vertex and forward, 1 + 4 = 5, and
    // repeating it adds nothing. A shadow caster contributes no bit.
    for (const Case& c : {Case{{"Always", "always"}, 5u}, Case{{"Vertex"}, 1u}, Case{{"VertexLMRGBM"}, 2u},
             Case{{"forwardbase", "ForwardAdd"}, 4u}, Case{{"PrePassFinal"}, 8u}, Case{{"ShadowCaster"}, 0u}})
    {
        SubShader* sub = MakeSubShader(c.modes);
        sub->ComputeFlags();
        EXPECT_EQ(sub->GetFlags(), c.flags) << *c.modes.begin();
        TEVLO_DELETE(sub, kMemShader);
    }
    LogCapture log;
    Pass* pass = MakePass("Foo");
    // An unknown mode is not fatal: it is logged and treated as Always.
    EXPECT_EQ(pass->ComputeLightMode(), kLightModeAlways);
    EXPECT_TRUE(log.Contains("Invalid lightMode: Foo"));
    pass->GetTags()[GetTagID("REQUIREOPTIONS")] = GetTagID("softvegetation");
    // The same pass is retagged, so the next ComputeLightMode has to work from the current tags
    // and not from its earlier answer.
    pass->GetTags()[GetTagID("LIGHTMODE")] = GetTagID("forwardbase");
    EXPECT_EQ(pass->ComputeLightMode(), kLightModeForwardBase);
    EXPECT_EQ(pass->GetFlags(), (4u << 16) | 1u);
    pass->Release();
}

TEST(RuntimeShader, SubShaderChoicePerRenderingPathAndLOD)
{
    DeviceScope scope;
    struct Case
    {
        std::initializer_list<const char*> first;
        std::initializer_list<const char*> second;
        // A sub-shader whose LOD exceeds maxLOD is passed over; -1 sets no limit, since LOD 0 is
        // still accepted with it. With 300, 100 and a limit of 200, only the second one remains.
        int32_t firstLOD, secondLOD, maxLOD;
        // Sub-shader index per rendering path, in the order vertex, lightmapped vertex, forward,
        // pre-pass; -1 means that no sub-shader serves the path.
        int paths[4];
        // Stays 0 even when the LOD limit rules out both sub-shaders and every path reads -1.
        int active;
    };
    // A (forward) then B (vertex): forward keeps A. A (vertex) then B
    // (forward): forward is cleared because vertex found an earlier one.
    for (const Case& c : {Case{{"ForwardBase"}, {"Vertex"}, 0, 0, -1, {1, -1, 0, -1}, 0},
             Case{{"Vertex"}, {"ForwardBase"}, 0, 0, -1, {0, -1, -1, -1}, 0},
             Case{{"Vertex"}, {"VertexLM"}, 0, 0, -1, {0, 1, -1, -1}, 0},
             Case{{"ForwardBase"}, {"Vertex"}, 300, 100, 200, {1, -1, -1, -1}, 1},
             Case{{"ForwardBase"}, {"Vertex"}, 300, 300, 200, {-1, -1, -1, -1}, 0},
             Case{{"PrePassBase"}, {"ForwardBase"}, 0, 0, -1, {-1, -1, 1, 0}, 0}})
    {
        RuntimeShader shader;
        shader.AddSubShader(MakeSubShader(c.first, c.firstLOD));
        shader.AddSubShader(MakeSubShader(c.second, c.secondLOD));
        shader.SetMaximumLOD(c.maxLOD);
        shader.PostLoad();
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(shader.GetPathSubShader(p), c.paths[p]) << "path " << p << " case " << *c.first.begin();
        EXPECT_EQ(shader.GetActiveSubShaderIndex(), c.active);
    }
}

TEST(RuntimeShader, UnsupportedShadowPassStaysButDropsTheLastPassFromSearches)
{
    DeviceScope scope;
    // The shadow-pass test compares the tag value's exact text.
    // The shadow caster cannot run (its programs are unusable); the forward
    // pass after it can. The caster stays in the list and the counted-pass
    // number drops, so the search no longer reaches the forward pass.
    SubShader* sub = MakeSubShader({"SHADOWCASTER", "ForwardBase"});
    // Has to be set before CheckSupport, which reads it to decide whether the pass can run.
    sub->GetPass(0)->GetState().programUnusable = 1;
    LogCapture log;
    EXPECT_TRUE(sub->CheckSupport(nullptr, "Test/Shadow"));
    EXPECT_EQ(sub->GetPassCount(), 2);
    // Searches stop at the counted number, here 1. Index 0, the caster, is therefore found, while
    // the forward pass at index 1 gives -1 although GetPassCount still says 2.
    EXPECT_EQ(sub->GetCountedPasses(), 1);
    EXPECT_EQ(sub->FindPassWithLightMode(kLightModeForwardBase), -1);
    EXPECT_EQ(sub->FindPassWithLightMode(kLightModeShadowCaster), 0);
    TEVLO_DELETE(sub, kMemShader);
}

TEST(RuntimeShader, PassRemovalWithoutFixedFunction)
{
    DeviceScope scope;
    gGraphicsCaps.hasFixedFunction = false;
    struct Case
    {
        std::initializer_list<const char*> modes;
        bool supported;
        int remaining;
        // The quotes in the second message are empty because MakePass names its passes "" by
        // default.
        const char* message;
    };
    // Passes without programs cannot run without a fixed-function pipeline.
    for (const Case& c : {Case{{"ForwardBase"}, false, 0, "All passes removed"},
             Case{{"SHADOWCASTER", "ForwardBase"}, true, 1, "Pass '' removed."}})
    {
        SubShader* sub = MakeSubShader(c.modes);
        LogCapture log;
        EXPECT_EQ(sub->CheckSupport(nullptr, "Test/NoFF"), c.supported);
        EXPECT_EQ(sub->GetPassCount(), c.remaining);
        EXPECT_TRUE(log.Contains("has no shader programs (Fixed-Function not supported)"));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        if (c.supported)
        {
            // Only the forward pass was removed, so the single remaining pass is the shadow
            // caster.
            EXPECT_TRUE(sub->ShadowPassesOnly());
        }
        TEVLO_DELETE(sub, kMemShader);
    }
}

TEST(RuntimeShader, VertexLMRGBMPassIsDroppedSilently)
{
    DeviceScope scope;
    SubShader* sub = MakeSubShader({"VertexLMRGBM", "Vertex"});
    sub->GetPass(0)->GetState().programUnusable = 1;
    EXPECT_TRUE(sub->CheckSupport(nullptr, "Test/RGBM"));
    EXPECT_EQ(sub->GetPassCount(), 1);
    // The first check removed the VertexLMRGBM pass, so index 0 now means the Vertex pass. With
    // that one unusable too, nothing is left to run and the check fails.
    sub->GetPass(0)->GetState().programUnusable = 1;
    EXPECT_FALSE(sub->CheckSupport(nullptr, "Test/RGBM"));
    TEVLO_DELETE(sub, kMemShader);
}

TEST(RuntimeShader, FallbackClonesSubShadersAndSharesPasses)
{
    DeviceScope scope;
    // Static storage lets the lambda below read the pointer without capturing it.
    static RuntimeShader* s_Fallback = nullptr;
    RuntimeShader fallback;
    fallback.AddSubShader(MakeSubShader({"Vertex", "ForwardBase"}));
    s_Fallback = &fallback;
    RuntimeShader shader;
    shader.GetFallbackName() = "Fallback/Shader";
    shader.GetDependencies().push_back({"BaseMap", "Missing/Shader"});
    auto lookup = [](const std::string& name) -> const RuntimeShader* { return name == "Fallback/Shader" ? s_Fallback : nullptr; };
    shader.ResolveFallback(lookup, "Test/Main");
    ASSERT_EQ(shader.GetSubShaderCount(), 1);
    EXPECT_EQ(shader.GetSubShader(0).GetPass(0), fallback.GetSubShader(0).GetPass(0));
    // One reference from each of the two sub-shaders: the clone is a new sub-shader, but its pass
    // is the same object.
    EXPECT_EQ(fallback.GetSubShader(0).GetPass(0)->GetRefCount(), 2);
    LogCapture log;
    shader.CheckDependenciesAndPrune(lookup, "Test/Main");
    EXPECT_TRUE(log.Contains("Shader 'Test/Main': dependency 'BaseMap' shader 'Missing/Shader' not found"));
    // The missing dependency is reported, yet its entry stays and can still be looked up by name.
    EXPECT_EQ(*shader.FindDependency("BaseMap"), "Missing/Shader");
    EXPECT_EQ(shader.FindDependency("Other"), nullptr);
    shader.GetFallbackName() = "Nope";
    shader.ResolveFallback(lookup, "Test/Main");
    EXPECT_TRUE(log.Contains("Shader 'Test/Main': fallback shader 'Nope' not found"));
}
