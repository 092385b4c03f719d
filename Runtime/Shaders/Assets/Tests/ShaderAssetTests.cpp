#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/BuiltinShaders.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetFixture.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace
{
std::string Plain(const std::string& name, const std::string& extra = "")
{
    return "Shader \"" + name + "\" { SubShader { Pass { Name \"P\" Color (1, 1, 1, 1) } } " + extra + " }";
}

std::vector<int> IDs(const std::vector<PPtr<Shader>>& list)
{
    std::vector<int> out;
    for (const PPtr<Shader>& p : list)
        out.push_back(p.GetInstanceID());
    return out;
}
} // namespace

// Every built-in shader's text parses into a supported shader on a device
// with fixed-function stages; the clear shader has a pass per clear-flag
// combination and Diffuse declares its colour and texture.
TEST_F(ShaderAssetTest, BuiltinShadersParseAndAreSupported)
{
    ASSERT_EQ(kBuiltinShaderSourceCount, 4);
    for (int i = 0; i < kBuiltinShaderSourceCount; ++i)
    {
        const BuiltinShaderSource& source = kBuiltinShaderSources[i];
        Shader* shader = MakeShader(std::string(source.text, size_t(source.size)), false);
        EXPECT_TRUE(shader->IsSupported()) << source.fileName;
    }
    EXPECT_FALSE(m_Log.Contains("Shader")) << m_Log.AllText();

    Shader* clear = MakeShader(GetBuiltinShaderText("Internal-Clear.shader"), false);
    EXPECT_EQ(clear->GetShaderName(), "Hidden/Internal-Clear");
    EXPECT_EQ(clear->GetPassCount(clear->GetActiveSubShaderIndex()), 8);
    EXPECT_EQ(ErrorShader()->GetShaderName(), "Hidden/Internal-ErrorShader");

    Shader* blit = MakeShader(GetBuiltinShaderText("Internal-BlitCopy.shader"), false);
    EXPECT_EQ(blit->GetShaderName(), "Hidden/BlitCopy");
    EXPECT_EQ(blit->GetPassCount(blit->GetActiveSubShaderIndex()), 1);

    Shader* diffuse = MakeShader(GetBuiltinShaderText("Diffuse.shader"), false);
    EXPECT_EQ(diffuse->GetShaderName(), "Diffuse");
    Prismcode::PropertySheet* defaults = diffuse->GetDefaultProperties();
    ASSERT_NE(defaults, nullptr);
    const float* color = defaults->FindVector(FastPropertyName("_Color").index);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_NE(defaults->FindTexEnvAnyDimension(FastPropertyName("_MainTex").index), nullptr);
}

// Text that cannot be used leaves the shader on the error shader, named
// what the parser read, with the one warning that says so; the parser's
// own messages stay in its list and are not printed.
TEST_F(ShaderAssetTest, BadTextFallsBackToTheErrorShader)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"Shader \"Broken\" { SubShader { Pass { ZTest Sometimes } } }", "Broken", "Parse error"},
        {"Shader \"Cut\" { SubShader { Pass {", "Cut", "Parse error"},
        {"", "", "Parse error"},
        {"Shader \"NoSub\" { Fallback Off }", "NoSub", "Shader 'NoSub':"},
        {"\xEF\xBB\xBFShader \"Bom\" { SubShader { Pass { Color (1,1,1,1) } } } trailing", "Bom", "Parse error"},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        Shader* shader = MakeShader(std::string(c.text), false);
        EXPECT_FALSE(shader->IsSupported()) << c.text;
        EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader()) << c.text;
        EXPECT_EQ(shader->GetShaderName(), c.name) << c.text;
        const std::string warning = std::string("WARNING: Shader Unsupported: '") + c.name + "' - Setting to default shader.";
        EXPECT_NE(m_Log.AllText().find(warning), std::string::npos) << m_Log.AllText();
        EXPECT_FALSE(m_Log.Contains(c.reason)) << m_Log.AllText();
        EXPECT_FALSE(m_Log.Contains("(line ")) << m_Log.AllText();
    }
    // Setting good text makes it usable again.
    Shader* shader = MakeShader("Shader \"Later\" {", false);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_TRUE(shader->SetScriptText(Plain("Later")));
    EXPECT_NE(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
}

// The engine's shutdown of the shader module forgets the name of the last
// shader parsed. In a child process: the module is not started again for the
// tests that follow.
TEST_F(ShaderAssetTest, ShuttingDownTheShaderModuleEmptiesTheCurrentShaderName)
{
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(
        {
            MakeShader(Plain("Named/AtShutdown"), false);
            if (Prismcode::CurrentShaderName != "Named/AtShutdown")
                _exit(2);
            void (*cleanup)() = GetEngineServices().cleanupShaderModule;
            if (cleanup == nullptr)
                _exit(3);
            cleanup();
            _exit(Prismcode::CurrentShaderName.empty() ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

// Names, old names, hidden engine-made shaders against project shaders,
// prefixes and destroyed entries.
TEST_F(ShaderAssetTest, LookupByNameAndOldName)
{
    Shader* hiddenDiffuse = MakeShader(Plain("Diffuse"), true, kHideAndDontSave);
    Shader* diffuse = MakeShader(Plain("Diffuse"));
    Shader* hiddenLater = MakeShader(Plain("Diffuse"), true, kHideAndDontSave);
    Shader* specular = MakeShader(Plain("Specular"));
    Shader* transparent = MakeShader(Plain("Transparent/Diffuse"));
    Shader* onlyHidden = MakeShader(Plain("Hidden/Only"), true, kHideAndDontSave);
    Shader* gone = MakeShader(Plain("Gone"));
    Shader* goneTwin = MakeShader(Plain("Twin"));
    Index().AddShader(gone->GetInstanceID(), "Twin");
    Object::DestroyImmediate(gone);

    struct Case
    {
        const char* name;
        Shader* expected;
    };
    const Case cases[] = {
        {"Diffuse", diffuse},               // the project's wins, before and after the hidden ones
        {" Diffuse", diffuse},              // old name
        {" Glossy", specular},              // old name of another name
        {"Alpha/Diffuse", transparent},
        {"Transparent", nullptr},           // a prefix is not a name
        {"diffuse", nullptr},               // case counts
        {"Hidden/Only", onlyHidden},        // a hidden shader is found when it is the only one
        {"Gone", nullptr},                  // destroyed
        {"Twin", goneTwin},                 // a destroyed entry is skipped
        {"Nature/Terrain/Diffuse", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shader::Find(c.name), c.expected) << c.name;
    EXPECT_NE(hiddenDiffuse, hiddenLater);
    EXPECT_STREQ(ScriptMapper::LookUpOldName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    EXPECT_EQ(ScriptMapper::LookUpOldName("VertexLit"), nullptr);
}

// Two shaders of one name: among equals the last in instance-ID order wins.
TEST_F(ShaderAssetTest, AmongEqualsTheLastWins)
{
    Shader* first = MakeShader(Plain("Same"));
    Shader* second = MakeShader(Plain("Same"));
    EXPECT_EQ(Shader::Find("Same"), first->GetInstanceID() > second->GetInstanceID() ? first : second);
}

// Unbaked shaders record what they looked up, in lookup order; baked ones
// consult only their list, old names included.
TEST_F(ShaderAssetTest, BakedAndUnbakedDependencies)
{
    Shader* vertexLit = MakeShader(Plain("VertexLit"));
    Shader* other = MakeShader(Plain("Other"));
    Shader* user = MakeShader("Shader \"User\" { SubShader { UsePass \"Other/P\" } Fallback \"VertexLit\" }");
    EXPECT_TRUE(user->IsSupported());
    EXPECT_EQ(IDs(user->GetDependencies()), (std::vector<int>{other->GetInstanceID(), vertexLit->GetInstanceID()}));
    EXPECT_EQ(user->GetSubShaderCount(), 2);

    // Baked: the fallback's old name resolves through the list alone.
    Shader* baked = MakeUnparsedShader("Shader \"Baked\" { SubShader { Pass { } } Fallback \" VertexLit\" }");
    baked->SetShaderIsBaked(true);
    baked->SetDependencies({PPtr<Shader>(vertexLit)});
    EXPECT_TRUE(baked->SetScriptText(baked->GetScript()));
    EXPECT_EQ(baked->GetSubShaderCount(), 2);
    EXPECT_EQ(IDs(baked->GetDependencies()), (std::vector<int>{vertexLit->GetInstanceID()}));

    // Baked with an empty list: the index is not asked.
    Shader* lonely = MakeUnparsedShader("Shader \"Lonely\" { SubShader { Pass { } } Fallback \"VertexLit\" }");
    lonely->SetShaderIsBaked(true);
    m_Log.Clear();
    EXPECT_TRUE(lonely->SetScriptText(lonely->GetScript()));
    EXPECT_EQ(lonely->GetSubShaderCount(), 1);
    EXPECT_TRUE(m_Log.Contains("Shader 'Lonely': fallback shader 'VertexLit' not found")) << m_Log.AllText();
    EXPECT_TRUE(lonely->GetDependencies().empty());
}

// A fallback cycle A -> B -> A, parsed again together: the inner lookup of
// the shader being parsed finds nothing and says so, and nothing reads freed
// memory (the test runs under AddressSanitizer in the sanitizer build).
TEST_F(ShaderAssetTest, FallbackCycleEndsWithAnError)
{
    Shader* a = MakeShader(Plain("A", "Fallback \"B\""));
    Shader* b = MakeShader(Plain("B", "Fallback \"A\""));
    EXPECT_EQ(b->GetSubShaderCount(), 2);
    // A again while B holds passes cloned from A's old runtime shader.
    EXPECT_TRUE(a->SetScriptText(a->GetScript()));
    EXPECT_EQ(a->GetSubShaderCount(), 3);

    m_Log.Clear();
    Shader::ReloadAllShaders();
    // Whichever of the two the reload takes first finds the other one's
    // lookup of itself refused.
    EXPECT_TRUE(m_Log.Contains("Shader 'B': fallback shader 'A' not found") || m_Log.Contains("Shader 'A': fallback shader 'B' not found"))
        << m_Log.AllText();
    EXPECT_TRUE(a->IsSupported());
    EXPECT_TRUE(b->IsSupported());
    EXPECT_FALSE(a->GetNeedsParsing());
    EXPECT_FALSE(b->GetNeedsParsing());

    // A shader that uses a pass of itself finds nothing either.
    m_Log.Clear();
    Shader* self = MakeShader("Shader \"Self\" { SubShader { Pass { Name \"P\" } } SubShader { UsePass \"Self/P\" } }");
    EXPECT_TRUE(self->IsSupported());
    EXPECT_EQ(self->GetSubShaderCount(), 1);
}

// A chain of fallbacks longer than the nesting cap stops at the cap with a
// message instead of recursing on.
TEST_F(ShaderAssetTest, NestingIsCappedAt32Levels)
{
    // Shaders waiting for their parse, as after a load on the loading thread.
    std::vector<Shader*> chain;
    for (int i = 0; i < 40; ++i)
    {
        Shader* shader = MakeUnparsedShader(Plain("S" + std::to_string(i), i < 39 ? "Fallback \"S" + std::to_string(i + 1) + "\"" : ""));
        shader->AwakeOnLoadingThread();
        ASSERT_TRUE(shader->GetNeedsParsing());
        Index().AddShader(shader->GetInstanceID(), "S" + std::to_string(i));
        chain.push_back(shader);
    }
    m_Log.Clear();
    chain[0]->ParseIfNeeded();
    EXPECT_TRUE(m_Log.Contains("shaders nest more than 32 levels deep")) << m_Log.AllText();
    EXPECT_TRUE(chain[0]->IsSupported());
    // The first 32 were parsed from the chain; the rest still wait.
    EXPECT_FALSE(chain[31]->GetNeedsParsing());
    EXPECT_TRUE(chain[32]->GetNeedsParsing());
    EXPECT_EQ(chain[0]->GetSubShaderCount(), 32);
}

// The failed list switches a shader to the error shader once, however often
// it was queued, and empties; a reload makes the shader usable again.
TEST_F(ShaderAssetTest, FailedListIsAppliedOnceAndReloadRecovers)
{
    static int s_Invalidated = 0;
    static int s_Rehashed = 0;
    s_Invalidated = s_Rehashed = 0;
    ShaderMaterialHooks hooks;
    hooks.invalidateAllDisplayLists = [] { ++s_Invalidated; };
    hooks.updateAllHashes = [] { ++s_Rehashed; };
    SetShaderMaterialHooks(hooks);

    Shader* shader = MakeShader(Plain("Failing"));
    Shader::AddToFailedList(shader);
    Shader::AddToFailedList(shader);
    Shader::AddToFailedList(nullptr);
    EXPECT_EQ(Shader::GetFailedList().size(), 3u);
    Shader::ApplyFailedShaderFallbacks();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetShaderShadowCasterPass(), nullptr);
    EXPECT_TRUE(Shader::GetFailedList().empty());
    EXPECT_EQ(s_Invalidated, 1);
    Shader::ApplyFailedShaderFallbacks();
    EXPECT_EQ(s_Invalidated, 1);

    Shader::ReloadAllShaders();
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(s_Invalidated, 2);
    EXPECT_EQ(s_Rehashed, 1);
    // The error shader keeps its own runtime shader through the reload.
    EXPECT_EQ(ErrorShader()->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
}

// Shadow passes: the shader-wide caster is used only by subshaders that
// cast shadows and have none of their own.
TEST_F(ShaderAssetTest, ShadowPasses)
{
    Shader* shader = MakeShader(
        "Shader \"Shadows\" {"
        " SubShader { Pass { Color (1,1,1,1) } Pass { Tags { \"LIGHTMODE\" = \"shadowcaster\" } } }"
        " SubShader { Tags { \"ForceNoShadowCasting\" = \"True\" } Pass { Color (1,1,1,1) } } }");
    ASSERT_TRUE(shader->IsSupported()) << m_Log.AllText();
    ASSERT_EQ(shader->GetSubShaderCount(), 2) << m_Log.AllText();
    ASSERT_EQ(shader->GetPassCount(0), 2) << m_Log.AllText();
    Prismcode::Pass* caster = shader->GetShaderShadowCasterPass();
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(shader->GetShaderShadowCollectorPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass(0), caster);
    EXPECT_EQ(shader->GetShadowCasterPass(7), nullptr);
    EXPECT_EQ(shader->GetPass(0, 5), nullptr);
    EXPECT_EQ(shader->ApplyPass(3, 0, 0, nullptr), nullptr);
}

// A shader written through the data builder's files reads back with its
// text, name and dependencies, and marked baked whatever it held.
TEST_F(ShaderAssetTest, RoundTripThroughDataFiles)
{
    const std::string folder = TestFolder();
    int32_t userLocal = 0, baseLocal = 0;
    {
        DataFolderBuilder builder;
        Shader* base = AddShaderAsset(builder, "sharedassets0.assets", Plain("Base"));
        Shader* user = AddShaderAsset(builder, "sharedassets0.assets", Plain("User", "Fallback \"Base\""));
        ASSERT_NE(base, nullptr);
        ASSERT_NE(user, nullptr);
        user->SetDependencies({PPtr<Shader>(base)});
        EXPECT_FALSE(user->GetShaderIsBaked());
        std::string file;
        ASSERT_TRUE(builder.GetLocation(user->GetInstanceID(), file, userLocal));
        ASSERT_TRUE(builder.GetLocation(base->GetInstanceID(), file, baseLocal));
        ASSERT_TRUE(builder.WriteFolder(folder));
        EXPECT_EQ(AddShaderAsset(builder, "sharedassets0.assets", "Shader \"Bad\" {"), nullptr);
    }
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* persistent = CreatePersistentManager();
    const int userID = persistent->GetInstanceIDFromPathAndFileID("sharedassets0.assets", userLocal);
    const int baseID = persistent->GetInstanceIDFromPathAndFileID("sharedassets0.assets", baseLocal);
    Shader* user = InstanceIDToObjectOfClass<Shader>(userID);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetScript(), Plain("User", "Fallback \"Base\""));
    EXPECT_TRUE(user->GetShaderIsBaked());
    EXPECT_EQ(IDs(user->GetDependencies()), std::vector<int>{baseID});
    EXPECT_EQ(user->GetShaderName(), "User");
    EXPECT_TRUE(user->IsSupported());
    // The baked fallback came from the list, not from the (empty) index.
    EXPECT_EQ(user->GetSubShaderCount(), 2);
    Object::DestroyImmediate(user);
    Object::DestroyImmediate(Object::FindObjectByInstanceID(baseID));
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}

// The default data's index reads back and finds the project's Diffuse; the
// built-in shaders sit at their fixed identifiers in the default resources.
TEST_F(ShaderAssetTest, DefaultDataHoldsTheBuiltinShadersAndTheIndex)
{
    const std::string folder = TestFolder();
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* persistent = CreatePersistentManager();
    for (int local : {17, 68})
    {
        Shader* builtin = InstanceIDToObjectOfClass<Shader>(persistent->GetInstanceIDFromPathAndFileID(kDefaultResourcesFileName, local));
        ASSERT_NE(builtin, nullptr) << local;
        EXPECT_TRUE(builtin->IsSupported()) << local;
        Object::DestroyImmediate(builtin);
    }
    // The index is the first object of the main data.
    auto* mapper = InstanceIDToObjectOfClass<ScriptMapper>(persistent->GetInstanceIDFromPathAndFileID("mainData", 1));
    ASSERT_NE(mapper, nullptr);
    ASSERT_EQ(mapper->GetObjectToName().size(), 1u);
    EXPECT_EQ(mapper->GetObjectToName().begin()->second, "Diffuse");
    Shader* diffuse = mapper->FindShader(" Diffuse");
    ASSERT_NE(diffuse, nullptr);
    EXPECT_TRUE(diffuse->IsSupported());
    Object::DestroyImmediate(diffuse);
    Object::DestroyImmediate(mapper);
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}
