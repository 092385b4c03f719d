// Scripts reach fonts, text meshes, GUI layers and the UI's text generator
// through the internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The text classes take their engine slots before the engine starts.
const bool g_TextInstalled = (InstallCameraModule(), InstallTextModule(), true);

// Tests pair an engine object with its managed wrapper and compare what each side reports after a
// call on the other. m_Made lists the objects that the fixture has to destroy because no scene
// object owns them.
class TextBindingTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        // Reading the flag ties the fixture to the static initializer that installs the camera and
        // text modules.
        ASSERT_TRUE(g_TextInstalled);
        ASSERT_TRUE(InitializeFontEngine());
        // The screen size is set to known values, so a point such as (100, 100) is certain to lie
        // on it.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }
    void TearDown() override
    {
        // The order matters on the way down: the mesh generator is flushed first, then the fonts
        // and textures go, and the base fixture is torn down last.
        TextMeshGenerator::Flush();
        for (Object* o : m_Made)
            Object::DestroyImmediate(o);
        ScriptComponentFixture::TearDown();
    }
    // Builds a font as a load from disk would leave it: default state, then settings and file
    // bytes, then the wake-up call. The result belongs to the fixture.
    Font* MakeDynamicFont()
    {
        std::vector<char> bytes;
        // An EXPECT, because the ASSERT macros only work in functions returning void.
        EXPECT_TRUE(ReadFontFile(kBuiltinFontSourcePath, bytes));
        auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Both objects are put in their default state before any setter runs, so the values given
        // below are the last ones written.
        texture->Reset();
        font->Reset();
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontNames({"Arial"});
        font->SetFontSize(16);
        font->SetLineSpacing(19.0f);
        font->SetAscent(15.0f);
        font->SetFontData(bytes);
        font->SetTexture(PPtr<Texture>(texture));
        // Needs the font data, size and texture to be set already.
        font->AwakeFromLoad(kDidLoadFromDisk);
        // The font is listed before the texture it points to and is therefore destroyed first.
        m_Made.push_back(font);
        m_Made.push_back(texture);
        return font;
    }
    // Nothing checks the type at run time, so T must be the managed counterpart of the object's
    // class. Pointer comparisons in the tests rely on getting the same wrapper for the same
    // object.
    template<class T>
    static T* Wrap(Object* object)
    {
        return static_cast<T*>(ObjectToScriptingObject(object));
    }
    std::vector<Object*> m_Made;
};

// Starts from a zeroed struct and sets what a layout at normal scale needs. Tests change single
// fields on a copy, for example fontSize, which is zero here and so overrides nothing.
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
    const InternalCallGroup group = TevloEngine::GetTextBindings();
    const int count = group.slotCount;
    ScriptInternalCallSlot* const* slots = group.slots;
    // A fixed number guards against a call vanishing from the table, which the loop alone would
    // not notice.
    ASSERT_EQ(count, 34);
    for (int i = 0; i < count; ++i)
    {
        // Adds the call's name to a failure message; the loop index alone would say little.
        SCOPED_TRACE(slots[i]->name);
        // The name lookup and the slot's own resolution are separate routes, and both have to find
        // a function.
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

// Covers the font getters first, then a text mesh using that font. Values set through the wrapper
// are read from the engine object, and the other way round.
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
    EXPECT_EQ(wrapper->get_material(), nullptr);
    // Without a callback the rebuild notification does nothing.
    wrapper->InvokeTextureRebuilt_Internal();

    GameObject& go = Make("text");
    std::string error;
    // AddComponentFromName reports its reason in error, which is printed when the cast gives null.
    auto* mesh = dynamic_cast<TextMesh*>(AddComponentFromName(go, "TextMesh", &error));
    ASSERT_NE(mesh, nullptr) << error;
    auto* script = Wrap<TevloEngine::TextMesh>(mesh);
    script->set_font(wrapper);
    EXPECT_EQ(script->get_font(), wrapper);
    // The baseline is read after set_font, so only the two set_text calls are measured: the first
    // adds one, the second none.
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
    // The managed enumerator arrives in the engine as its number.
    EXPECT_EQ(mesh->GetAnchor(), 8);
    EXPECT_GT(mesh->GetMesh()->GetVertexCount(), 0u);
}

// Colours cross from four floats to four bytes. Each channel is limited to 0..1, multiplied by 255
// and cut to a whole number.
TEST_F(TextBindingTest, TextMeshColourIsTruncatedPerChannel)
{
    GameObject& go = Make("text");
    std::string error;
    auto* mesh = dynamic_cast<TextMesh*>(AddComponentFromName(go, "TextMesh", &error));
    ASSERT_NE(mesh, nullptr) << error;
    auto* script = Wrap<TevloEngine::TextMesh>(mesh);
    // Reached as a script does: the managed setter found by name.
    const ScriptMethod* setColor = ScriptClassFindMethod(ScriptClassSlot<TevloEngine::TextMesh>::klass, "set_color", 1, 0);
    ASSERT_NE(setColor, nullptr);
    struct Case
    {
        TevloEngine::Color in;
        uint8_t r, g, b, a;
    };
    // In the first case 2.0 and -1.0 are limited to 255 and 0, and 0.5 × 255 = 127.5 becomes 127.
    // In the last one NaN ends as 0, and 0.25 and 0.75 give 63.75 and 191.25, stored as 63 and
    // 191.
    const Case cases[] = {
        {{2.0f, -1.0f, 0.5f, 1.0f}, 255, 0, 127, 255},
        // 0.999 × 255 = 254.7: truncated, not rounded up.
        {{0.999f, 0.002f, 1.0f / 255.0f, 0.0f}, 254, 0, 1, 0},
        {{std::nanf(""), 0.25f, 0.75f, 0.5f}, 0, 63, 191, 127},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in.r << ", " << c.in.g << ", " << c.in.b << ", " << c.in.a);
        TevloEngine::Color value = c.in;
        // A value-type argument is passed by its address, so the array holds a pointer to the
        // local copy.
        void* args[] = {&value};
        ScriptObject* exception = nullptr;
        // A managed exception is handed back through the last argument, so it has to be checked
        // before the stored colour means anything.
        ScriptRuntimeInvoke(setColor, script, args, &exception);
        ASSERT_EQ(exception, nullptr);
        const ColorRGBA32 stored = mesh->GetColor();
        EXPECT_EQ(stored.r, c.r);
        EXPECT_EQ(stored.g, c.g);
        EXPECT_EQ(stored.b, c.b);
        EXPECT_EQ(stored.a, c.a);
        // The getter works from the stored byte, not from the colour once passed in: 0.5 comes
        // back as 127 / 255, about 0.498.
        EXPECT_FLOAT_EQ(script->get_color().b, c.b / 255.0f);
    }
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
    // A square from -32 to 32 on both axes.
    inset.m_XMin = -32, inset.m_YMin = -32, inset.m_Width = 64, inset.m_Height = 64;
    script->set_pixelInset(inset);
    EXPECT_FLOAT_EQ(script->get_pixelInset().m_Width, 64.0f);
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    // No scene object owns the texture, so the fixture has to destroy it.
    m_Made.push_back(texture);
    script->set_texture(Wrap<TevloEngine::Texture>(texture));
    EXPECT_EQ(image->GetTexture(), texture);
    // Null clears it.
    script->set_texture(nullptr);
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(script->get_texture(), nullptr);
}

// With a camera and a layer but no GUI element in the scene, a point on the screen hits nothing
// and the result is null.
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

// Follows one generator through layout, release and use after release, then a second one through
// the warning for a missing font.
TEST_F(TextBindingTest, TextGeneratorCachesLaysOutAndReleasesOnce)
{
    Font* font = MakeDynamicFont();
    auto* generator = static_cast<TevloEngine::TextGenerator*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::TextGenerator>::klass));
    generator->Construct();
    ASSERT_NE(generator->m_Ptr, nullptr);
    TevloEngine::TextGenerationSettings s = Settings(Wrap<TevloEngine::Font>(font));
    ScriptString* text = ScriptStringNew("abc");
    EXPECT_TRUE(generator->Populate(text, s));
    // A layout has one character more than the string: "abc" gives 3 + 1 = 4, with four vertices
    // each, so 16. The extra one is not counted as visible.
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
    // Stands for the collector finalizing an object that a script has already disposed.
    generator->Finalize();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    TevloEngine::TextGenerationSettings same = s;
    // The request differs from the earlier one in this flag only and still counts as the same.
    same.generateOutOfBounds = true;
    EXPECT_TRUE(generator->Populate(ScriptStringNew("abc"), same));
    EXPECT_EQ(RaisedBy([&] { generator->Populate(ScriptStringNew("abd"), s); }), "System.NullReferenceException: GetRef");
    // Unlike Populate, this getter has no cached answer and needs the native generator.
    EXPECT_EQ(RaisedBy([&] { generator->get_vertexCount(); }), "System.NullReferenceException: GetRef");

    // A font that is not dynamic loses the overrides, with a warning.
    auto* other = static_cast<TevloEngine::TextGenerator*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::TextGenerator>::klass));
    other->Construct();
    // A null font takes the path of a font that is not dynamic; the size of 20 is the override
    // being dropped.
    TevloEngine::TextGenerationSettings none = Settings(nullptr);
    none.fontSize = 20;
    LogCapture log;
    EXPECT_FALSE(other->Populate(ScriptStringNew("x"), none));
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
    log.Clear();
    // The same request again is a cache hit: no second warning.
    EXPECT_FALSE(other->Populate(ScriptStringNew("x"), none));
    EXPECT_FALSE(log.Contains("Font size and style overrides"));
    other->Dispose();
}

namespace
{
// Only allocates. The constructor has not run, so m_Ptr is null until a test calls Construct or
// ".ctor".
TevloEngine::TextGenerator* NewGenerator()
{
    return static_cast<TevloEngine::TextGenerator*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::TextGenerator>::klass));
}

// Calls a method of the generator by name through its thunk, as script code
// does; an exception comes back as "<class>: <message>".
ScriptObject* Call(TevloEngine::TextGenerator* generator, const char* name, void** args, int count, std::string* raised = nullptr)
{
    // The method is chosen by name and parameter count, so overloads with equal counts cannot be
    // told apart here.
    const ScriptMethod* method = ScriptClassFindMethod(ScriptClassSlot<TevloEngine::TextGenerator>::klass, name, count, 0);
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr)
        return nullptr;
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(method, generator, args, &exception);
    // With raised given, an exception becomes text and the string stays untouched if none occurs.
    // Without it, an exception fails the test. The text has the class name without its namespace,
    // unlike that of RaisedBy.
    if (raised != nullptr && exception != nullptr)
    {
        const auto* e = reinterpret_cast<ScriptExceptionObject*>(exception);
        *raised = std::string(exception->klass->name.c_str()) + ": " + ScriptingStringToCoreString(e->_message);
    }
    else
        EXPECT_EQ(exception, nullptr) << name;
    return result;
}

// The length of the backing array, which can exceed the number of elements in _size.
uintptr_t Capacity(const ScriptList* list) { return ScriptArrayLength(list->_items); }
} // namespace

TEST_F(TextBindingTest, TextGeneratorListsStartWithTheirCapacities)
{
    // TextGenerator(): room for 50 characters and the cursor.
    auto* plain = NewGenerator();
    Call(plain, ".ctor", nullptr, 0);
    ASSERT_NE(plain->m_Verts, nullptr);
    // 50 characters and the cursor make 51, and 51 × 4 vertices are 204. The list of lines starts
    // at 20 whatever the capacity.
    EXPECT_EQ(Capacity(plain->m_Verts), 204u);
    EXPECT_EQ(Capacity(plain->m_Characters), 51u);
    EXPECT_EQ(Capacity(plain->m_Lines), 20u);
    EXPECT_EQ(plain->m_Verts->_size, 0);
    EXPECT_NE(plain->m_Ptr, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(plain->klass, ScriptGetCorlib().disposableInterface));
    plain->Dispose();

    struct Case
    {
        int32_t initialCapacity;
        uintptr_t verts, characters;
        const char* raised;
    };
    // Room is made for initialCapacity + 1 characters and four times as many vertices: 7 gives 8
    // and 32, and -1 gives two empty lists. For -2 the sum is negative and is refused; for
    // INT32_MAX it wraps round to a negative number and is refused too.
    const Case cases[] = {
        {0, 4, 1, ""},
        {7, 32, 8, ""},
        {-1, 0, 0, ""},
        {-2, 0, 0, "ArgumentOutOfRangeException: Non-negative number required.\nParameter name: capacity"},
        {INT32_MAX, 0, 0, "ArgumentOutOfRangeException: Non-negative number required.\nParameter name: capacity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.initialCapacity);
        auto* generator = NewGenerator();
        int32_t capacity = c.initialCapacity;
        void* args[] = {&capacity};
        std::string raised;
        Call(generator, ".ctor", args, 1, &raised);
        EXPECT_EQ(raised, c.raised);
        if (*c.raised != '\0')
        {
            // Refused before the native generator was made.
            EXPECT_EQ(generator->m_Ptr, nullptr);
            // Nothing native exists to release, so there is no Dispose.
            continue;
        }
        EXPECT_EQ(Capacity(generator->m_Verts), c.verts);
        EXPECT_EQ(Capacity(generator->m_Characters), c.characters);
        EXPECT_EQ(Capacity(generator->m_Lines), 20u);
        generator->Dispose();
    }
}

// Each list property is filled lazily: a layout clears its cached flag, the first read copies from
// the native side and sets the flag, and later reads return the list as it is.
TEST_F(TextBindingTest, TextGeneratorListPropertiesCopyOnceAfterEachLayout)
{
    Font* font = MakeDynamicFont();
    auto* generator = NewGenerator();
    generator->Construct();
    TevloEngine::TextGenerationSettings s = Settings(Wrap<TevloEngine::Font>(font));
    ASSERT_TRUE(generator->Populate(ScriptStringNew("abc"), s));

    // One row per property: the getter's name, access to the list behind it, the flag that says
    // the list is current, and the sizes expected after the two layouts.
    struct Property
    {
        const char* getter;
        ScriptList* (*list)(TevloEngine::TextGenerator*);
        bool TevloEngine::TextGenerator::*cached;
        int32_t afterAbc, afterAbcd;
    };
    // The extra closing character counts here too: "abcd" gives 5 characters and 5 × 4 = 20
    // vertices. Both strings fit on one line.
    const Property properties[] = {
        {"get_verts", [](TevloEngine::TextGenerator* g) -> ScriptList* { return g->m_Verts; },
            &TevloEngine::TextGenerator::m_CachedVerts, 16, 20},
        {"get_characters", [](TevloEngine::TextGenerator* g) -> ScriptList* { return g->m_Characters; },
            &TevloEngine::TextGenerator::m_CachedCharacters, 4, 5},
        {"get_lines", [](TevloEngine::TextGenerator* g) -> ScriptList* { return g->m_Lines; },
            &TevloEngine::TextGenerator::m_CachedLines, 1, 1},
    };
    for (const Property& p : properties)
    {
        SCOPED_TRACE(p.getter);
        ScriptList* own = p.list(generator);
        EXPECT_FALSE(generator->*p.cached);
        // A copy raises _version by one, so the version tells whether a read copied again or used
        // the list.
        const int32_t version = own->_version;
        // The first read copies the layout into the generator's own list ...
        auto* first = static_cast<ScriptList*>(Call(generator, p.getter, nullptr, 0));
        EXPECT_EQ(first, own);
        EXPECT_TRUE(generator->*p.cached);
        EXPECT_EQ(first->_size, p.afterAbc);
        EXPECT_EQ(first->_version, version + 1);
        // ... the second answers from it without the native side.
        EXPECT_EQ(Call(generator, p.getter, nullptr, 0), own);
        EXPECT_EQ(own->_version, version + 1);
    }
    // The list holds what the array call gives.
    auto* array = generator->GetVerticesArray();
    ASSERT_EQ(ScriptArrayLength(array), 16u);
    // Compares the 16 vertices byte by byte. Only the used part is compared, as the list's backing
    // array is longer.
    EXPECT_EQ(std::memcmp(ScriptArrayData(generator->m_Verts->_items), ScriptArrayData(array), 16 * sizeof(TevloEngine::UIVertex)), 0);

    // A repeated request is no layout and leaves the copies current.
    ASSERT_TRUE(generator->Populate(ScriptStringNew("abc"), s));
    EXPECT_TRUE(generator->m_CachedVerts);
    // A new layout marks every copy stale; each is refilled on its next
    // read, into the same list.
    ASSERT_TRUE(generator->Populate(ScriptStringNew("abcd"), s));
    for (const Property& p : properties)
    {
        SCOPED_TRACE(p.getter);
        EXPECT_FALSE(generator->*p.cached);
        ScriptList* own = p.list(generator);
        // The old contents stay visible through the list until the property is read; a new layout
        // alone does not touch them.
        EXPECT_EQ(own->_size, p.afterAbc);
        EXPECT_EQ(Call(generator, p.getter, nullptr, 0), own);
        EXPECT_EQ(own->_size, p.afterAbcd);
    }
    // Invalidate forgets the layout, not the lists.
    ScriptList* verts = generator->m_Verts;
    generator->Invalidate();
    EXPECT_EQ(generator->m_Verts, verts);
    // Still the 20 vertices of "abcd".
    EXPECT_EQ(verts->_size, 20);
    generator->Dispose();
}

// Here the caller brings the list, and the call sets its contents, size and version. The backing
// array is replaced only when it is too short.
TEST_F(TextBindingTest, TextGeneratorFillsTheCallersLists)
{
    Font* font = MakeDynamicFont();
    auto* generator = NewGenerator();
    generator->Construct();
    ASSERT_TRUE(generator->Populate(ScriptStringNew("ab"), Settings(Wrap<TevloEngine::Font>(font))));
    // A list with a larger backing array keeps it.
    auto* lines = static_cast<ScriptListOf<TevloEngine::UILineInfo>*>(
        ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<TevloEngine::UILineInfo>::klass)));
    // Eight places for a single line, so the array must be kept. Comparing the pointer afterwards
    // proves that it was.
    ScriptArray* items = ScriptArrayNew(ScriptClassSlot<TevloEngine::UILineInfo>::klass, 8);
    lines->_items = items;
    void* args[] = {lines};
    Call(generator, "GetLines", args, 1);
    EXPECT_EQ(lines->_items, items);
    EXPECT_EQ(lines->_size, 1);
    EXPECT_EQ(lines->_version, 1);
    // A short one gets a new array of the native count.
    auto* vertices = static_cast<ScriptListOf<TevloEngine::UIVertex>*>(
        ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<TevloEngine::UIVertex>::klass)));
    void* vertexArgs[] = {vertices};
    Call(generator, "GetVertices", vertexArgs, 1);
    // "ab" and the closing character make 3 × 4 = 12 vertices, and the new array has exactly that
    // length.
    EXPECT_EQ(vertices->_size, 12);
    EXPECT_EQ(ScriptArrayLength(vertices->_items), 12u);
    // A null list is refused, even after the release.
    generator->Dispose();
    // The message about the list, not the one about the released generator, shows that the
    // argument is checked before the native side is used.
    void* none[] = {nullptr};
    for (const char* name : {"GetVertices", "GetCharacters", "GetLines"})
    {
        std::string raised;
        Call(generator, name, none, 1, &raised);
        EXPECT_EQ(raised, "ArgumentException: The results list cannot be null") << name;
    }
    // A released generator's list property raises on its first read.
    std::string raised;
    // The characters were never read in this test, so no cached copy can answer and the getter has
    // to reach the released native side.
    Call(generator, "get_characters", nullptr, 0, &raised);
    EXPECT_EQ(raised, "NullReferenceException: GetRef");
}

// The two forms of the struct differ in how they hold flipped: one byte in the managed form, a
// 32-bit integer in the native one. The conversions have to turn it into a clean 0 or 1 in both
// directions.
TEST_F(TextBindingTest, CharacterInfoCrossesWithFlippedAsThirtyTwoBits)
{
    // 4 + 16 + 16 + 4 + 4 + 4 + 4 = 52 bytes, which leaves flipped at offset 48. Native code reads
    // this layout, so it must not shift.
    static_assert(sizeof(TevloEngine::CharacterInfoNative) == 52, "index, two rectangles, width, size, style and a 32-bit flipped");
    static_assert(offsetof(TevloEngine::CharacterInfoNative, flipped) == 48, "flipped last");
    TevloEngine::CharacterInfo managed{};
    managed.index = 65;
    managed.uv.m_XMin = 0.25f, managed.uv.m_YMin = 0.5f, managed.uv.m_Width = 0.125f, managed.uv.m_Height = -0.0625f;
    managed.vert.m_XMin = 1, managed.vert.m_YMin = -2, managed.vert.m_Width = 9, managed.vert.m_Height = -11;
    managed.width = 10.5f;
    managed.size = 20;
    managed.style = TevloEngine::FontStyle::BoldAndItalic;

    // To native: any managed byte that is not 0 becomes 1.
    for (uint8_t byte : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(255)})
    {
        SCOPED_TRACE(int(byte));
        // Writes the raw byte, so values such as 2 and 255 get in, which assigning a bool would
        // turn into 1.
        std::memcpy(&managed.flipped, &byte, 1);
        TevloEngine::CharacterInfoNative native{};
        // A leftover value that the conversion has to overwrite in full, also when the result is
        // 0.
        native.flipped = 77;
        TevloEngine::CharacterInfoToNative(managed, native);
        EXPECT_EQ(native.flipped, byte != 0 ? 1 : 0);
        EXPECT_EQ(native.index, 65);
        EXPECT_EQ(native.uv.m_Height, -0.0625f);
        EXPECT_EQ(native.vert.m_Width, 9.0f);
        EXPECT_EQ(native.width, 10.5f);
        EXPECT_EQ(native.size, 20);
        EXPECT_EQ(native.style, 3);
        // Releasing leaves the plain values in the record as they were.
        TevloEngine::CharacterInfoReleaseNative(native);
        EXPECT_EQ(native.index, 65);
    }
    // Back: any non-zero 32-bit value is true, in any of its bytes.
    for (int32_t value : {0, 1, 2, 256, 0x10000, int32_t(0x80000000u), -1})
    {
        // 256, 0x10000 and 0x80000000 have a zero low byte, so a conversion that looked at that
        // byte alone would read them as false.
        SCOPED_TRACE(value);
        TevloEngine::CharacterInfoNative native{};
        TevloEngine::CharacterInfoToNative(managed, native);
        // Set after the conversion, which would otherwise replace it with 0 or 1.
        native.flipped = value;
        TevloEngine::CharacterInfo back{};
        TevloEngine::CharacterInfoFromNative(native, back);
        // Starts at a value that is neither result, and is copied raw to show that the stored byte
        // is exactly 0 or 1.
        uint8_t byte = 9;
        std::memcpy(&byte, &back.flipped, 1);
        EXPECT_EQ(byte, value != 0 ? 1 : 0);
        EXPECT_EQ(back.index, 65);
        EXPECT_EQ(back.uv.m_XMin, 0.25f);
        EXPECT_EQ(back.vert.m_YMin, -2.0f);
        EXPECT_EQ(back.size, 20);
        EXPECT_EQ(back.style, TevloEngine::FontStyle::BoldAndItalic);
    }
}

// The data builder's default resources in a folder of the test's own, read
// back through a persistent manager as the player reads them.
class TextBuiltinResourceTest : public TextBindingTest
{
protected:
    // Order is essential: the folder is written first, relative paths are then pointed at it, and
    // only after that can the persistent manager and the built-in resources find their files.
    void SetUp() override
    {
        TextBindingTest::SetUp();
        const char* root = std::getenv("TEVLO_TEST_TMP");
        // The process ID keeps test processes that run at the same time out of each other's
        // folders.
        m_Folder = std::string(root != nullptr ? root : "/tmp") + "/text-builtins-" + std::to_string(::getpid());
        // Clears what an earlier process with the same ID may have left.
        DeleteFileOrDirectory(m_Folder);
        CreateDirectoryRecursive(m_Folder);
        {
            // The inner scope ends the builder before the persistent manager is created.
            DataFolderBuilder builder;
            ASSERT_NE(AddBuiltinFontData(builder), nullptr);
            ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
        }
        SetBaseDirectoryForRelativePaths(m_Folder);
        CreatePersistentManager();
        GetBuiltinResourceManager().InitializeResources();
    }
    void TearDown() override
    {
        // The base goes first, so the material instances in m_Made are destroyed while the
        // resources they were made from are still loaded.
        TextBindingTest::TearDown();
        // Materials go before the fonts.
        for (int classID : {Material::kClassID, Font::kClassID, 0})
        {
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(classID, &ids, false);
            // IDs are looked up again one by one, because destroying one object may take others
            // with it. Objects that are not persistent are left alone.
            for (int id : ids)
                if (Object* o = Object::FindObjectByInstanceID(id); o != nullptr && o->IsPersistent())
                    Object::DestroyImmediate(o);
        }
        // Follows the loop, so no persistent object remains from the folder when its manager goes.
        // The files are deleted last.
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
    }
    std::string m_Folder;
};

// Reading the material from a script gives the text a copy of Font.mat, so changes made through it
// do not reach the shared resource or other texts.
TEST_F(TextBuiltinResourceTest, GUITextMaterialIsTheTextsOwnInstanceOfFontMat)
{
    auto* fontMat = dynamic_cast<Material*>(GetBuiltinResourceManager().GetResource(Material::kClassID, "Font.mat"));
    ASSERT_NE(fontMat, nullptr);
    EXPECT_STREQ(fontMat->GetName(), "Font.mat");
    Font* builtin = GetBuiltinFont();
    ASSERT_NE(builtin, nullptr);
    // Its own object, with the built-in font's glyph texture.
    EXPECT_NE(fontMat, static_cast<Material*>(builtin->GetMaterial()));
    EXPECT_EQ(fontMat->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex").index].m_Texture,
              builtin->GetTexture().GetInstanceID());

    GameObject& go = Make("label");
    std::string error;
    auto* text = dynamic_cast<GUIText*>(AddComponentFromName(go, "GUIText", &error));
    ASSERT_NE(text, nullptr) << error;
    // The text starts without a material, so the script's first read has to create one.
    ASSERT_EQ(text->GetMaterial(), nullptr);
    auto* script = Wrap<TevloEngine::GUIText>(text);
    TevloEngine::Material* first = script->get_material();
    ASSERT_NE(first, nullptr);
    // Goes from the wrapper back to the engine object, to compare it with the resource itself.
    auto* own = ScriptingObjectToObjectOrNull<Material>(reinterpret_cast<ScriptingObjectPtr>(first));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, fontMat);
    EXPECT_STREQ(own->GetName(), "Font.mat (Instance)");
    EXPECT_EQ(own->GetShader(), fontMat->GetShader());
    // The instance is now the text's material; the next read gives it back.
    EXPECT_EQ(text->GetMaterial(), own);
    // The same wrapper again: a second read makes no second instance.
    EXPECT_EQ(script->get_material(), first);
    // The getter made this material, and the fixture takes over destroying it.
    m_Made.push_back(own);
    // A second text gets an instance of its own.
    GameObject& other = Make("other");
    auto* second = dynamic_cast<GUIText*>(AddComponentFromName(other, "GUIText", &error));
    ASSERT_NE(second, nullptr) << error;
    TevloEngine::Material* secondMaterial = Wrap<TevloEngine::GUIText>(second)->get_material();
    EXPECT_NE(secondMaterial, first);
    // The second instance needs the same care; here it is fetched from the engine side.
    m_Made.push_back(second->GetMaterial());
}
