/*
 * Drives materials and shaders through the script-side wrappers, then checks the outcome both
 * there and on the native objects behind them. The fixture gives each test a fresh null device, an
 * error shader, the Diffuse shader and a shader index placed in the global manager table, and
 * teardown puts the shared state back. The script runtime is the exception: it starts with the
 * first test and stays up for the rest. Materials are created natively by their Construct calls,
 * and the fixture notes their instance IDs so that leftovers can be destroyed before the shaders
 * they use.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Assets/BuiltinShaders.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

bool MaterialBindingModulesInstalled();

namespace
{
// The built-in "Diffuse" shader behind the shader-name index, an error
// shader, and a device that draws nothing: what a script sees in the player.
class MaterialBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The flag is set by a static initializer in another source file. If the tests come from a
        // static library, this reference is also what makes the linker keep that file and its
        // installs.
        ASSERT_TRUE(MaterialBindingModulesInstalled());
        // A function-local static is initialized once per process, so later tests skip the
        // start-up. The comma expression runs both calls in order and yields true.
        static bool s_Runtime = (Prismcode::InitPrismcode(), InstallShaderAssetSeams(), true);
        ASSERT_TRUE(s_Runtime);
        // The caps are a process-wide global, so the whole struct is copied before the next line
        // changes it.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());

        m_Error = MakeShader(GetBuiltinShaderText("Internal-ErrorShader.shader"));
        Shader::SetErrorShader(m_Error);
        m_Diffuse = MakeShader(GetBuiltinShaderText("Diffuse.shader"));
        ASSERT_TRUE(m_Diffuse->IsSupported());
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemShader, kCreateObjectDefault));
        m_Mapper->AddShader(*m_Diffuse);
        // Whatever held the slot, possibly nothing, is kept so that teardown can put it back.
        m_SavedMapper = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
        GetManagerTable().SetManager(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        // The slot gets its former manager back before the mapper is destroyed, so the table never
        // points at a dead object.
        GetManagerTable().SetManager(kScriptMapperSlot, m_SavedMapper);
        // Materials go before the shaders they refer to. Looking each one up by ID lets a test
        // destroy its own material early: the lookup then finds nothing and the entry is skipped.
        for (int id : m_Materials)
            if (Object* material = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(material);
        Object::DestroyImmediate(m_Mapper);
        Object::DestroyImmediate(m_Diffuse);
        // The global error shader is cleared first, so it is not left pointing at the object
        // destroyed on the next line.
        Shader::SetErrorShader(nullptr);
        Object::DestroyImmediate(m_Error);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    // The caller owns the result. The fixture destroys the two shaders it makes in SetUp, but a
    // test that makes another must destroy it itself.
    Shader* MakeShader(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(text);
        return shader;
    }
    TevloEngine::Shader* Managed(Shader* shader) { return static_cast<TevloEngine::Shader*>(ObjectToScriptingObject(shader)); }
    // new Material(shader), as a script writes it.
    TevloEngine::Material* NewMaterial(TevloEngine::Shader* shader)
    {
        // Allocation alone gives a wrapper with no native material behind it. The construct call
        // binds one, and it has to come before Track, which reads the native object's ID.
        auto* material = static_cast<TevloEngine::Material*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Material")));
        material->ConstructWithShader(shader);
        Track(material);
        return material;
    }
    void Track(TevloEngine::Material* material)
    {
        // The global ::Material is the engine's class and TevloEngine::Material the script's
        // wrapper. A wrapper with nothing behind it is not recorded.
        if (::Material* native = ScriptingObjectToObjectOrNull<::Material>(material))
            m_Materials.push_back(native->GetInstanceID());
    }
    static ScriptString* S(const char* text) { return ScriptStringNew(text); }

    GraphicsCaps m_SavedCaps;
    Shader* m_Error = nullptr;
    Shader* m_Diffuse = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_SavedMapper = nullptr;
    std::vector<int> m_Materials;
};

// Compares within a few units of float rounding and, being EXPECT checks, reports all the channels
// that differ, not just the first.
void ExpectColor(TevloEngine::Color actual, TevloEngine::Color expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}
} // namespace

TEST_F(MaterialBindingTest, EveryMaterialAndShaderCallResolves)
{
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TevloEngine::GetMaterialInternalCallSlots(count);
    // Without this an empty table would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        // The call must be found by its name alone, and then also through its slot on the next
        // line.
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

TEST_F(MaterialBindingTest, ShaderFindAnswersTheBuiltinAndNullForAnUnknownName)
{
    TevloEngine::Shader* found = TevloEngine::Shader::Find(S("Diffuse"));
    ASSERT_NE(found, nullptr);
    // Compares identity, not names: the script must receive the same managed object that the
    // native shader already maps to.
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(found), ObjectToScriptingObject(m_Diffuse));
    EXPECT_EQ(TevloEngine::Shader::Find(S("No Such Shader")), nullptr);
    // A prefix of a real name must not match.
    EXPECT_EQ(TevloEngine::Shader::Find(S("Diff")), nullptr);
    EXPECT_EQ(TevloEngine::Shader::Find(nullptr), nullptr);

    // One ID per name for the run; null is -1.
    const int32_t id = TevloEngine::Shader::PropertyToID(S("_Color"));
    EXPECT_EQ(id, FastPropertyName("_Color").index);
    EXPECT_EQ(TevloEngine::Shader::PropertyToID(S("_Color")), id);
    EXPECT_NE(TevloEngine::Shader::PropertyToID(S("_MainTex")), id);
    EXPECT_EQ(TevloEngine::Shader::PropertyToID(nullptr), -1);
}

TEST_F(MaterialBindingTest, ScriptSetsAMaterialColourAndReadsItBack)
{
    TevloEngine::Material* material = NewMaterial(TevloEngine::Shader::Find(S("Diffuse")));
    ::Material* native = ScriptingObjectToObjectOrNull<::Material>(material);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(material->get_shader()), ObjectToScriptingObject(m_Diffuse));
    // Nothing has been set yet, so this is the default that the shader gives _Color.
    ExpectColor(material->get_color(), {1, 1, 1, 1});

    material->set_color({0.25f, 0.5f, 0.75f, 0.125f});
    ExpectColor(material->get_color(), {0.25f, 0.5f, 0.75f, 0.125f});
    const ColorRGBAf stored = native->GetColor(FastPropertyName("_Color").index);
    EXPECT_FLOAT_EQ(stored.g, 0.5f);
    // The name, ID and vector forms reach the same property.
    const int32_t id = TevloEngine::Shader::PropertyToID(S("_Color"));
    ExpectColor(material->GetColor(id), {0.25f, 0.5f, 0.75f, 0.125f});
    material->SetColorByName(S("_Color"), {1, 0, 0, 1});
    ExpectColor(material->GetColorByName(S("_Color")), {1, 0, 0, 1});
    // A vector's x, y, z, w land in the colour's r, g, b, a, so z = 0.25 becomes blue. The copy
    // made below is checked against this value.
    material->SetVector(id, {0.5f, 0.5f, 0.25f, 1});
    EXPECT_FLOAT_EQ(material->GetVectorByName(S("_Color")).z, 0.25f);
    EXPECT_TRUE(material->HasPropertyByName(S("_Color")));
    EXPECT_TRUE(material->HasProperty(TevloEngine::Shader::PropertyToID(S("_MainTex"))));
    EXPECT_FALSE(material->HasPropertyByName(S("_NotDeclared")));

    // A copy starts from the source's values and then goes its own way.
    auto* copy = static_cast<TevloEngine::Material*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Material")));
    copy->ConstructWithMaterial(material);
    Track(copy);
    // The copy must have a native material of its own. If both wrappers shared one, painting the
    // copy black would change the source too.
    ASSERT_NE(ScriptingObjectToObjectOrNull<::Material>(copy), native);
    EXPECT_FLOAT_EQ(copy->get_color().b, 0.25f);
    copy->set_color({0, 0, 0, 1});
    // Red is still the 0.5 from SetVector, although the copy's is now 0.
    EXPECT_FLOAT_EQ(material->get_color().r, 0.5f);

    // No texture was set: the main texture reads as none.
    EXPECT_EQ(material->get_mainTexture(), nullptr);
    material->set_mainTexture(nullptr);
    material->SetTextureScale(S("_MainTex"), {2, 3});
    // Set through the main-texture shorthand and read back below by the name _MainTex, which shows
    // that both reach the same property.
    material->set_mainTextureOffset({0.5f, 0.25f});
    EXPECT_FLOAT_EQ(material->GetTextureScale(S("_MainTex")).y, 3.0f);
    EXPECT_FLOAT_EQ(material->GetTextureOffset(S("_MainTex")).x, 0.5f);
    EXPECT_EQ(material->get_passCount(), 1);
}

TEST_F(MaterialBindingTest, FloatsMatricesQueueAndKeywords)
{
    // The tag key is in capitals on purpose of the check below: the queue must still read 3000, so
    // the key is matched without regard to case.
    Shader* withFloat = MakeShader(R"(Shader "Test/Gloss" {
      Properties { _Gloss ("Gloss", Float) = 0.25 _Color ("Color", Color) = (1, 1, 1, 1) }
      SubShader { Tags { "QUEUE" = "Transparent" } Pass { Color [_Color] } } })");
    TevloEngine::Material* material = NewMaterial(Managed(withFloat));
    EXPECT_FLOAT_EQ(material->GetFloatByName(S("_Gloss")), 0.25f);
    // An integer is stored as a float in the same property, so 3 reads back as 3.0.
    material->SetIntByName(S("_Gloss"), 3);
    EXPECT_FLOAT_EQ(material->GetFloat(TevloEngine::Shader::PropertyToID(S("_Gloss"))), 3.0f);

    TevloEngine::Matrix4x4 matrix{};
    matrix.m00 = matrix.m11 = matrix.m22 = matrix.m33 = 2.0f;
    matrix.m03 = 5.0f; // column 3, row 0: stored at index 12
    // The shader declares no _TileMatrix, yet the value must still be kept in the material's
    // property sheet.
    material->SetMatrixByName(S("_TileMatrix"), matrix);
    ::Material* native = ScriptingObjectToObjectOrNull<::Material>(material);
    ASSERT_NE(native, nullptr);
    const Prismcode::PropertySheet* sheet = native->GetProperties();
    ASSERT_NE(sheet, nullptr);
    int32_t count = 0;
    const float* stored = sheet->FindMatrix(FastPropertyName("_TileMatrix").index, 16, &count);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(count, 16);
    EXPECT_FLOAT_EQ(stored[0], 2.0f);
    EXPECT_FLOAT_EQ(stored[12], 5.0f);
    // Storage is by column, at column * 4 + row, so m03 is at 3 * 4 + 0 = 12. Index 3 is column 0,
    // row 3, which is zero here; stored by rows, it would hold the 5.
    EXPECT_FLOAT_EQ(stored[3], 0.0f);

    // The shader's queue until a script sets one; -1 goes back to it.
    EXPECT_EQ(material->get_renderQueue(), 3000);
    material->set_renderQueue(2450);
    EXPECT_EQ(material->get_renderQueue(), 2450);
    EXPECT_EQ(native->GetCustomRenderQueue(), 2450);
    material->set_renderQueue(-1);
    EXPECT_EQ(material->get_renderQueue(), 3000);

    // Keywords in the order they were enabled, each once.
    material->EnableKeyword(S("FOG_ON"));
    material->EnableKeyword(S("SHADOWS_OFF"));
    material->EnableKeyword(S("FOG_ON"));
    ScriptArrayOf<ScriptString*>* keywords = material->get_shaderKeywords();
    ASSERT_NE(keywords, nullptr);
    ASSERT_EQ(ScriptArrayLength(keywords), 2u);
    EXPECT_EQ(ScriptingStringToCoreString(keywords->Data()[0]), "FOG_ON");
    EXPECT_EQ(ScriptingStringToCoreString(keywords->Data()[1]), "SHADOWS_OFF");
    auto* replacement = static_cast<ScriptArrayOf<ScriptString*>*>(
        ScriptingArrayNew(ScriptGetCorlib().stringClass, int(sizeof(ScriptString*)), 2));
    replacement->Data()[0] = S("LIGHTMAP_ON");
    // Null entries are dropped, so an array of two leaves one keyword. The new list also replaces
    // FOG_ON and SHADOWS_OFF instead of adding to them.
    replacement->Data()[1] = nullptr;
    material->set_shaderKeywords(replacement);
    EXPECT_EQ(native->GetShaderKeywords(), (std::vector<std::string>{"LIGHTMAP_ON"}));
    EXPECT_EQ(ScriptArrayLength(material->get_shaderKeywords()), 1u);

    material->set_shader(Managed(m_Diffuse));
    EXPECT_EQ(native->GetShader(), m_Diffuse);
    // The material goes before the shader it was built with. Teardown later finds no object under
    // its ID and passes over it.
    Object::DestroyImmediate(native);
    Object::DestroyImmediate(withFloat);
}

TEST_F(MaterialBindingTest, NullOrDestroyedObjectsRaiseNullReference)
{
    const std::string kNullReference = "System.NullReferenceException: ";
    // Left unconstructed, and so untracked. Both failed constructions must leave it unbound, since
    // the two calls after them still expect the exception.
    auto* unbound = static_cast<TevloEngine::Material*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Material")));
    EXPECT_EQ(RaisedBy([&] { unbound->ConstructWithShader(nullptr); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { unbound->ConstructWithMaterial(nullptr); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { unbound->get_color(); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { unbound->set_renderQueue(1); }), kNullReference);

    TevloEngine::Material* material = NewMaterial(Managed(m_Diffuse));
    // Destroys the native half only. The managed wrapper lives on, and calls through it must raise
    // an exception instead of reaching freed memory.
    Object::DestroyImmediate(ScriptingObjectToObjectOrNull<::Material>(material));
    EXPECT_EQ(RaisedBy([&] { material->SetFloat(0, 1.0f); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { material->get_shaderKeywords(); }), kNullReference);
}
