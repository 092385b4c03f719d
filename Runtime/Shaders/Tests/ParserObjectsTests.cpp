/*
 * Tests the objects the shader parser builds on: tag ids, property attributes, the stack of
 * inherited render state, and the ownership of passes by their sub-shader. The name registries and
 * the state stack outlive a single test, so the tests compare ids with each other instead of with
 * fixed numbers, and the stack test empties the stack before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ParserObjects.h"

using namespace Prismcode;

TEST(ParserObjects, TagIdsInOrderOfFirstUse)
{
    const int32_t first = GetTagID("ParserTagFirst");
    EXPECT_EQ(GetTagID("ParserTagFirst"), first);
    // The next two ids follow directly only if no earlier code in the process has used these
    // names; the lower-case spelling counts as a new tag.
    EXPECT_EQ(GetTagID("ParserTagSecond"), first + 1);
    EXPECT_EQ(GetTagID("parsertagfirst"), first + 2);
    EXPECT_EQ(GetTagName(first + 1), "ParserTagSecond");
    EXPECT_EQ(GetTagName(1 << 30), "<unknown tag>");
}

// Stopping the player's runtime empties the tag, keyword and property-name
// registries even when the shader class was never shut down. In a child
// process: the runtime cannot be started again for the tests that follow.
TEST(ParserObjectsDeathTest, StoppingTheRuntimeEmptiesTheNameRegistries)
{
    // The fast style forks without running the test program anew, so the child starts with the
    // registries as they are here.
    testing::FLAGS_gtest_death_test_style = "fast";
    // The exit code names the failed check: 2 for the setup, 3 for tags, 4 for property names, 5
    // for keywords. Leaving through _exit skips exit handlers and static destructors, so they
    // cannot alter the result.
    EXPECT_EXIT(
        {
            const int32_t tag = GetTagID("RegistryTagAtShutdown");
            const int32_t name = FastPropertyName("_RegistryNameAtShutdown").index;
            const int builtins = ShaderKeywordMap::GetCount();
            ShaderKeywordMap::FindOrCreate("REGISTRY_KEYWORD_AT_SHUTDOWN");
            if (GetTagName(tag) != "RegistryTagAtShutdown" || ShaderKeywordMap::GetCount() != builtins + 1)
                _exit(2);
            ShutdownPlayerRuntime();
            if (GetTagName(tag) != "<unknown tag>")
                _exit(3);
            if (std::strcmp(FastPropertyName::GetName(name), "_RegistryNameAtShutdown") == 0)
                _exit(4);
            if (ShaderKeywordMap::GetCount() != builtins)
                _exit(5);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ParserObjects, PropertyAttributesReduceToFlags)
{
    struct Case
    {
        std::vector<std::string> attributes;
        uint32_t flags;
        std::vector<std::string> kept;
    };
    // Recognised attributes turn into bits whatever their case and leave the list, while others
    // stay in order, duplicates included. The first case gives 1 + 2 = 3 and keeps nothing; the
    // third gives 1 and keeps "Enum(A,1)".
    for (const Case& c : {Case{{"hideininspector", "PerRendererData"}, 3u, {}}, Case{{"Toggle", "Toggle"}, 0u, {"Toggle", "Toggle"}},
             Case{{"HIDEININSPECTOR", "Enum(A,1)"}, 1u, {"Enum(A,1)"}}, Case{{}, 0u, {}}})
    {
        ParserProperty p("_Prop", "Prop", kParserPropertyTexture, c.attributes);
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_EQ(p.attributes, c.kept);
        EXPECT_EQ(p.dimension, kTexDimAny);
        EXPECT_EQ(p.texGen, 0);
        EXPECT_EQ(p.value[0], 0.0f);
    }
}

TEST(ParserObjects, StateInheritsThroughTheStack)
{
    ParserShaderState root;
    EXPECT_EQ(root.fogStart.id, FastPropertyName("tevlo_FogStart").index);
    EXPECT_EQ(root.fogColor.id, FastPropertyName("tevlo_FogColor").index);
    EXPECT_EQ(root.zTest.val, 4.0f);
    PushRootState(&root);
    // SubShader { Tags {...} ZWrite Off Pass {} ZWrite On Pass {} }
    PushStateCopy();
    GetCurrentState()->tags[GetTagID("QUEUE")] = GetTagID("Transparent");
    GetCurrentState()->zWrite = StateValue(0);
    PushStateCopy();
    // The pass must take its own copy of the state, since the entry it was built from is popped
    // right after.
    ParserPass first(*GetCurrentState());
    PopState();
    // Changes the sub-shader's entry after the first pass was built, so the second pass sees 1 and
    // the first must still hold 0.
    GetCurrentState()->zWrite = StateValue(1);
    PushStateCopy();
    ParserPass second(*GetCurrentState());
    PopState();
    // The root and the sub-shader's entry remain.
    EXPECT_EQ(GetStateStackDepth(), 2u);
    PopState();
    // The stack holds the root by address, not as a copy, so root has to outlive its time on the
    // stack.
    EXPECT_EQ(GetCurrentState(), &root);
    EXPECT_EQ(first.state.zWrite.val, 0.0f);
    EXPECT_EQ(second.state.zWrite.val, 1.0f);
    EXPECT_EQ(first.state.tags.at(GetTagID("QUEUE")), GetTagID("Transparent"));
    EXPECT_TRUE(root.tags.empty());
    EXPECT_EQ(root.zWrite.val, 1.0f);
    // A null root empties the stack, which would otherwise keep a pointer to this test's local
    // variable.
    PushRootState(nullptr);
    EXPECT_EQ(GetStateStackDepth(), 0u);
}

// The sub-shader owns its passes, and a pass owns its programs and their sub-programs, so a single
// delete has to release the whole tree.
TEST(ParserObjects, SubShaderDestroysEveryPassKind)
{
    ParserShaderState state;
    auto* sub = TEVLO_NEW(ParserSubShader, kMemShader)();
    auto* pass = TEVLO_NEW(ParserPass, kMemShader)(state);
    pass->programs[kShaderVertex] = TEVLO_NEW(ParserProgram, kMemShader)();
    pass->programs[kShaderVertex]->subPrograms.push_back(NewParserSubProgram());
    sub->passes.push_back(pass);
    sub->passes.push_back(TEVLO_NEW(ParserUsePass, kMemShader)("Other/Shader/BASE"));
    sub->passes.push_back(TEVLO_NEW(ParserGrabPass, kMemShader)());
    EXPECT_EQ(sub->passes[0]->kind, 0);
    EXPECT_EQ(sub->passes[1]->kind, 1);
    EXPECT_EQ(sub->passes[2]->kind, 2);
    // Borrowed from the tree, so it must not be used after the delete below.
    ParserSubProgram* sp = pass->programs[kShaderVertex]->subPrograms[0];
    EXPECT_EQ(sp->channels.sources[0], -1);
    EXPECT_EQ(sp->channels.targetMask, 0u);
    EXPECT_EQ(sp->keywords.GetBits(), 0u);
    EXPECT_GE(sp->vectorParams.capacity(), 8u);
    TEVLO_DELETE(sub, kMemShader); // the sanitizer builds check for leaks and double frees
}
