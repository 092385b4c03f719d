// Text drawn from the data builder's built-in font: the default resources
// are written and read back, the font renders its glyphs into its texture
// on the device, and a GUIText (drawn by its camera's GUI layer) and a
// TextMesh (drawn by its mesh renderer) must show, at their places, the
// coverage FreeType itself renders for the same string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/GUITextureMaterial.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace texttest
{
void RegisterTextDrawingClasses();
}

namespace
{
// Side of the square render target in pixels. The viewport positions in the tests are chosen to
// land on whole pixels of it: 0.125 * 48 is 6 and 0.75 * 48 is 36.
constexpr int kSize = 48;
// No test sets a font size on its text object, so this has to equal the size they draw with by
// default.
constexpr int kFontSize = 16;

// FreeType on the same file, composited as the shader blends: white text
// with the glyph's coverage as alpha over black.
struct ExpectedText
{
    // The glyphs of `path`, placed with the ascent the layout uses (the
    // built-in font's).
    explicit ExpectedText(const char* path = kBuiltinFontSourcePath)
    {
        // This is a FreeType library of its own, not the engine's, so the expected image doesn't
        // depend on the code under test. EXPECT is used because gtest's ASSERT macros return from
        // the function and can't stand in a constructor.
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, kBuiltinFontSourcePath, 0, &face), 0);
        EXPECT_EQ(FT_Set_Char_Size(face, 0, kFontSize * 64, 72, 72), 0);
        // Read before any switch to another face, since the layout keeps the built-in font's
        // ascent even when glyphs come from a different file.
        ascent = float(face->size->metrics.ascender) / 64.0f;
        if (std::string(path) != kBuiltinFontSourcePath)
        {
            FT_Done_Face(face);
            EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
            EXPECT_EQ(FT_Set_Char_Size(face, 0, kFontSize * 64, 72, 72), 0);
        }
    }
    ~ExpectedText()
    {
        // The face belongs to the library and has to go first; FT_Done_FreeType would discard it
        // and leave the handle dangling.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // Draws `text` with its pen starting at x `left`; `top(bitmapTop)` gives
    // the screen row (y up) of a glyph's top edge.
    template<class TopEdge>
    void Draw(std::vector<uint8_t>& image, const std::string& text, int left, TopEdge top)
    {
        int pen = left;
        for (char c : text)
        {
            // Going through uint8_t keeps a char above 127 from becoming a huge code where char is
            // signed. Each byte is looked up as one character, so the strings must not hold
            // multi-byte sequences. The load is unhinted, and hinting would shift the edges.
            EXPECT_EQ(FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
            const FT_GlyphSlot g = face->glyph;
            const int edge = top(g->bitmap_top);
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned x = 0; x < g->bitmap.width; ++x)
                {
                    // Bitmap rows run down while the image runs up. With the top edge at 36, row 0
                    // of the glyph lands in pixel row 35, row 1 in 34.
                    const int px = pen + g->bitmap_left + int(x), py = edge - 1 - int(r);
                    // Parts of a glyph outside the target are dropped, as the screen would clip
                    // them.
                    if (px < 0 || py < 0 || px >= kSize || py >= kSize)
                        continue;
                    const int a = g->bitmap.buffer[r * g->bitmap.pitch + x];
                    uint8_t* p = &image[size_t((py * kSize + px) * 4)];
                    // Source-over blending of white, with 127 added to round to nearest. Coverage
                    // 128 over black gives 128; another 128 on top of it gives (32640 + 16256 +
                    // 127) / 255 = 192, so overlapping glyphs add up as they do on the device.
                    // Alpha is left at 255.
                    for (int k = 0; k < 3; ++k)
                        p[k] = uint8_t((255 * a + p[k] * (255 - a) + 127) / 255);
                }
            // The same rounding as in RenderFontGlyph: the pen moves by whole pixels, so fractions
            // don't build up along the string.
            pen += int(std::floor(g->advance.x / 64.0 + 0.5));
        }
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float ascent = 0.0f;
};

// Opaque black, matching both the clear colour in Begin and the alpha that ReadScreen forces to
// 255.
std::vector<uint8_t> Black()
{
    std::vector<uint8_t> image(size_t(kSize * kSize * 4), 0);
    for (size_t i = 3; i < image.size(); i += 4)
        image[i] = 255;
    return image;
}

// Each test gets its own device, data folder and built-in font, and the parameter picks the OpenGL
// ES version. A test places objects with MakeObject, calls Begin, draws, and compares ReadScreen
// with an image composed by ExpectedText. TearDown destroys the objects while the device still
// exists.
class TextPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The comma expression makes the registration run once, when the static is first
        // initialized; the classes stay registered for the following tests and for the other
        // parameter.
        static bool s_Classes = (texttest::RegisterTextDrawingClasses(), true);
        ASSERT_TRUE(s_Classes);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        m_Data.SetUp("text-pixels", GetParam());
        // The window is as large as the target, so viewport coordinates from 0 to 1 span exactly
        // kSize pixels.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        // The data builder's default resources, read back as the player
        // reads them.
        {
            // The builder lives only in this block and is gone before the resources are read back.
            DataFolderBuilder builder;
            ASSERT_NE(AddBuiltinFontData(builder), nullptr);
            AddGUITextureShaderData(builder);
            ASSERT_TRUE(builder.WriteFolder(m_Data.folder + "/Library"));
        }
            // Has to follow WriteFolder, because the built-in font and the GUI texture shader come
            // from the folder just written.
            GetBuiltinResourceManager().InitializeResources();
        m_Font = GetBuiltinFont();
        ASSERT_NE(m_Font, nullptr);
    }

    void TearDown() override
    {
        // Newest first. Only instance ids are kept, so an object that a test has already destroyed
        // is simply not found, where a stored pointer would dangle.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        TextMeshGenerator::Flush();
        m_Data.DestroyNewObjects({TextMesh::kClassID, GUIText::kClassID, 1, Material::kClassID, Font::kClassID, 0});
        m_Data.TearDown();
        // The device goes last, since the objects destroyed above may still own graphics resources
        // on it.
        m_Scope.reset();
    }

    // Creates an object with just a Transform and records its id for TearDown. Components added to
    // it need no record of their own.
    GameObject& MakeObject(const char* name, Vector3f position)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        return go;
    }

    void Begin()
    {
        m_Device->BeginFrame();
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
    }

    // Ends the frame that Begin opened, so it can be called once per Begin. ReadPixels delivers
    // the bottom row first, the same order in which ExpectedText numbers its rows.
    std::vector<uint8_t> ReadScreen()
    {
        m_Device->EndFrame();
        std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
        // gGL is called directly below, not through the device, so the scope has to be in place
        // before the read.
        GLESTestDirectScope direct(*m_Device);
        gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        // The display's alpha is the blend's, not what is seen.
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        return pixels;
    }

    // A GUIText pixel correct with its upper left at viewport (0.125,
    // 0.75), pixel (6, 36), drawn by its camera's GUI layer.
    std::vector<uint8_t> DrawGUIText(const char* string)
    {
        GameObject& cameraObject = MakeObject("camera", Vector3f(0, 0, -10));
        std::string error;
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(cameraObject, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        EXPECT_NE(AddComponentFromName(cameraObject, "GUILayer", &error), nullptr) << error;
        GameObject& textObject = MakeObject("text", Vector3f(0.125f, 0.75f, 0.0f));
        auto* text = dynamic_cast<GUIText*>(AddComponentFromName(textObject, "GUIText", &error));
        EXPECT_NE(text, nullptr) << error;
        // ASSERT can't be used in a function that returns a value, so a missing component ends the
        // drawing early with an empty image.
        if (camera == nullptr || text == nullptr)
            return {};
        text->SetText(string);
        Begin();
        RenderCameraGUILayer(*camera);
        return ReadScreen();
    }
    static std::vector<uint8_t> ExpectedGUIText(ExpectedText& freetype, const char* string)
    {
        std::vector<uint8_t> expected = Black();
        // The text's top is at row 36 and each glyph hangs from it by the rounded distance to the
        // ascent. For a bitmap top of 12 and an ascent of 14.75, floor(12 - 14.75 + 0.5) is -3, so
        // the glyph's top edge is at 33.
        freetype.Draw(expected, string, 6, [&](int top) { return 36 + int(std::floor(float(top) - freetype.ascent + 0.5f)); });
        return expected;
    }

    ::testing::AssertionResult Matches(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, const char* name)
    {
        // The output name carries the ES version and whether the device is wrapped, so the
        // variants don't overwrite each other's images.
        return PixelsMatchWithinTwo(actual, expected, kSize,
                                    PixelTestOutputFolder() + "/text-" + name + "-ES" + std::to_string(GetParam()) +
                                        (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
    Font* m_Font = nullptr;
    std::vector<int> m_Objects;
};

TEST_P(TextPixels, GUITextDrawsFreeTypesCoverageAtItsPixel)
{
    // Capturing starts before anything is drawn, so messages from shader or font set-up on first
    // use count too.
    LogCapture log;
    const std::vector<uint8_t> actual = DrawGUIText("Tag");
    ExpectedText freetype;
    EXPECT_TRUE(Matches(actual, ExpectedGUIText(freetype, "Tag"), "guitext"));
    // Nothing was refused: no message and no console warning (shaders).
    EXPECT_EQ(log.AllText(), "");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// A family the font names but does not carry is drawn with the installed
// file the machine's font configuration has for it.
TEST_P(TextPixels, GUITextDrawsAnInstalledFamilyTheFontNames)
{
    LogCapture log;
    std::vector<std::string> names = m_Font->GetFontNames();
    // The family goes to the front of the list, so it is tried ahead of the names the font came
    // with.
    names.insert(names.begin(), "DejaVu Serif");
    m_Font->SetFontNames(names);
    const std::vector<uint8_t> actual = DrawGUIText("Rig");
    // The expected image is drawn from this exact file, so the test needs it installed at this
    // path and chosen by the font configuration for the family.
    ExpectedText serif("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    const std::vector<uint8_t> expected = ExpectedGUIText(serif, "Rig");
    EXPECT_TRUE(Matches(actual, expected, "installed-family"));
    // The same string in the built-in font serves as a control: if both families drew alike, a
    // lookup that fell back to the built-in font would pass unnoticed.
    ExpectedText builtin;
    EXPECT_NE(expected, ExpectedGUIText(builtin, "Rig")) << "the two families must draw differently for the check to mean anything";
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

TEST_P(TextPixels, GUITextWithoutAMaterialDrawsWithAnInstanceOfFontMat)
{
    LogCapture log;
    // The scene is the one DrawGUIText builds, repeated here because the materials must be changed
    // between creating the text and drawing it.
    GameObject& cameraObject = MakeObject("camera", Vector3f(0, 0, -10));
    std::string error;
    auto* camera = dynamic_cast<Camera*>(AddComponentFromName(cameraObject, "Camera", &error));
    ASSERT_NE(camera, nullptr) << error;
    ASSERT_NE(AddComponentFromName(cameraObject, "GUILayer", &error), nullptr) << error;
    GameObject& textObject = MakeObject("text", Vector3f(0.125f, 0.75f, 0.0f));
    auto* text = dynamic_cast<GUIText*>(AddComponentFromName(textObject, "GUIText", &error));
    ASSERT_NE(text, nullptr) << error;
    text->SetText("Tag");
    // Without this premise the test would not exercise the case of a text that has no material.
    ASSERT_EQ(text->GetMaterial(), nullptr);

    // What the script's `material` does for a text without one: the text's
    // own instance of the built-in "Font.mat".
    auto* fontMat = dynamic_cast<Material*>(GetBuiltinResourceManager().GetResource(Material::kClassID, "Font.mat"));
    ASSERT_NE(fontMat, nullptr);
    EXPECT_STREQ(fontMat->GetName(), "Font.mat");
    // Were the two the same material, stripping the font's texture below would strip Font.mat as
    // well and the check would prove nothing.
    EXPECT_NE(fontMat, static_cast<Material*>(m_Font->GetMaterial()));
    Material* own = Material::GetInstantiatedMaterial(fontMat, text->GetInstanceID(), true);
    // The text must receive an instance, not the shared resource, or changes to one text's
    // material would reach the others.
    ASSERT_NE(own, fontMat);
    text->SetMaterial(PPtr<Material>(own));
    EXPECT_EQ(text->GetMaterial(), own);
    // The font's own material loses its glyphs: only Font.mat's can show them.
    m_Font->GetMaterial()->SetTexture(FastPropertyName("_MainTex").index, nullptr);

    Begin();
    RenderCameraGUILayer(*camera);
    const std::vector<uint8_t> actual = ReadScreen();
    ExpectedText freetype;
    std::vector<uint8_t> expected = Black();
    // The position and rounding are those of ExpectedGUIText: a change of material must not move
    // the text.
    freetype.Draw(expected, "Tag", 6, [&](int top) { return 36 + int(std::floor(float(top) - freetype.ascent + 0.5f)); });
    EXPECT_TRUE(Matches(actual, expected, "guitext-fontmat"));
    EXPECT_EQ(log.AllText(), "");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

TEST_P(TextPixels, TextMeshDrawsFreeTypesCoverageAtItsPlace)
{
    LogCapture log;
    // One font pixel per world unit (character size 10 × pixel scale 0.1),
    // and the line's top put where the glyph rows fall on whole pixels.
    ExpectedText freetype;
    // The object is raised by the ascent's fraction to cancel it. With an ascent of 14.75 the
    // line's top is at 30.75, and a glyph with bitmap top 12 starts at 30.75 - 14.75 + 12 = 28, a
    // whole pixel.
    const float fraction = freetype.ascent - std::floor(freetype.ascent);
    GameObject& go = MakeObject("mesh", Vector3f(5.0f, 30.0f + fraction, 0.0f));
    std::string error;
    auto* renderer = dynamic_cast<MeshRenderer*>(AddComponentFromName(go, "MeshRenderer", &error));
    ASSERT_NE(renderer, nullptr) << error;
    auto* mesh = dynamic_cast<TextMesh*>(AddComponentFromName(go, "TextMesh", &error));
    ASSERT_NE(mesh, nullptr) << error;
    Material* material = m_Font->GetMaterial();
    ASSERT_NE(material, nullptr);
    // Slot 0 has to exist before a material is put in it.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    mesh->SetCharacterSize(10.0f);
    mesh->SetText("Wey");
    // The renderer was handed the text's mesh when the text mesh was added.
    ASSERT_EQ(renderer->GetSharedMesh(), PPtr<Mesh>(mesh->GetMesh()));
    // No font was assigned, so the text mesh must have fallen back to the built-in one.
    EXPECT_EQ(mesh->GetFont(), m_Font);

    Begin();
    Matrix4x4f view = Matrix4x4f::identity(), projection;
    // An orthographic view from 0 to 48 on both axes with an identity view matrix makes one world
    // unit one pixel, with y upwards.
    projection.SetOrtho(0, float(kSize), 0, float(kSize), -1, 100);
    m_Device->SetViewMatrix(view.GetPtr());
    m_Device->SetProjectionMatrix(projection.GetPtr());
    // The pass is set before rendering because the channel bindings it returns tell Render which
    // vertex data the shader takes.
    const ChannelBindings* channels = material->SetPass(0, 0);
    ASSERT_NE(channels, nullptr);
    // As a render loop does: the renderer's bounds and cached mesh first.
    renderer->GetWorldAABB();
    SetupObjectMatrix(renderer->GetWorldMatrix(), renderer->GetTransformType());
    renderer->Render(renderer->GetSubsetIndex(0), *channels);
    const std::vector<uint8_t> actual = ReadScreen();

    std::vector<uint8_t> expected = Black();
    // The same position in whole numbers: for top 12 and ascent 14.75 it is 30 + 12 - 14 = 28. No
    // rounding is needed, since the fraction was cancelled by the object's position.
    freetype.Draw(expected, "Wey", 5, [&](int top) { return 30 + top - int(std::floor(freetype.ascent)); });
    EXPECT_TRUE(Matches(actual, expected, "textmesh"));
    EXPECT_EQ(log.AllText(), "");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

TEST_P(TextPixels, GUITextureFillsItsPixelRectangleWithTheTexture)
{
    LogCapture log;
    GameObject& cameraObject = MakeObject("camera", Vector3f(0, 0, -10));
    std::string error;
    auto* camera = dynamic_cast<Camera*>(AddComponentFromName(cameraObject, "Camera", &error));
    ASSERT_NE(camera, nullptr) << error;
    ASSERT_NE(AddComponentFromName(cameraObject, "GUILayer", &error), nullptr) << error;

    // Four 8 × 8 quadrants, bottom row first: red, green below; blue, white
    // above.
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    // Storage has to exist before GetRawImageData is written to below.
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1));
    const ColorRGBA32 quadrant[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    uint8_t* pixels = texture->GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Integer division picks the quadrant: x 3, y 12 gives 1 * 2 + 0 = 2, the blue one at
            // the upper left.
            const ColorRGBA32& c = quadrant[(y / 8) * 2 + x / 8];
            uint8_t* p = pixels + (y * 16 + x) * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    texture->GetSettingsNoApply().m_FilterMode = 0;
    // The pixels are written on the CPU side, so nothing reaches the device until this upload.
    texture->UploadTexture(true);
    texture->ApplySettings();

    // Scale 0 and an inset of (-8, -8, 16, 16) at (0.5, 0.5): a 16 × 16
    // image centred on pixel (24, 24).
    GameObject& imageObject = MakeObject("image", Vector3f(0.5f, 0.5f, 0.0f));
    imageObject.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
    auto* image = dynamic_cast<GUITexture*>(AddComponentFromName(imageObject, "GUITexture", &error));
    ASSERT_NE(image, nullptr) << error;
    image->SetPixelInset(Rectf(-8, -8, 16, 16));
    image->SetTexture(texture);
    const Rectf rect = image->GetScreenRect(camera->GetCameraRect(true));
    // The centre is at 0.5 * 48 = 24 and the inset starts 8 to the left of it, hence 16.
    EXPECT_EQ(rect.x, 16.0f);
    EXPECT_EQ(rect.width, 16.0f);

    Begin();
    RenderCameraGUILayer(*camera);
    const std::vector<uint8_t> actual = ReadScreen();
    std::vector<uint8_t> expected = Black();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const ColorRGBA32& c = quadrant[(y / 8) * 2 + x / 8];
            // The image starts at pixel (16, 16), so texel (0, 0) goes to index (16 * 48 + 16) * 4
            // = 3136. The rest of the target must stay black, which also catches a rectangle that
            // is too large.
            uint8_t* p = &expected[size_t(((16 + y) * kSize + 16 + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    EXPECT_TRUE(Matches(actual, expected, "guitexture"));
    EXPECT_EQ(log.AllText(), "");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// The GUI texture material comes into being with the first GUI texture,
// even one without an image yet, and stays the only one: the element's
// drawing and the immediate-mode GUI share it.
TEST_P(TextPixels, AGUITextureMakesTheGUITextureMaterial)
{
    LogCapture log;
    // Searches the live objects anew on each call and counts those with both the GUI texture
    // shader and the hide flags, so a second copy made anywhere would show up.
    auto made = [] {
        std::vector<Object*> materials;
        Object::FindObjectsOfType(Material::kClassID, &materials, false);
        std::vector<Material*> found;
        for (Object* o : materials)
        {
            // The search asked for the Material class alone, which makes the unchecked cast valid.
            auto* m = static_cast<Material*>(o);
            if (m->GetShader() == GetGUITextureShader() && m->GetHideFlags() == kHideAndDontSave)
                found.push_back(m);
        }
        return found;
    };
    // With a null shader, the search above would match materials that have no shader at all.
    ASSERT_NE(GetGUITextureShader(), nullptr);
    // Holds only if earlier tests left no such material behind, so it also relies on TearDown
    // destroying the materials they made.
    ASSERT_TRUE(made().empty());
    // Asking for the id must not create the material; 0 means there is none yet.
    EXPECT_EQ(GetGUITextureMaterialIDIfMade(), 0);

    GameObject& imageObject = MakeObject("image", Vector3f(0.5f, 0.5f, 0.0f));
    std::string error;
    auto* image = dynamic_cast<GUITexture*>(AddComponentFromName(imageObject, "GUITexture", &error));
    ASSERT_NE(image, nullptr) << error;
    std::vector<Material*> found = made();
    ASSERT_EQ(found.size(), 1u) << "made with the element, before it has an image";
    EXPECT_EQ(found[0]->GetInstanceID(), GetGUITextureMaterialIDIfMade());
    // The getter has to return the existing material instead of making another.
    EXPECT_EQ(GetGUITextureMaterial(), found[0]);

    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    image->SetTexture(texture);
    // Giving the element an image is a second occasion on which a material could be made; the
    // count must stay at one.
    EXPECT_EQ(made().size(), 1u);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    // The texture was produced directly, not through MakeObject, so TearDown has no id for it in
    // m_Objects.
    DestroyObjectChecked(texture, true);
}

// The whole suite runs once for ES 2 and once for ES 3; the suffix makes the test names end in ES2
// or ES3.
INSTANTIATE_TEST_SUITE_P(GLES, TextPixels, ::testing::Values(2, 3), [](const ::testing::TestParamInfo<int>& info) {
    return "ES" + std::to_string(info.param);
});
} // namespace
