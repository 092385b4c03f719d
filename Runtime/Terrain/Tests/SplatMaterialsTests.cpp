#include <limits>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
std::vector<std::string>* g_SplatMaterialMessages = nullptr;

void RecordSplatMaterialMessage(const char* text, int, const char*, int, int, int, int)
{
    if (g_SplatMaterialMessages != nullptr)
        g_SplatMaterialMessages->push_back(text);
}

constexpr const char* kMissingShaders =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";

// A splat pass shader: the control texture, four splats, four normal maps
// and the base map, tagged for four splats unless `splatCount` is empty.
std::string PassShader(const std::string& name, const std::string& splatCount, const std::string& dependencies = "")
{
    std::string text = "Shader \"" + name + "\" { Properties { _Control (\"Control\", 2D) = \"red\" { }\n";
    for (int c = 0; c < 4; ++c)
        text += "_Splat" + std::to_string(c) + " (\"S\", 2D) = \"white\" { }\n_Normal" + std::to_string(c) + " (\"N\", 2D) = \"bump\" { }\n";
    text += "_MainTex (\"Base\", 2D) = \"white\" { } }\n SubShader { ";
    if (!splatCount.empty())
        text += "Tags { \"SplatCount\" = \"" + splatCount + "\" } ";
    text += "Pass { Color (1, 1, 1, 1) } } " + dependencies + " Fallback Off }";
    return text;
}

std::string DiffuseShader(const std::string& name)
{
    return "Shader \"" + name + "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { Pass { Color (1, 1, 1, 1) } } Fallback Off }";
}

class SplatMaterialsTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // Shaders are parsed for a device: the null one draws nothing.
        m_OwnDevice = !IsGfxDevice();
        if (m_OwnDevice)
            SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        g_SplatMaterialMessages = &m_Messages;
        SetFinalLogHook(RecordSplatMaterialMessage);
        m_PreviousMapper = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(m_Mapper->GetInstanceID());
        GetManagerTable().SetManager(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        GetManagerTable().SetManager(kScriptMapperSlot, m_PreviousMapper);
        SetFinalLogHook(nullptr);
        g_SplatMaterialMessages = nullptr;
        TerrainTest::TearDown();
        if (m_OwnDevice)
            SetGfxDevice(nullptr);
    }

    Shader* MakeShader(const std::string& text, bool inIndex = true)
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(text);
        shader->SetScriptText(text);
        m_Objects.push_back(shader->GetInstanceID());
        if (inIndex)
            m_Mapper->AddShader(*shader);
        return shader;
    }

    void MakeBuiltinShaders()
    {
        MakeShader(DiffuseShader("Diffuse"));
        MakeShader(PassShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "4"));
        MakeShader(PassShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "4"));
    }

    Texture2D* MakeTexture()
    {
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Objects.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }

    // A terrain of 32 × 32 units with `splats` splats, each with a texture
    // and a normal map of its own, tiled every `tile` units.
    TerrainData& MakeSplatted(int splats, Vector2f tile = Vector2f(8, 16), Vector2f offset = Vector2f(2, 4))
    {
        TerrainData& data = MakeTerrain("splatted", 1, Vector3f(1, 10, 1), [](int, int) { return 0; });
        SplatDatabase& db = data.GetSplatDatabase();
        for (int s = 0; s < splats; ++s)
        {
            SplatPrototype splat;
            splat.texture = PPtr<Texture2D>(MakeTexture());
            splat.normalMap = PPtr<Texture2D>(MakeTexture());
            splat.tileSize = tile;
            splat.tileOffset = offset;
            db.GetSplatPrototypes().push_back(splat);
        }
        db.SetAlphamapResolution(16);
        db.SetBaseMapResolution(16);
        db.AfterLoad(0);
        db.RecalculateBaseMap(false);
        for (int i = 0; i < int(db.GetAlphaTextures().size()); ++i)
            if (Texture2D* alpha = db.GetAlphaTexture(i))
                m_Objects.push_back(alpha->GetInstanceID());
        return data;
    }

    int Count(const std::string& message) const
    {
        int n = 0;
        for (const std::string& line : m_Messages)
            n += line.find(message) != std::string::npos ? 1 : 0;
        return n;
    }

    static int32_t ID(const std::string& name) { return FastPropertyName(name.c_str()).index; }
    // The texture the material's live sheet binds (what the device gets).
    static TextureID Tex(Material* m, const std::string& name)
    {
        const Prismcode::PropertySheet* sheet = m->GetProperties();
        const Prismcode::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(ID(name)) : nullptr;
        return env != nullptr ? env->GetAssignedTextureID() : TextureID(0);
    }
    static TextureID IDOf(const Texture* texture) { return texture != nullptr ? texture->GetTextureID() : TextureID(0); }

    std::vector<std::string> m_Messages;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_PreviousMapper = nullptr;
    bool m_OwnDevice = false;
};
} // namespace

// Passes of four splats: none and one splat give one pass, five give two
// (the second with splat 4 in channel 0 and alpha texture 1), and 129 stop
// at the 32 passes there are, the 129th splat left out.
TEST_F(SplatMaterialsTest, PassesHoldFourSplatsEachUpToThirtyTwo)
{
    MakeBuiltinShaders();
    struct Case
    {
        int splats;
        int passes;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{5, 2}, Case{128, 32}, Case{129, 32}})
    {
        SCOPED_TRACE(c.splats);
        TerrainData& data = MakeSplatted(c.splats);
        SplatDatabase& db = data.GetSplatDatabase();
        SplatMaterials materials(&data);
        int count = -1;
        Material** passes = materials.GetSplatMaterials(nullptr, count);
        ASSERT_EQ(count, c.passes);
        const int base = passes[0]->GetActualRenderQueue();
        for (int k = 0; k < count; ++k)
        {
            Material* pass = passes[k];
            ASSERT_NE(pass, nullptr);
            EXPECT_EQ(pass->GetHideFlags(), 13);
            EXPECT_EQ(pass->GetActualRenderQueue(), base + k);
            EXPECT_EQ(pass->GetShader(), k == 0 ? materials.GetFirstPassShader() : materials.GetAddPassShader());
            EXPECT_EQ(Tex(pass, "_Control"), IDOf(c.splats > 0 ? db.GetAlphaTexture(k) : nullptr));
            EXPECT_EQ(Tex(pass, "_MainTex"), IDOf(db.GetBaseMap()));
            for (int ch = 0; ch < 4; ++ch)
            {
                const int i = 4 * k + ch;
                if (i < c.splats)
                {
                    EXPECT_EQ(Tex(pass, "_Splat" + std::to_string(ch)), IDOf(db.GetSplatPrototypes()[i].texture.Get()));
                    EXPECT_EQ(Tex(pass, "_Normal" + std::to_string(ch)), IDOf(db.GetSplatPrototypes()[i].normalMap.Get()));
                }
                else if (i == c.splats && c.splats < 5)
                {
                    // The first channel past the last splat is emptied.
                    EXPECT_EQ(Tex(pass, "_Splat" + std::to_string(ch)), IDOf(nullptr));
                    EXPECT_EQ(Tex(pass, "_Normal" + std::to_string(ch)), IDOf(nullptr));
                }
            }
        }
        for (int k = count; k < SplatMaterials::kMaxPasses; ++k)
            EXPECT_EQ(passes[k], nullptr);
        EXPECT_EQ(Count(kMissingShaders), 0);
    }
}

// Tiling: the terrain's size over the tile size, the offset over the tile
// size; a tile as large as the terrain repeats once; a tile size that is no
// positive number tiles every 15 units instead of dividing by zero.
TEST_F(SplatMaterialsTest, SplatTilingFollowsTheTerrainSize)
{
    MakeBuiltinShaders();
    struct Case
    {
        Vector2f tile, offset, scale, shift;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Vector2f(8, 16), Vector2f(2, 4), Vector2f(4, 2), Vector2f(0.25f, 0.25f)},
        {Vector2f(32, 32), Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0)},
        {Vector2f(0, nan), Vector2f(3, 6), Vector2f(32 / 15.0f, 32 / 15.0f), Vector2f(0.2f, 0.4f)},
    };
    for (const Case& c : cases)
    {
        TerrainData& data = MakeSplatted(1, c.tile, c.offset);
        SplatMaterials materials(&data);
        int count = 0;
        Material* pass = materials.GetSplatMaterials(nullptr, count)[0];
        const Vector2f scale = pass->GetTextureScale(ID("_Splat0"));
        const Vector2f shift = pass->GetTextureOffset(ID("_Splat0"));
        EXPECT_FLOAT_EQ(scale.x, c.scale.x);
        EXPECT_FLOAT_EQ(scale.y, c.scale.y);
        EXPECT_FLOAT_EQ(shift.x, c.shift.x);
        EXPECT_FLOAT_EQ(shift.y, c.shift.y);
    }
}

// Without the terrain shaders both passes fall back to "Diffuse" with one
// error per setup; "Diffuse" has no "SplatCount" = "4", so one pass draws
// the base map and gets no splats. The base-map material is "Diffuse" with
// the base map, made again when its texture went.
TEST_F(SplatMaterialsTest, MissingShadersFallBackToDiffuse)
{
    Shader* diffuse = MakeShader(DiffuseShader("Diffuse"));
    TerrainData& data = MakeSplatted(6);
    SplatMaterials materials(&data);
    int count = 0;
    Material** passes = materials.GetSplatMaterials(nullptr, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(passes[0]->GetShader(), diffuse);
    EXPECT_EQ(Tex(passes[0], "_MainTex"), IDOf(data.GetSplatDatabase().GetBaseMap()));
    EXPECT_EQ(Count(kMissingShaders), 1);
    materials.GetSplatMaterials(nullptr, count);
    EXPECT_EQ(Count(kMissingShaders), 1) << "once, not every frame";

    Material* base = materials.GetBaseMapMaterial(nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetShader(), diffuse);
    EXPECT_EQ(base->GetHideFlags(), 13);
    EXPECT_EQ(Tex(base, "_MainTex"), IDOf(data.GetSplatDatabase().GetBaseMap()));
    base->SetTexture(ID("_MainTex"), nullptr);
    Material* again = materials.GetBaseMapMaterial(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Tex(again, "_MainTex"), IDOf(data.GetSplatDatabase().GetBaseMap()));

    // A pass that a tag other than "4" marks draws the base map alone too.
    m_Messages.clear();
    MakeShader(PassShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "2"));
    MakeShader(PassShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "4"));
    SplatMaterials tagged(&data);
    tagged.GetSplatMaterials(nullptr, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Count(kMissingShaders), 0);
}

// A template's shader and its dependencies are used (the built-in add pass
// when it names none); its properties and keywords are copied into every
// pass, with the splats set over them; a new template destroys every
// material and builds them from its shaders.
TEST_F(SplatMaterialsTest, TheTemplateGivesShadersPropertiesAndKeywords)
{
    MakeBuiltinShaders();
    Shader* customAdd = MakeShader(PassShader("Custom/AddPass", "4"));
    Shader* customBase = MakeShader(DiffuseShader("Custom/Base"));
    Shader* withBoth = MakeShader(PassShader("Custom/FirstPass", "4",
                                             "Dependency \"AddPassShader\" = \"Custom/AddPass\" Dependency \"BaseMapShader\" = \"Custom/Base\""));
    Shader* withBaseOnly = MakeShader(PassShader("Custom/Other", "4", "Dependency \"BaseMapShader\" = \"Custom/Base\""));
    TerrainData& data = MakeSplatted(5);

    Material* first = Material::CreateMaterial(withBoth, 0);
    m_Objects.push_back(first->GetInstanceID());
    first->SetTexture(ID("_Splat1"), data.GetSplatDatabase().GetAlphaTexture(0));
    first->SetShaderKeywords({"TERRAIN_KEYWORD"});
    SplatMaterials materials(&data);
    int count = 0;
    Material** passes = materials.GetSplatMaterials(first, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(passes[0]->GetShader(), withBoth);
    EXPECT_EQ(passes[1]->GetShader(), customAdd);
    EXPECT_EQ(materials.GetBaseMapMaterial(first)->GetShader(), customBase);
    EXPECT_EQ(passes[0]->GetShaderKeywords(), std::vector<std::string>{"TERRAIN_KEYWORD"});
    EXPECT_EQ(Tex(passes[0], "_Splat1"), IDOf(data.GetSplatDatabase().GetSplatPrototypes()[1].texture.Get()));
    // Channels past the fifth splat keep what the template gave them.
    EXPECT_EQ(Tex(passes[1], "_Splat1"), IDOf(data.GetSplatDatabase().GetAlphaTexture(0)));
    const int oldPass = passes[0]->GetInstanceID();
    const int oldBase = materials.GetBaseMapMaterial(first)->GetInstanceID();

    Material* second = Material::CreateMaterial(withBaseOnly, 0);
    m_Objects.push_back(second->GetInstanceID());
    passes = materials.GetSplatMaterials(second, count);
    EXPECT_EQ(Object::FindObjectByInstanceID(oldPass), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(oldBase), nullptr);
    EXPECT_EQ(passes[0]->GetShader(), withBaseOnly);
    EXPECT_EQ(passes[1]->GetShader(), m_Mapper->FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"));

    // Release destroys what it made.
    const int pass = passes[1]->GetInstanceID();
    materials.Release();
    EXPECT_EQ(Object::FindObjectByInstanceID(pass), nullptr);
}
