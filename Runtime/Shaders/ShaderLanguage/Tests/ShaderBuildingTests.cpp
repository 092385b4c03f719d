/*
 * Builds shaders from short texts on a fake device, with a fake shader lookup where one is needed,
 * and checks the runtime shader, the parsed tree and the messages. ProgramDeviceScope sets up the
 * device and its capabilities and is created before the Built objects, so that it is destroyed
 * after them. Built runs ParseShader and owns both results. Messages are compared as text such as
 * "W0:...", a letter for error or warning and then the line. Tests that need a single stage call
 * ParseShaderText, BuildPass or BuildGrabPass directly.
 */
#include <gtest/gtest.h>
#include <map>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ProgramBuilding.h"
#include "Runtime/Shaders/ShaderLanguage/Tests/ShaderLanguageTestSupport.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

using namespace Prismcode;

namespace
{
int32_t ID(const char* name) { return FastPropertyName(name).index; }

// A device whose programs are fakes: texts starting "bad" are unsupported,
// texts starting "none" make no program.
class ProgramDevice : public RecordingDevice
{
public:
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. A text such as "good" passes both tests and gives a supported program.
        if (source.rfind("none", 0) == 0)
            return nullptr;
        return TEVLO_NEW(FakeGpuProgram, kMemShader)(0, source.rfind("bad", 0) != 0);
    }
    // Keeps the last size told for each buffer id, so that a test can see what reached the device.
    void SetConstantBufferInfo(int32_t id, int32_t size) override { constantBuffers[id] = size; }
    std::map<int32_t, int32_t> constantBuffers;
};

struct ProgramDeviceScope
{
    // The capabilities are copied before the body changes them, and the tests may change them
    // further; the destructor puts the copy back.
    ProgramDeviceScope() : saved(gGraphicsCaps)
    {
        device = TEVLO_NEW(ProgramDevice, kMemGfxDevice)();
        SetGfxDevice(device);
        // Many texts here have passes without programs, which are usable only on a device with
        // fixed function.
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.textureUnitLimit = 8;
    }
    ~ProgramDeviceScope()
    {
        SetGfxDevice(nullptr);
        gGraphicsCaps = saved;
        // Keeps a later test from finding shaders through a lookup that an earlier one installed.
        SetFindShaderForParserFunction(nullptr);
    }
    ProgramDevice* device;
    GraphicsCaps saved;
};

// Shaders the lookup knows, by name.
std::map<std::string, const RuntimeShader*> g_Known;
const RuntimeShader* FindKnown(const std::string& name, ShaderDependencyList& deps, bool baked)
{
    auto it = g_Known.find(name);
    if (it == g_Known.end())
        return nullptr;
    // There is no Shader object here. The runtime shader's address only serves as an identity in
    // the list and must not be used as a Shader.
    Shader* asShader = reinterpret_cast<Shader*>(const_cast<RuntimeShader*>(it->second));
    // A shader looked up twice is listed once, and a baked lookup leaves the list as it is.
    if (!baked && std::find(deps.begin(), deps.end(), asShader) == deps.end())
        deps.push_back(asShader);
    return it->second;
}

struct Built
{
    explicit Built(const std::string& text, bool baked = false)
    {
        runtime = ParseShader(text.data(), text.size(), deps, baked, parsed, errors, kGfxRendererNone, nullptr);
    }
    // Either pointer may be null: a refused build leaves no runtime shader, and a failed parse
    // leaves no tree either.
    ~Built()
    {
        TEVLO_DELETE(runtime, kMemShader);
        DestroyParserShader(parsed);
    }
    // Reads through runtime without a test, so callers first assert that it is not null.
    Pass& GetPass(int sub = 0, int pass = 0) const { return *runtime->GetSubShader(sub).GetPass(pass); }
    ShaderDependencyList deps;
    ParserShader* parsed = nullptr;
    RuntimeShader* runtime = nullptr;
    ShaderErrors errors;
};
}

// Covers the five property kinds that BuildRuntimeShader handles. No lookup is installed, which
// shows that the fallback name is kept even when no such shader can be found.
TEST(ShaderBuilding, DefaultPropertySheetFallbackAndEditor)
{
    ProgramDeviceScope scope;
    Built b("Shader \"S\" { Properties { _Color (\"C\", Color) = (1, 0.5, 0, 1) _V (\"V\", Vector) = (1,2,3,4)"
            " _F (\"F\", Float) = 2 _R (\"R\", Range(0, 4)) = 3 _Tex (\"T\", 2D) = \"black\" { TexGen SphereMap } }"
            " SubShader { Pass { } } CustomEditor \"Ed\" Dependency \"D\" = \"S2\" Fallback \"Other\" }");
    ASSERT_NE(b.runtime, nullptr) << ErrorsText(b.errors);
    const PropertySheet* sheet = b.runtime->GetDefaultProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->IsColorProperty(ID("_Color")));
    float v[4];
    sheet->GetVector(ID("_Color"), v);
    // Component 1 is the 0.5 of (1, 0.5, 0, 1).
    EXPECT_EQ(v[1], 0.5f);
    // A vector goes into the sheet without the color mark, although its value has the same shape.
    EXPECT_FALSE(sheet->IsColorProperty(ID("_V")));
    EXPECT_EQ(sheet->GetFloat(ID("_F")), 2.0f);
    EXPECT_EQ(sheet->GetFloat(ID("_R")), 3.0f);
    ASSERT_NE(sheet->GetTexEnv(ID("_Tex")), nullptr);
    // SphereMap in the declaration's block arrives in the sheet as 1.
    EXPECT_EQ(sheet->GetTexEnv(ID("_Tex"))->GetTexGen(), 1);
    EXPECT_EQ(b.runtime->GetFallbackName(), "Other");
    EXPECT_EQ(b.runtime->GetCustomEditorName(), "Ed");
    ASSERT_EQ(b.runtime->GetDependencies().size(), 1u);
    EXPECT_EQ(CurrentShaderName, "S");
}

TEST(ShaderBuilding, EntryResultsAndMessages)
{
    ProgramDeviceScope scope;
    {
        Built self("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }");
        ASSERT_NE(self.runtime, nullptr);
        EXPECT_TRUE(self.runtime->GetFallbackName().empty());
        EXPECT_EQ(ErrorsText(self.errors), "W0:can't fallback to the same shader name 'Self'");
    }
    {
        Built broken("Shader \"X\" { SubShader { } }");
        // A subshader without a pass does not parse, so there is no tree either, unlike in the
        // next case.
        EXPECT_EQ(broken.runtime, nullptr);
        EXPECT_EQ(broken.parsed, nullptr);
    }
    {
        // Parsed, but an error was recorded: no runtime shader, the tree is
        // handed back.
        Built recorded(InPass("BindChannels { Bind \"tangent\", normal }"));
        EXPECT_EQ(recorded.runtime, nullptr);
        EXPECT_NE(recorded.parsed, nullptr);
    }
    {
        // Every pass lacks programs on a device without fixed function.
        gGraphicsCaps.hasFixedFunction = false;
        Built none("Shader \"N\" { SubShader { Pass { } } }");
        // The text parses, but no subshader is left to run, so the runtime shader is deleted and a
        // warning without a line remains.
        EXPECT_EQ(none.runtime, nullptr);
        EXPECT_EQ(ErrorsText(none.errors), "W-1:No subshaders can run on this graphics card");
        Built off("Shader \"N\" { SubShader { Pass { } } Fallback Off }");
        // The result is null as before; Fallback Off only silences the warning.
        EXPECT_EQ(off.runtime, nullptr);
        EXPECT_EQ(ErrorsText(off.errors), "");
        // The next case also has a pass without programs and needs this to load.
        gGraphicsCaps.hasFixedFunction = true;
    }
    {
        // Identical warnings on one line are kept once.
        Built twice("#warning same\n#LINE 1\n#warning same\nShader \"W\" { SubShader { Pass { } } }");
        ASSERT_NE(twice.runtime, nullptr);
        EXPECT_EQ(ErrorsText(twice.errors), "W1:same");
    }
}

TEST(ShaderBuilding, ByteOrderMark)
{
    ShaderErrors errors;
    const std::string bom = "\xEF\xBB\xBF";
    // The length is the 3 bytes of the mark and the 14 of the shader text, 17 in all. The
    // temporary string lives until the call has returned, so the pointer stays valid throughout.
    ParserShader* withBom = ParseShaderText((bom + "Shader \"B\" { }").data(), bom.size() + 14, kGfxRendererNone, errors);
    ASSERT_NE(withBom, nullptr) << ErrorsText(errors);
    DestroyParserShader(withBom);
    // Exactly the mark is empty text; two of its bytes reach the scanner.
    EXPECT_EQ(ParseShaderText(bom.data(), 3, kGfxRendererNone, errors), nullptr);
    EXPECT_EQ(ErrorsText(errors), "E1:Parse error: syntax error");
    // ParseShaderText does not clear the messages itself. Without this the last check would pass
    // on the message left by the call before, which has the same text and line.
    errors.Clear();
    EXPECT_EQ(ParseShaderText(bom.data(), 2, kGfxRendererNone, errors), nullptr);
    EXPECT_EQ(ErrorsText(errors), "E1:Parse error: syntax error");
}

// One pass mixes property references and literals, to show which ids and values reach the state
// and which references count towards the size of the used properties.
TEST(ShaderBuilding, PassStateAndPropertyUse)
{
    ProgramDeviceScope scope;
    Built b(InPass("Color [_Tint] Material { Diffuse ([_R], [_G], 1, 1) Shininess [_Shininess] } Fog { Density 0.5 }"
                   " AlphaTest Greater [_Cutoff] Stencil { Ref [_Ref] } Blend [_Src] One Name \"main\""
                   " BindChannels { Bind \"vertex\", vertex } Tags { LightMode = Always }"
                   " SetTexture [_MainTex] { Matrix [_Mat] ConstantColor [_Tint] combine texture * constant }"));
    ASSERT_NE(b.runtime, nullptr) << ErrorsText(b.errors);
    Pass& pass = b.GetPass();
    const PassState& s = pass.GetState();
    // Pass names are stored in upper case, whatever the text has; the UsePass cases of the next
    // test depend on it.
    EXPECT_EQ(pass.GetName(), "MAIN");
    EXPECT_EQ(s.color.id, ID("_Tint"));
    EXPECT_EQ(s.matDiffuse.components[0].id, ID("_R"));
    // Diffuse mixes both forms: its first two components are properties and its last two the
    // literal 1.
    EXPECT_EQ(s.matDiffuse.components[2].val, 1.0f);
    EXPECT_EQ(s.fogDensity.val, 0.5f);
    EXPECT_EQ(s.fogDensity.id, -1);
    // The block sets only the density, so the start keeps its default, a reference to a global
    // property.
    EXPECT_EQ(s.fogStart.id, ID("tevlo_FogStart"));
    // Greater becomes the number 5 in the state; [_Cutoff] is the reference value and is held
    // apart from it.
    EXPECT_EQ(s.alphaTest.val, 5.0f);
    EXPECT_EQ(s.srcBlend.id, ID("_Src"));
    EXPECT_EQ(pass.GetChannels().GetSource(kVertexCompVertex), 0);
    ASSERT_EQ(pass.GetTextureStages().size(), 1u);
    EXPECT_EQ(pass.GetTextureStages()[0].color.id, ID("_Tint"));
    // In the layout of PackCombiner this is scale 1, a 1, operation 1 and b 2, for "texture *
    // constant".
    EXPECT_EQ(pass.GetTextureStages()[0].combColor, 0x01010102u);
    EXPECT_FALSE(s.cache.empty());
    // _Tint 16 (once), _R 4, _G 4, _Shininess 4, _Cutoff 4, _Ref 4, _MainTex 80, _Mat 64; the
    // global fog properties are built-in ids and count nothing.
    const auto& used = pass.GetUsedProperties();
    for (const char* name : {"_Tint", "_R", "_G", "_Shininess", "_Cutoff", "_Ref", "_MainTex", "_Mat"})
        EXPECT_EQ(used.count(ID(name)), 1u) << name;
    EXPECT_EQ(used.count(ID("_Src")), 0u);
    // The sum is 180. _Tint is used by both Color and ConstantColor; counting it twice would give
    // 196.
    EXPECT_EQ(pass.GetUsedPropertiesSize(), 16 + 4 + 4 + 4 + 4 + 4 + 80 + 64);
    // The blend reference is collected with the state references after pruning.
    const auto& stateIDs = b.runtime->GetStatePropertyIDs();
    EXPECT_NE(std::find(stateIDs.begin(), stateIDs.end(), ID("_Src")), stateIDs.end());
}

TEST(ShaderBuilding, GrabPassAndUsePass)
{
    ProgramDeviceScope scope;
    // The stored names are P, Q and P, so "P" matches two passes and "Q" one, which gives the 2
    // and the 1 in the table.
    Built other("Shader \"Folder/Other\" { SubShader { Pass { Name \"p\" } Pass { Name \"Q\" } Pass { Name \"P\" } } }");
    ASSERT_NE(other.runtime, nullptr);
    g_Known = {{"Folder/Other", other.runtime}};
    SetFindShaderForParserFunction(FindKnown);

    // The text is split at its last slash: "Folder/Other/P" means pass P of shader "Folder/Other".
    // The pass part is compared as written, so "p" finds nothing. A shader or pass that is not
    // found drops the subshader without a message, while a text with no shader part, such as "/P",
    // is an error.
    const struct
    {
        const char* usePass;
        int passes;        // -1: the subshader is dropped
        const char* error;
    } cases[] = {
        {"Folder/Other/P", 2, ""},
        {"Folder/Other/Q", 1, ""},
        {"Folder/Other/p", -1, ""},
        {"Missing/P", -1, ""},
        {"NoSlash", -1, "E-1:UsePass: unable to separate shader/passname part in 'NoSlash'"},
        {"/P", -1, "E-1:UsePass: unable to separate shader/passname part in '/P'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.usePass);
        // The second subshader keeps the shader loadable.
        Built b(std::string("Shader \"U\" { SubShader { UsePass \"") + c.usePass + "\" } SubShader { Pass { Name \"kept\" } } }");
        ASSERT_NE(b.runtime, nullptr);
        EXPECT_EQ(ErrorsText(b.errors), c.error);
        if (c.passes < 0)
        {
            // The first subshader is gone, so the one with the pass "kept" has moved to index 0.
            ASSERT_EQ(b.runtime->GetSubShaderCount(), 1);
            EXPECT_EQ(b.GetPass(0, 0).GetName(), "KEPT");
        }
        else
        {
            ASSERT_EQ(b.runtime->GetSubShaderCount(), 2);
            EXPECT_EQ(b.runtime->GetSubShader(0).GetPassCount(), c.passes);
            EXPECT_EQ(b.runtime->GetSubShader(0).GetCountedPasses(), c.passes);
            // The same address means that the used pass is shared with the other shader and not
            // copied. For "P" the first match is pass 0, for "Q" it is pass 1.
            EXPECT_EQ(&b.GetPass(0, 0), other.runtime->GetSubShader(0).GetPass(c.passes == 2 ? 0 : 1));
            // The lookup rebuilt the dependency list with the used shader once.
            EXPECT_EQ(b.deps.size(), 1u);
        }
    }
    // The map holds a plain pointer to other.runtime, which is deleted when this test ends.
    g_Known.clear();

    ParsedText grab("Shader \"G\" { SubShader { GrabPass { } GrabPass { Name \"named\" \"_Grab\" Tags { A = b } } } }");
    ASSERT_NE(grab.shader, nullptr);
    const auto& passes = grab.shader->subShaders[0]->passes;
    Pass* plain = BuildGrabPass(*static_cast<const ParserGrabPass*>(passes[0]));
    Pass* named = BuildGrabPass(*static_cast<const ParserGrabPass*>(passes[1]));
    EXPECT_EQ(plain->GetKind(), kPassGrab);
    // A grab pass without a texture name answers -1.
    EXPECT_EQ(plain->GetGrabTextureName(), -1);
    EXPECT_EQ(named->GetGrabTextureName(), ID("_Grab"));
    EXPECT_EQ(named->GetName(), "NAMED");
    EXPECT_EQ(named->GetTags().size(), 1u);
    // These passes were never added to a subshader, so the test has to give them up itself.
    plain->Release();
    named->Release();
}

// Six vertex sub-programs and one fragment sub-program are built under three sets of capabilities.
// Keywords, text prefix and device support decide which of them become variants.
TEST(ShaderBuilding, ProgramVariantsAndSubPrograms)
{
    ProgramDeviceScope scope;
    const int shadowsNative = ShaderKeywordMap::FindOrCreate("SHADOWS_NATIVE");
    (void)shadowsNative;
    const std::string text = InPass(
        "Program \"vp\" {"
        " SubProgram { \"bad first\" Keywords { \"KA\" } }"
        " SubProgram { \"good second\" Keywords { \"KA\" } ConstBuffer \"CB\" 20 Vector 0 [_InCB] BindCB \"CB\" 1 BindCB \"CB\" 3 }"
        " SubProgram { \"good\" Keywords { \"KB\" } }"
        " SubProgram { \"good again\" Keywords { \"KB\" } Bind \"normal\" normal }"
        " SubProgram { \"good shadow\" Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } }"
        " SubProgram { \"metal_vs other device\" Keywords { \"KC\" } }"
        " }"
        " Program \"fp\" { SubProgram { \"good\" SetTexture 0 [_T0] 2D SetTexture 1 [_T1] 2D } }");
    // With this renderer the text starting with "metal_vs" belongs to another device, so KC makes
    // no variant.
    scope.device->SetRendererForTest(kGfxRendererOpenGLES30);
    {
        Built b(text);
        ASSERT_NE(b.runtime, nullptr) << ErrorsText(b.errors);
        Program* vp = b.GetPass().GetState().programs[kShaderVertex];
        ASSERT_NE(vp, nullptr);
        // KA: the supported second only; KB: both; the native-shadow one is
        // left out without shadow samplers, and KC's text is for another device.
        ASSERT_EQ(vp->GetVariantCount(), 3);
        // FindOrCreate answers a bit position, so shifting 1 by it gives the set that holds KA
        // alone.
        EXPECT_EQ(vp->GetVariantKeywords(0), ShaderKeywordSet::FromBits(1ull << ShaderKeywordMap::FindOrCreate("KA")));
        const GpuProgramParameters& params = vp->GetVariant(0)->GetParams(0);
        ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
        // The declared 20 bytes are rounded up to 32, the next multiple of 16, and the device is
        // told the rounded size as well.
        EXPECT_EQ(params.GetConstantBuffers()[0].size, 32);
        // The text binds CB to 1 and then to 3; the later binding holds.
        EXPECT_EQ(params.GetConstantBuffers()[0].bindIndex, 3);
        EXPECT_EQ(scope.device->constantBuffers.at(ID("CB")), 32);
        // Without a Bind the position feeds the vertex input.
        EXPECT_EQ(vp->GetVariant(1)->channels.GetSource(kVertexCompVertex), 0);
        // A sub-program with its own Bind gets just what it binds: the normal has a source, while
        // the vertex input stays at -1.
        EXPECT_EQ(vp->GetVariant(2)->channels.GetSource(kVertexCompNormal), 1);
        EXPECT_EQ(vp->GetVariant(2)->channels.GetSource(kVertexCompVertex), -1);
        Program* fp = b.GetPass().GetState().programs[kShaderFragment];
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(fp->GetVariant(0)->GetParams(0).GetTextureParams().size(), 2u);
        // A texture named only inside a sub-program still counts as a property the pass uses.
        EXPECT_TRUE(b.GetPass().GetUsedProperties().count(ID("_T1")));
    }
    gGraphicsCaps.hasShadowSamplers = true;
    {
        Built b(text);
        ASSERT_NE(b.runtime, nullptr);
        // The sub-program with SHADOWS_NATIVE now joins the three from before. The text is built
        // again because variants are chosen during the build.
        EXPECT_EQ(b.GetPass().GetState().programs[kShaderVertex]->GetVariantCount(), 4);
    }
    // Two textures on a one-unit device: the fragment program is unusable,
    // which flags the pass.
    gGraphicsCaps.textureUnitLimit = 1;
    ParsedText parsed(text);
    ASSERT_NE(parsed.shader, nullptr);
    ShaderErrors errors;
    ShaderArray<int32_t> ids;
    // Calling BuildPass directly gives access to the flagged pass, without the pruning that
    // follows in BuildRuntimeShader.
    Pass* pass = BuildPass(parsed.Pass(), errors, ids, nullptr);
    EXPECT_EQ(pass->GetState().programs[kShaderFragment], nullptr);
    EXPECT_EQ(pass->GetState().programUnusable, 1);
    pass->Release();
}

namespace
{
// The scene's fog function takes no arguments, so each case hands over its mode through this
// variable.
int32_t g_SceneFog = 0;
int32_t SceneFog() { return g_SceneFog; }
}

// The fog a pass's text asks for, as it reaches the device under a scene
// whose own fog is exponential or off: "Global" and no fog block both take
// the scene's mode.
TEST(ShaderBuilding, PassFogModesAgainstTheScenesFog)
{
    struct Case
    {
        const char* fog;
        int32_t scene;
        const char* expected;
    };
    // A mode written in the pass wins over the scene: Linear gives 1 under scene mode 2, and Exp2
    // gives 3 even when the scene has no fog.
    const Case cases[] = {
        {"", 2, "EnableFog mode=2"},
        {"Fog { Mode Global }", 2, "EnableFog mode=2"},
        {"Fog { Mode Global }", 0, "DisableFog"},
        {"Fog { Mode Global }", 1, "EnableFog mode=1"},
        {"Fog { Mode Off }", 2, "DisableFog"},
        {"Fog { Mode Linear }", 2, "EnableFog mode=1"},
        {"Fog { Mode Exp2 }", 0, "EnableFog mode=3"},
    };
    ProgramDeviceScope scope;
    SetSceneFogModeFunction(&SceneFog);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fog) + " under scene fog " + std::to_string(c.scene));
        Built built(std::string("Shader \"Fogged\" { SubShader { Pass { ") + c.fog + " } } }");
        ASSERT_NE(built.runtime, nullptr);
        // Set after the build on purpose of the check: the mode is read when the pass is applied,
        // so "Global" follows the scene's value at that moment and not the one left by the case
        // before.
        g_SceneFog = c.scene;
        // Drops the calls recorded so far, so that the first one left comes from this ApplyPass.
        scope.device->calls.clear();
        built.GetPass().ApplyPass(0, nullptr, nullptr);
        ASSERT_FALSE(scope.device->calls.empty());
        // Only the start is compared, since the recorded call may go on after the mode. The fog
        // call has to be the first one made.
        EXPECT_EQ(scope.device->calls.front().rfind(c.expected, 0), 0u) << scope.device->calls.front();
    }
    // ProgramDeviceScope does not undo this function, so the test has to.
    SetSceneFogModeFunction(nullptr);
}
