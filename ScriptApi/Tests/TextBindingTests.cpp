// Scripts reach fonts, text meshes, GUI layers and the UI's text generator
// through the internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/TextScriptClasses.h"
#include "ScriptApi/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Tests/ScriptComponentFixture.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The text classes take their engine slots before the engine starts.
const bool g_TextInstalled = (InstallCameraModule(), InstallTextModule(), true);

// A test works on both sides of one object: the engine object, from Make or MakeDynamicFont, and
// its managed wrapper, from Wrap. Engine objects that a test produces itself go into m_Made, which
// TearDown destroys.
class TextBindingTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        // The flag's initializer runs both install calls during static initialization, so reading
        // it here ties the fixture to that early step.
        ASSERT_TRUE(g_TextInstalled);
        ASSERT_TRUE(InitializeFontEngine());
        // A fixed window of 480 by 320 puts the hit test's point (100, 100) inside the screen.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }
    void TearDown() override
    {
        // Flushed while the fonts in m_Made still exist; the loop below destroys them.
        TextMeshGenerator::Flush();
        for (Object* o : m_Made)
            Object::DestroyImmediate(o);
        ScriptComponentFixture::TearDown();
    }
    // Makes a size 16 dynamic font with the font file's bytes and a texture of its own. The
    // fixture owns both through m_Made, so a test must not destroy them.
    Font* MakeDynamicFont()
    {
        std::vector<char> bytes;
        // ASSERT_TRUE cannot stand here, because it returns void from a function that has to
        // return a Font pointer. A file that cannot be read is reported and the set-up goes on.
        EXPECT_TRUE(ReadFontFile(kBuiltinFontSourcePath, bytes));
        auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        font->Reset();
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontNames({"Arial"});
        font->SetFontSize(16);
        font->SetLineSpacing(19.0f);
        font->SetAscent(15.0f);
        font->SetFontData(bytes);
        font->SetTexture(PPtr<Texture>(texture));
        // Comes after the setters, so the font wakes with its data, size and texture in place, as
        // it would after a load from disk.
        font->AwakeFromLoad(kDidLoadFromDisk);
        // TearDown walks the list from the front, so the font goes before the texture it refers
        // to.
        m_Made.push_back(font);
        m_Made.push_back(texture);
        return font;
    }
    // The cast is unchecked: T has to be the managed struct that matches the object's engine
    // class.
    template<class T>
    static T* Wrap(Object* object)
    {
        return static_cast<T*>(ObjectToScriptingObject(object));
    }
    std::vector<Object*> m_Made;
};

// The braces zero the whole struct first, so fields not named below, fontSize among them, stay
// zero. The 200 wide extents come back later as the width of get_rectExtents.
TevloEngine::TextGenerationSettings Settings(TevloEngine::Font* font)
{
    TevloEngine::TextGenerationSettings s{};
    s.font = font;
    s.color = TevloEngine::Color{1, 1, 1, 1};
    s.lineSpacing = 1.0f;
    s.richText = true;
    s.scaleFactor = 1.0f;
    s.generationExtents = TevloEngine::Vector2{200.0f, 100.0f};
    s.pivot = TevloEngine::Vector2{0.0f, 1.0f};
    return s;
}
} // namespace

TEST_F(TextBindingTest, EveryTextCallResolves)
{
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TevloEngine::GetTextInternalCallSlots(count);
    // The table size is pinned, so adding or dropping a call has to be acknowledged here.
    ASSERT_EQ(count, 34u);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

TEST_F(TextBindingTest, FontAndTextMeshCalls)
{
    Font* font = MakeDynamicFont();
    auto* wrapper = Wrap<TevloEngine::Font>(font);
    ASSERT_NE(wrapper, nullptr);
    // A dynamic font has every printable character and nothing below space.
    EXPECT_TRUE(wrapper->HasCharacter(u' '));
    EXPECT_TRUE(wrapper->HasCharacter(u'\u4e00'));
    EXPECT_FALSE(wrapper->HasCharacter(u'\t'));
    EXPECT_TRUE(wrapper->get_dynamic());
    EXPECT_EQ(wrapper->get_fontSize(), 16);
    // MakeDynamicFont sets a texture but no material.
    EXPECT_EQ(wrapper->get_material(), nullptr);
    // Without a callback the rebuild notification does nothing.
    wrapper->InvokeTextureRebuilt_Internal();

    GameObject& go = Make("text");
    std::string error;
    // The cast gives null both when the component could not be added and when it has another type.
    auto* mesh = dynamic_cast<TextMesh*>(AddComponentFromName(go, "TextMesh", &error));
    ASSERT_NE(mesh, nullptr) << error;
    auto* script = Wrap<TevloEngine::TextMesh>(mesh);
    script->set_font(wrapper);
    EXPECT_EQ(script->get_font(), wrapper);
    // Taken after set_font, so the counts that follow measure the text setter alone.
    const int before = mesh->GetApplyCount();
    script->set_text(ScriptStringNew("Hello"));
    EXPECT_EQ(mesh->GetText(), "Hello");
    EXPECT_EQ(mesh->GetApplyCount(), before + 1);
    // The same text again is no change.
    script->set_text(ScriptStringNew("Hello"));
    EXPECT_EQ(mesh->GetApplyCount(), before + 1);
    script->set_color(TevloEngine::Color{1, 0, 0, 1});
    EXPECT_EQ(mesh->GetColor().g, 0);
    EXPECT_FLOAT_EQ(script->get_color().r, 1.0f);
    script->set_anchor(TevloEngine::TextAnchor::LowerRight);
    EXPECT_EQ(mesh->GetAnchor(), 8);
    EXPECT_GT(mesh->GetMesh()->GetVertexCount(), 0u);
}

TEST_F(TextBindingTest, GUITextureCalls)
{
    GameObject& go = Make("image");
    std::string error;
    auto* image = dynamic_cast<GUITexture*>(AddComponentFromName(go, "GUITexture", &error));
    ASSERT_NE(image, nullptr) << error;
    auto* script = Wrap<TevloEngine::GUITexture>(image);
    // The default tint.
    EXPECT_FLOAT_EQ(script->get_color().r, 0.5f);
    script->set_color(TevloEngine::Color{1, 0.25f, 0, 1});
    EXPECT_FLOAT_EQ(image->GetColor().g, 0.25f);
    // The inset is visible at once.
    TevloEngine::Rect inset{};
    // Runs from -32 to 32 on both axes, a 64 pixel square centred on zero.
    inset.m_XMin = -32, inset.m_YMin = -32, inset.m_Width = 64, inset.m_Height = 64;
    script->set_pixelInset(inset);
    EXPECT_FLOAT_EQ(script->get_pixelInset().m_Width, 64.0f);
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    m_Made.push_back(texture);
    script->set_texture(Wrap<TevloEngine::Texture>(texture));
    EXPECT_EQ(image->GetTexture(), texture);
    // Null clears it.
    script->set_texture(nullptr);
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(script->get_texture(), nullptr);
}

TEST_F(TextBindingTest, GUILayerHitTestFindsNothingOnAnEmptyScreen)
{
    GameObject& go = Make("camera");
    std::string error;
    ASSERT_NE(AddComponentFromName(go, "Camera", &error), nullptr) << error;
    auto* layer = dynamic_cast<GUILayer*>(AddComponentFromName(go, "GUILayer", &error));
    ASSERT_NE(layer, nullptr) << error;
    TevloEngine::Vector3 point{100, 100, 0};
    EXPECT_EQ(Wrap<TevloEngine::GUILayer>(layer)->HitTest(point), nullptr);
}

TEST_F(TextBindingTest, TextGeneratorCachesLaysOutAndReleasesOnce)
{
    Font* font = MakeDynamicFont();
    // Allocation does not run the constructor. Construct does, and it leaves the native generator
    // in m_Ptr.
    auto* generator = static_cast<TevloEngine::TextGenerator*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::TextGenerator>::klass));
    generator->Construct();
    ASSERT_NE(generator->m_Ptr, nullptr);
    TevloEngine::TextGenerationSettings s = Settings(Wrap<TevloEngine::Font>(font));
    ScriptString* text = ScriptStringNew("abc");
    EXPECT_TRUE(generator->Populate(text, s));
    // Three letters and one closing position make 4 characters, at four vertices each 16, while
    // only the 3 letters count as visible.
    EXPECT_EQ(generator->get_vertexCount(), 16);
    EXPECT_EQ(generator->get_characterCount(), 4);
    EXPECT_EQ(generator->get_lineCount(), 1);
    EXPECT_EQ(generator->get_characterCountVisible(), 3);
    EXPECT_NEAR(generator->get_rectExtents().m_Width, 200.0f, 0.001f);
    auto* vertices = generator->GetVerticesArray();
    EXPECT_EQ(ScriptingArrayGetLength(reinterpret_cast<ScriptingArrayPtr>(vertices)), 16);

    // Released once; a repeated request is answered from the cache without
    // the native side, any other raises.
    generator->Dispose();
    // The finalizer that follows a Dispose finds the pointer already cleared and must not release
    // a second time.
    generator->Finalize();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    TevloEngine::TextGenerationSettings same = s;
    // This flag does not make the request a different one, so the call below is still answered
    // from the cache.
    same.generateOutOfBounds = true;
    EXPECT_TRUE(generator->Populate(ScriptStringNew("abc"), same));
    // One changed letter misses the cache, and a new layout needs the native side that is gone.
    EXPECT_EQ(RaisedBy([&] { generator->Populate(ScriptStringNew("abd"), s); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { generator->get_vertexCount(); }), "System.NullReferenceException: GetRef");

    // A font that is not dynamic loses the overrides, with a warning.
    auto* other = static_cast<TevloEngine::TextGenerator*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::TextGenerator>::klass));
    other->Construct();
    TevloEngine::TextGenerationSettings none = Settings(nullptr);
    none.fontSize = 20;
    LogCapture log;
    EXPECT_FALSE(other->Populate(ScriptStringNew("x"), none));
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
    // Emptied so that the check after the second call sees only new messages.
    log.Clear();
    // The same request again is a cache hit: no second warning.
    EXPECT_FALSE(other->Populate(ScriptStringNew("x"), none));
    EXPECT_FALSE(log.Contains("Font size and style overrides"));
    other->Dispose();
}
