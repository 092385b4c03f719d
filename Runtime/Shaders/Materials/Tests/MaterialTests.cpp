/*
 * Exercises Material against a recording graphics device, covering property setters, colour
 * conversion, keywords, pass setup, render queues, instancing and serialization. Much of it turns
 * on a material holding its values twice: in saved properties, which survive shader changes and
 * are written out, and in a run-time sheet, which is rebuilt from the shader and the saved values.
 * Tests set a value through the material and then look at both copies. The fixture installs the
 * probe device and graphics caps before it makes shaders. Keyword state is global to the process,
 * so tests that fill or change it put it back before they end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using namespace materialtest;

namespace
{
// Records the keywords in force whenever a pass sets its colour.
class KeywordProbeDevice : public RecordingDevice
{
public:
    // SetPass restores the global keywords before it returns, so a test cannot read the ones used
    // for drawing afterwards. Taking the snapshot inside this call catches them while the pass is
    // being applied.
    void SetColor(const float c[4]) override
    {
        RecordingDevice::SetColor(c);
        keywordsSeen.push_back(g_CurrentShaderKeywords);
    }
    std::vector<ShaderKeywordSet> keywordsSeen;
};

// The probe as the main device; it outlives the objects of the test.
struct ProbeDeviceScope
{
    // The caps are copied in the initialiser list, before the body turns fixed function on, so the
    // destructor can put back the values from before the test.
    ProbeDeviceScope() : device(TEVLO_NEW(KeywordProbeDevice, kMemGfxDevice)()), savedCaps(gGraphicsCaps)
    {
        SetGfxDevice(device);
        gGraphicsCaps.hasFixedFunction = true;
    }
    ~ProbeDeviceScope()
    {
        SetGfxDevice(nullptr);
        gGraphicsCaps = savedCaps;
    }
    KeywordProbeDevice* device;
    GraphicsCaps savedCaps;
};

// A fresh device, error shader and tint shader for each test that uses the fixture. The error
// shader is also what Shader::GetDefault-style fallbacks resolve to here, which the tests with
// unbound materials and default materials rely on.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = m_Scope.device;
        m_ErrorShader = m_Objects.MakeErrorShader();
        m_Tint = m_Objects.MakeShader(kTintShader);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a tint
        // shader that did not load.
        ASSERT_TRUE(m_Tint->IsSupported());
    }

    // Must stay the first member: members are destroyed in reverse order, so m_Objects goes away
    // while the device and caps are still in place.
    ProbeDeviceScope m_Scope;
    MaterialObjects m_Objects;
    KeywordProbeDevice* m_Device = nullptr;
    Shader* m_ErrorShader = nullptr;
    Shader* m_Tint = nullptr;
    LogCapture m_Log;
};

// Runs the material's own Transfer against a memory buffer. CompleteWriting has to come before the
// bytes are used, as it ends the write that InitWrite began.
ByteVector WriteMaterial(Material& material)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(storage);
    material.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// The counterpart of WriteMaterial. It fills an existing material but does not awaken it, so the
// caller still has to call AwakeFromLoad. The bounds check fails the test if Transfer asks for
// more bytes than were written.
void ReadMaterial(Material& material, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    material.Transfer(transfer);
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().EndRead();
}
}

TEST_F(MaterialTest, SavedValuesAndTheSheetStayInStepAcrossShaderChanges)
{
    Material* m = Material::CreateMaterial(m_Tint, 0);
    EXPECT_STREQ(m->GetName(), "Test/Tint");
    // Every declared property is saved from the start, with its default.
    const TevloPropertySheet& saved = m->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.5f);
    EXPECT_EQ(saved.m_Colors.at(Id("_Color")), ColorRGBAf(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(saved.m_TexEnvs.count(Id("_MainTex")), 1u);
    // Tiling is kept with the texture entry as scale and offset, so the _ST vector gets no saved
    // colour of its own.
    EXPECT_EQ(saved.m_Colors.count(Id("_MainTex_ST")), 0u);
    EXPECT_TRUE(m->HasProperty(Id("_Cutoff")));

    m->SetFloat(Id("_Cutoff"), 0.75f);
    EXPECT_EQ(m->GetFloat(Id("_Cutoff")), 0.75f);
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.75f);
    // Undeclared: only the sheet hears of it, until the next rebuild.
    m->SetFloat(Id("_NotDeclared"), 3.0f);
    EXPECT_EQ(m->GetFloat(Id("_NotDeclared")), 3.0f);
    EXPECT_EQ(saved.m_Floats.count(Id("_NotDeclared")), 0u);

    // No shader: nothing changes at all.
    const Prismcode::PropertySheet* sheet = m->GetPropertiesIfBuilt();
    m->SetShader(nullptr);
    EXPECT_EQ(m->GetPropertiesIfBuilt(), sheet);
    EXPECT_EQ(m->GetFloat(Id("_NotDeclared")), 3.0f);
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.75f);

    Shader* plain = m_Objects.MakeShader(kPlainShader);
    m->SetShader(plain);
    // The rebuild starts from the new shader and the saved values. _NotDeclared was never saved,
    // so its 3.0 is gone and it reads as 0.
    EXPECT_EQ(m->GetFloat(Id("_NotDeclared")), 0.0f);
    EXPECT_EQ(m->GetFloat(Id("_Gloss")), 0.25f);
    // The colour both declare keeps the saved value; what only the old
    // shader knew stays saved but out of the sheet.
    EXPECT_EQ(m->GetColor(Id("_Color")), ColorRGBAf(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.75f);
    EXPECT_FALSE(m->HasProperty(Id("_Cutoff")));
    EXPECT_EQ(m->GetPassCount(), 2);
    m->SetShader(m_Tint);
    // Back on the tint shader, the sheet takes 0.75 from the saved values rather than the shader's
    // default of 0.5. This is why values unknown to the current shader must not be dropped.
    EXPECT_EQ(m->GetFloat(Id("_Cutoff")), 0.75f);
}

TEST_F(MaterialTest, ColoursAreSavedAsGivenAndReachTheSheetInLinearSpace)
{
    ColorSpaceScope linear(true);
    Material* m = Material::CreateMaterial(m_Tint, 0);
    m->SetColor(Id("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    float v[4];
    m->GetPropertiesIfBuilt()->GetVector(Id("_Color"), v);
    // In linear space 0.5 becomes ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. Alpha is not a
    // colour channel and stays 0.5 when the whole colour is set.
    EXPECT_NEAR(v[0], 0.214f, 1e-3f);
    EXPECT_EQ(v[3], 0.5f);
    EXPECT_EQ(m->GetSavedProperties().m_Colors.at(Id("_Color")), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // GetColor undoes the conversion of the sheet's value. The colour channels get a wider
    // tolerance because they go through two power functions, while alpha goes through none.
    const ColorRGBAf back = m->GetColor(Id("_Color"));
    EXPECT_NEAR(back.r, 0.5f, 1e-3f);
    EXPECT_NEAR(back.a, 0.5f, 1e-6f);

    // Component 1 is green. Values above 1 follow a plain power curve, so 2.0 becomes 2 ^ 2.4,
    // about 5.278, and not the 4.95 or so that the 0.055 formula would give.
    m->SetColorComponent(Id("_Color"), 1, 2.0f);
    m->SetColorComponent(Id("_Color"), 3, 0.5f); // components convert alpha too
    m->GetPropertiesIfBuilt()->GetVector(Id("_Color"), v);
    EXPECT_NEAR(v[1], std::pow(2.0f, 2.4f), 1e-4f);
    EXPECT_NEAR(v[3], 0.214f, 1e-3f);
    // The saved copy keeps the 2.0 that was passed in. Saving the linear value instead would
    // convert it a second time at the next rebuild.
    EXPECT_EQ(m->GetSavedProperties().m_Colors.at(Id("_Color")).g, 2.0f);

    // A vector that is not a colour property is never converted, and a
    // rebuild converts the saved colour the same way.
    m->SetColor(Id("_Plain"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    m->GetPropertiesIfBuilt()->GetVector(Id("_Plain"), v);
    EXPECT_EQ(v[0], 0.5f);
    m->BuildProperties();
    m->GetPropertiesIfBuilt()->GetVector(Id("_Color"), v);
    EXPECT_NEAR(v[0], 0.214f, 1e-3f);
    EXPECT_EQ(m->GetColor(Id("_Absent")), ColorRGBAf(0, 0, 0, 0));
}

TEST_F(MaterialTest, TexturesAndTheirTiling)
{
    // The first two numbers are two different ids: 31 is what the sheet holds for the device, and
    // 5001 is the object id that the saved properties store.
    TestTexture texture(31, 5001, 8, 2);
    Material* m = Material::CreateMaterial(m_Tint, 0);
    m->SetMainTexture(&texture);
    EXPECT_EQ(m->GetSavedProperties().m_TexEnvs.at(Id("_MainTex")).m_Texture, 5001);
    EXPECT_EQ(m->GetMainTexture(), &texture);
    const Prismcode::TexEnv* env = m->GetPropertiesIfBuilt()->GetTexEnv(Id("_MainTex"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetAssignedTextureID(), 31);

    m->SetTextureScale(Id("_MainTex"), Vector2f(2, 3));
    m->SetTextureOffset(Id("_MainTex"), Vector2f(0.5f, 0.25f));
    // Components run scale x, scale y, offset x, offset y. Index 3 therefore changes the offset
    // from (0.5, 0.25) to (0.5, 0.75) and leaves the scale at (2, 3).
    m->SetTextureScaleOffsetComponent(Id("_MainTex"), 3, 0.75f);
    EXPECT_EQ(m->GetTextureScale(Id("_MainTex")), Vector2f(2, 3));
    EXPECT_EQ(m->GetTextureOffset(Id("_MainTex")), Vector2f(0.5f, 0.75f));
    const TevloTexEnv& saved = m->GetSavedProperties().m_TexEnvs.at(Id("_MainTex"));
    EXPECT_EQ(saved.m_Scale, Vector2f(2, 3));
    EXPECT_EQ(saved.m_Offset, Vector2f(0.5f, 0.75f));
    // The saved texture and tiling come back after a rebuild.
    m->BuildProperties();
    EXPECT_EQ(m->GetPropertiesIfBuilt()->GetTexEnv(Id("_MainTex"))->GetAssignedTextureID(), 31);
    EXPECT_EQ(m->GetTextureScale(Id("_MainTex")), Vector2f(2, 3));

    // An unknown texture name reads as the identity tiling, scale 1 and offset 0, so a caller can
    // use the result without checking the name first.
    EXPECT_EQ(m->GetTextureScale(Id("_NoSuchTex")), Vector2f(1, 1));
    EXPECT_EQ(m->GetTextureOffset(Id("_NoSuchTex")), Vector2f(0, 0));
    EXPECT_EQ(m->GetTexture(Id("_NoSuchTex")), nullptr);
    // Clearing the texture keeps the entry in the sheet and sets its id to 0, so GetTexEnv still
    // returns a pointer here.
    m->SetMainTexture(nullptr);
    EXPECT_EQ(m->GetMainTexture(), nullptr);
    EXPECT_EQ(m->GetPropertiesIfBuilt()->GetTexEnv(Id("_MainTex"))->GetAssignedTextureID(), 0);
}

TEST_F(MaterialTest, KeywordsAreKeptOnceAndIgnoredPastTheCap)
{
    Material* m = Material::CreateMaterial(m_Tint, 0);
    m->EnableKeyword("MAT_KW_ONE");
    m->EnableKeyword("MAT_KW_ONE");
    m->EnableKeyword("mat_kw_one"); // case matters
    EXPECT_EQ(m->GetShaderKeywords(), (std::vector<std::string>{"MAT_KW_ONE", "mat_kw_one"}));
    const int one = ShaderKeywordMap::FindOrCreate("MAT_KW_ONE");
    EXPECT_TRUE(m->GetShaderKeywordSet().IsEnabled(one));

    // Fill the process's keyword map; a later keyword sets no bit.
    for (int i = 0; ShaderKeywordMap::GetCount() < kMaxShaderKeywords; ++i)
        ShaderKeywordMap::FindOrCreate("MAT_KW_FILL_" + std::to_string(i));
    // Taken after the map is full, so the comparison below isolates what the one keyword past the
    // cap does to the bits.
    const ShaderKeywordSet before = m->GetShaderKeywordSet();
    m->EnableKeyword("MAT_KW_PAST_THE_CAP");
    EXPECT_EQ(m->GetShaderKeywordSet(), before);
    // Three names remain: the two spellings of the first keyword and the one past the cap. A name
    // is kept in the list even when it has no bit.
    EXPECT_EQ(m->GetShaderKeywords().size(), 3u);

    m->SetShaderKeywords({"MAT_KW_ONE"});
    // Setting the list replaces the old one, so exactly one bit is left. The cast to 64 bits is
    // needed because shifting a plain int would overflow for high keyword indices.
    EXPECT_EQ(m->GetShaderKeywordSet(), ShaderKeywordSet::FromBits(uint64_t(1) << one));
    // Later tests need room for their own keywords.
    ShaderKeywordMap::Cleanup();
}

TEST_F(MaterialTest, SetPassAppliesTheMaterialAndPutsTheKeywordsBack)
{
    Material* m = Material::CreateMaterial(m_Tint, 0);
    m->SetColor(Id("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    m->EnableKeyword("MAT_PASS_KEYWORD");
    const int keyword = ShaderKeywordMap::FindOrCreate("MAT_PASS_KEYWORD");
    // Bit 3 plays a keyword that was switched on globally. The pass must see it together with the
    // material's own keyword, and it must be the sole bit left afterwards.
    const ShaderKeywordSet global = ShaderKeywordSet::FromBits(uint64_t(1) << 3);
    g_CurrentShaderKeywords = global;

    // Forgets whatever the device recorded during setup, so the SetColor found below comes from
    // this SetPass.
    m_Device->calls.clear();
    EXPECT_NE(m->SetPass(0, 0), nullptr);
    EXPECT_EQ(g_CurrentShaderKeywords, global);
    ASSERT_FALSE(m_Device->keywordsSeen.empty());
    EXPECT_TRUE(m_Device->keywordsSeen.back().IsEnabled(keyword));
    EXPECT_TRUE(m_Device->keywordsSeen.back().IsEnabled(3));
    EXPECT_NE(std::find(m_Device->calls.begin(), m_Device->calls.end(), "SetColor 0.25,0.5,0.75,1"), m_Device->calls.end());
    EXPECT_FALSE(m->IsPassCacheStale());

    // Paths that apply nothing put the keywords back as well.
    EXPECT_EQ(m->SetPass(7, 0), nullptr);
    EXPECT_EQ(m->SetShadowCasterPass(0), nullptr);
    EXPECT_EQ(m->SetShadowCollectorPass(0), nullptr);
    EXPECT_EQ(g_CurrentShaderKeywords, global);
    Shader* plain = m_Objects.MakeShader(kPlainShader);
    // The plain shader has two passes, so index 1 is its second. The material supplies the values
    // while another shader supplies the pass, and the keywords must be restored on this path too.
    EXPECT_NE(m->SetPassWithShader(1, plain, 0), nullptr);
    EXPECT_EQ(g_CurrentShaderKeywords, global);
    // The keyword set is global, so bit 3 would otherwise stay on for the tests that follow.
    g_CurrentShaderKeywords.Reset();
}

TEST_F(MaterialTest, StatePropertiesChangeTheHashOthersDoNot)
{
    Material* m = Material::CreateMaterial(m_Tint, 0);
    // Zero is kept for a material without a shader reference, so a bound one must give something
    // else.
    const uint32_t first = m->GetPropertyHash();
    EXPECT_NE(first, 0u);
    // _Cutoff does not feed the render state, so its change leaves the hash alone. _DstBlend does,
    // and moving it from 0 to 1 must give a new hash.
    m->SetFloat(Id("_Cutoff"), 0.1f);
    EXPECT_EQ(m->GetPropertyHash(), first);
    m->SetFloat(Id("_DstBlend"), 1.0f);
    EXPECT_NE(m->GetPropertyHash(), first);
    // Without a shader reference there is no hash; the default shader still draws.
    Material* unbound = Material::Produce();
    EXPECT_EQ(unbound->GetPropertyHash(), 0u);
    EXPECT_NE(unbound->SetPass(0, 0), nullptr);
}

TEST_F(MaterialTest, RenderQueueAndTags)
{
    Material* m = Material::CreateMaterial(m_Tint, 0);
    EXPECT_EQ(m->GetActualRenderQueue(), 3000);
    m->SetCustomRenderQueue(2450);
    EXPECT_EQ(m->GetActualRenderQueue(), 2450);
    // Zero is a real queue and not a way to say "unset". A material defers to its shader's queue
    // when its own is -1.
    m->SetCustomRenderQueue(0);
    EXPECT_EQ(m->GetActualRenderQueue(), 0);
    EXPECT_EQ(m->GetTag("RenderType", false, "none"), "Glass");
    EXPECT_EQ(m->GetTag("NoSuchTag", true, "none"), "none");
    Material* unbound = Material::Produce();
    EXPECT_EQ(unbound->GetTag("RenderType", false, "none"), "none"); // no default shader stands in
    EXPECT_EQ(unbound->GetActualRenderQueue(), 2000);
}

// The "QUEUE" tag of shader text, through parsing, to the queue of a material
// that has none of its own. The tag name is matched exactly; the value is a
// queue name in any case with an optional offset.
TEST_F(MaterialTest, QueueTagTextGivesTheMaterialQueue)
{
    struct Case
    {
        const char* subShaders;
        int queue;
        const char* report; // expected error text, or null for none
    };
    // An offset is added to the base of the named queue: "Overlay-1" gives 4000 - 1 = 3999 and
    // "Transparent+5" gives 3000 + 5 = 3005. Rows that expect 2000 without naming Geometry check
    // the fallback.
    const Case cases[] = {
        {R"(SubShader { Tags { "QUEUE" = "Transparent" } Pass { Color (1, 1, 1, 1) } })", 3000, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "transparent" } Pass { Color (1, 1, 1, 1) } })", 3000, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "Background" } Pass { Color (1, 1, 1, 1) } })", 1000, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "Geometry" } Pass { Color (1, 1, 1, 1) } })", 2000, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "AlphaTest" } Pass { Color (1, 1, 1, 1) } })", 2450, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "Overlay" } Pass { Color (1, 1, 1, 1) } })", 4000, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "Geometry+1" } Pass { Color (1, 1, 1, 1) } })", 2001, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "Overlay-1" } Pass { Color (1, 1, 1, 1) } })", 3999, nullptr},
        {R"(SubShader { Tags { "QUEUE" = "Transparent-100" } Pass { Color (1, 1, 1, 1) } })", 2900, nullptr},
        {R"(SubShader { Tags { QUEUE = Overlay } Pass { Color (1, 1, 1, 1) } })", 4000, nullptr},
        // An unknown value is reported and the shader stays in the geometry queue.
        {R"(SubShader { Tags { "QUEUE" = "GeometryX" } Pass { Color (1, 1, 1, 1) } })", 2000, "Undefined Queue: 'GeometryX'"},
        // Tag names are compared exactly: a differently written name is some
        // other tag and leaves the geometry queue.
        {R"(SubShader { Tags { "Queue" = "Transparent" } Pass { Color (1, 1, 1, 1) } })", 2000, nullptr},
        {R"(SubShader { Pass { Color (1, 1, 1, 1) } })", 2000, nullptr},
        // The first subshader decides, and a category's tags reach its subshaders.
        {R"(SubShader { Tags { "QUEUE" = "Overlay" } Pass { Color (1, 1, 1, 1) } }
            SubShader { Tags { "QUEUE" = "Background" } Pass { Color (1, 1, 1, 1) } })", 4000, nullptr},
        {R"(Category { Tags { "QUEUE" = "Transparent+5" } SubShader { Pass { Color (1, 1, 1, 1) } } })", 3005, nullptr},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Adds the shader text to any failure message in this pass of the loop, which is otherwise
        // the same for each row.
        SCOPED_TRACE(c.subShaders);
        // Without this, the report from the "GeometryX" row would still be in the log and fail the
        // next row, which expects none.
        m_Log.Clear();
        Shader* shader = m_Objects.MakeShader("Shader \"Test/Queue " + std::to_string(n++) + "\" { " + c.subShaders + " }");
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsSupported());
        Material* m = Material::CreateMaterial(shader, 0);
        // Confirms that the material has no queue of its own, so the value checked next can come
        // from nowhere but the shader.
        EXPECT_EQ(m->GetCustomRenderQueue(), -1);
        EXPECT_EQ(m->GetActualRenderQueue(), c.queue);
        if (c.report != nullptr)
            EXPECT_TRUE(m_Log.Contains(c.report));
        else
            EXPECT_FALSE(m_Log.Contains("Undefined Queue"));
        // A queue of the material's own still wins over the shader's.
        m->SetCustomRenderQueue(1500);
        EXPECT_EQ(m->GetActualRenderQueue(), 1500);
    }
}

TEST_F(MaterialTest, InstancesCopiesAndDefaults)
{
    // An arbitrary owner id. It has to be the same in both GetInstantiatedMaterial calls, since a
    // material already owned by that renderer is returned as it is.
    const int renderer = 424242;
    Material* shared = Material::CreateMaterial(m_Tint, 0);
    shared->SetName("Shared");
    shared->SetFloat(Id("_Cutoff"), 0.9f);
    shared->SetCustomRenderQueue(2100);
    shared->EnableKeyword("MAT_INSTANCE_KW");
    Material* instance = Material::GetInstantiatedMaterial(shared, renderer, false);
    ASSERT_NE(instance, shared);
    EXPECT_STREQ(instance->GetName(), "Shared (Instance)");
    // Asking again with the instance must not clone it. A second clone would show up as another
    // pointer or as a doubled "(Instance)" suffix.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, renderer, false), instance);
    EXPECT_STREQ(instance->GetName(), "Shared (Instance)");
    EXPECT_EQ(instance->GetInstanceOwnerID(), renderer);
    EXPECT_EQ(instance->GetFloat(Id("_Cutoff")), 0.9f);
    EXPECT_EQ(instance->GetCustomRenderQueue(), 2100);
    EXPECT_EQ(instance->GetShaderKeywords(), shared->GetShaderKeywords());
    // Equal hashes with different sheet pointers mean the state matches but the storage is
    // separate, so writing 0.1 to the instance leaves 0.9 in the shared material.
    EXPECT_EQ(instance->GetPropertyHash(), shared->GetPropertyHash());
    EXPECT_NE(instance->GetPropertiesIfBuilt(), shared->GetPropertiesIfBuilt());
    instance->SetFloat(Id("_Cutoff"), 0.1f);
    EXPECT_EQ(shared->GetFloat(Id("_Cutoff")), 0.9f);
    EXPECT_EQ(m_Log.Count(), 0u); // the player always plays

    // A copy takes the saved properties, not the keywords or queue.
    Material* copy = Material::CreateMaterialCopy(*shared, 0);
    EXPECT_STREQ(copy->GetName(), "Shared");
    EXPECT_EQ(copy->GetFloat(Id("_Cutoff")), 0.9f);
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1);

    Material* other = Material::CreateMaterial(m_Objects.MakeShader(kPlainShader), 0);
    // Copies values but not the shader. _Cutoff becomes readable here even though the plain shader
    // does not declare it, unlike after a shader change, which leaves it out of the sheet.
    other->CopyPropertiesFromMaterial(*shared);
    EXPECT_EQ(other->GetFloat(Id("_Cutoff")), 0.9f);
    EXPECT_EQ(other->GetShaderPPtr().Get()->GetShaderName(), "Test/Plain");

    Material* defaults = Material::GetDefaultMaterial();
    EXPECT_EQ(Material::GetDefaultMaterial(), defaults);
    EXPECT_EQ(defaults->GetHideFlags(), Material::kDefaultMaterialHideFlags);
    EXPECT_EQ(defaults->GetShader(), m_ErrorShader);
    Material* diffuse = Material::GetDefaultDiffuseMaterial();
    EXPECT_EQ(diffuse->GetHideFlags(), Material::kDefaultMaterialHideFlags);
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), diffuse);
    // The default is cached, so destroying it must not leave a dangling pointer behind: the next
    // request has to give a usable material.
    Object::DestroyImmediate(diffuse);
    Material* again = Material::GetDefaultDiffuseMaterial();
    EXPECT_NE(again, nullptr);
    // A null material is replaced by the default diffuse material.
    EXPECT_EQ(Material::GetInstantiatedMaterial(nullptr, 0, true), again);
}

TEST_F(MaterialTest, WrittenMaterialsListTheirShadersPropertiesAndReadBack)
{
    TestTexture texture(12, 7007);
    Material* m = Material::CreateMaterial(m_Tint, 0);
    m->SetFloat(Id("_Cutoff"), 0.3f);
    m->SetColor(Id("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    m->SetMainTexture(&texture);
    m->SetShaderKeywords({"MAT_WRITE_A", "MAT_WRITE_B"});
    m->SetCustomRenderQueue(2501);
    // Even saved values that were never set are written.
    m->ReleasePropertySheet();
    // Removes a declared property from the saved values. It must be back, with its default of 0,
    // once the material has been written and read.
    m->GetSavedProperties().m_Floats.erase(Id("_DstBlend"));

    const ByteVector bytes = WriteMaterial(*m);
    Material* read = static_cast<Material*>(Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadMaterial(*read, bytes);
    // Has to follow the read: Transfer fills in the stored fields, and the run-time checks below
    // depend on the material having been awakened with them.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read->GetShaderPPtr(), m->GetShaderPPtr());
    EXPECT_EQ(read->GetShaderKeywords(), (std::vector<std::string>{"MAT_WRITE_A", "MAT_WRITE_B"}));
    // Keywords are stored by name, so the bits have to be worked out again from this process's
    // keyword map.
    EXPECT_TRUE(read->GetShaderKeywordSet().IsEnabled(ShaderKeywordMap::FindOrCreate("MAT_WRITE_B")));
    EXPECT_EQ(read->GetCustomRenderQueue(), 2501);
    EXPECT_EQ(read->GetFloat(Id("_Cutoff")), 0.3f);
    EXPECT_EQ(read->GetSavedProperties().m_Floats.at(Id("_DstBlend")), 0.0f);
    EXPECT_EQ(read->GetColor(Id("_Color")), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read->GetMainTexture(), &texture);

    // Describes the layout through the same Transfer method, without writing data. The names are
    // checked in order because the binary stream carries fields in the order Transfer visits them,
    // so reordering them changes the format.
    TypeTree root;
    TypeTreeTransfer describe(0, root, read, sizeof(Material));
    describe.TransferRoot(*read, "Material");
    EXPECT_EQ(root.m_Version, 3);
    std::vector<std::string> names, types;
    for (const TypeTree& child : root.m_Children)
    {
        names.push_back(child.m_Name.c_str());
        types.push_back(child.m_Type.c_str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_Shader", "m_ShaderKeywords", "m_CustomRenderQueue", "m_SavedProperties"}));
    EXPECT_EQ(types[1], "PPtr<Shader>");
    EXPECT_EQ(types[2], "vector");
    EXPECT_EQ(types[4], "TevloPropertySheet");
}

// With no shader reference and no default shader there is no run-time
// sheet: every setter still works on the saved values and nothing reads a
// missing sheet.
TEST(MaterialWithoutShaders, EverySetterWorksWhenTheDefaultShaderIsMissing)
{
    DeviceScope scope;
    MaterialObjects objects;
    // The whole test depends on this. It uses a plain TEST and its own scope because the fixture
    // would create an error shader.
    ASSERT_EQ(Shader::GetDefault(), nullptr);
    LogCapture log;
    Material* m = Material::Produce();
    EXPECT_FALSE(m->HasRuntimeSheet());
    TevloPropertySheet& saved = m->GetSavedProperties();
    // Setters update saved entries that exist and do not add undeclared ones. With no shader to
    // declare them, the entries have to be put in by hand.
    saved.m_Floats[Id("_F")] = 1;
    saved.m_Colors[Id("_C")] = ColorRGBAf(0, 0, 0, 0);
    saved.m_TexEnvs[Id("_T")] = TevloTexEnv();
    TestTexture texture(3, 9009);
    const float matrix[16] = {};
    // The order matters to the results below: SetColor writes (1, 1, 1, 1) before component 2
    // becomes 0.5, and the scale is (3, 4) before component 0 turns it into (5, 4).
    const std::vector<std::function<void()>> setters = {
        [&] { m->SetFloat(Id("_F"), 2); },
        [&] { m->SetColor(Id("_C"), ColorRGBAf(1, 1, 1, 1)); },
        [&] { m->SetColorComponent(Id("_C"), 2, 0.5f); },
        [&] { m->SetMatrix(Id("_M"), matrix); },
        [&] { m->SetTexture(Id("_T"), &texture); },
        [&] { m->SetTextureOffset(Id("_T"), Vector2f(1, 2)); },
        [&] { m->SetTextureScale(Id("_T"), Vector2f(3, 4)); },
        [&] { m->SetTextureScaleOffsetComponent(Id("_T"), 0, 5); },
        [&] { m->EnableKeyword("MAT_NO_SHADER"); },
        [&] { m->SetShaderKeywords({"MAT_NO_SHADER_2"}); },
        [&] { m->BuildProperties(); },
    };
    for (const auto& set : setters)
        set();
    EXPECT_EQ(saved.m_Floats.at(Id("_F")), 2.0f);
    EXPECT_EQ(saved.m_Colors.at(Id("_C")), ColorRGBAf(1, 1, 0.5f, 1));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_T")).m_Texture, 9009);
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_T")).m_Scale, Vector2f(5, 4));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_T")).m_Offset, Vector2f(1, 2));
    // Floats and colours are read from the sheet, so without one they come back as zero although
    // the saved value is 2. Texture and tiling reads fall back to the saved entry.
    EXPECT_EQ(m->GetFloat(Id("_F")), 0.0f);
    EXPECT_EQ(m->GetColor(Id("_C")), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(m->GetTextureScale(Id("_T")), Vector2f(5, 4));
    EXPECT_EQ(m->GetTexture(Id("_T")), &texture);
    EXPECT_FALSE(m->HasProperty(Id("_F")));
    EXPECT_EQ(m->GetPassCount(), 0);
    const ShaderKeywordSet global = g_CurrentShaderKeywords;
    EXPECT_EQ(m->SetPass(0, 0), nullptr);
    EXPECT_EQ(m->SetShadowCasterPass(0), nullptr);
    EXPECT_EQ(g_CurrentShaderKeywords, global);
    // Instancing has to cope with a source that has no sheet to copy.
    EXPECT_EQ(Material::GetInstantiatedMaterial(m, 5, true)->GetFloat(Id("_F")), 0.0f);
    EXPECT_EQ(ByteVector().size(), 0u);
    EXPECT_FALSE(WriteMaterial(*m).empty());
    // The log was opened before the material was made, so none of the calls above may have
    // reported anything.
    EXPECT_EQ(log.Count(), 0u);
}
