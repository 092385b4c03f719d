// Scripts make textures, write and read their pixels, set them on materials
// and read them back, all through the internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Shaders/Assets/BuiltinShaders.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LightProbeGroup.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

// Runs the script calls of textures and materials against real engine objects under a null
// graphics device. The fixture starts the script runtime once, notes which objects already exist,
// and after a test destroys the ones that were added. Tests build a script object, call its
// members and then look at the engine object behind it, so both sides of a call are checked.
// Failures are seen as exception text from RaisedBy, as captured log lines or as null results.
// SetUp calls the two functions declared here first, because the engine modules have to be
// installed before the runtime starts.
bool MaterialBindingModulesInstalled();
bool TextureBindingModulesInstalled();

namespace
{
// The full text is compared, texture name included, so a test that expects it must first name its
// texture "Locked".
const char* const kNotReadable =
    "TevloEngine.TevloException: Texture 'Locked' is not readable, the texture memory can not be accessed from scripts. You can make "
    "the texture readable in the Texture Import Settings.";

// Keeps what a test changes in global state: the graphics capabilities and the set of living
// objects. Both are recorded in SetUp and put back in TearDown, so tests do not depend on their
// order.
class TextureBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MaterialBindingModulesInstalled());
        ASSERT_TRUE(TextureBindingModulesInstalled());
        // A function-local static is initialised once per process, so the runtime starts with the
        // first test and later tests share it.
        static bool s_Runtime = (Prismcode::InitPrismcode(), InstallShaderAssetSeams(), true);
        ASSERT_TRUE(s_Runtime);
        // The copy must be taken before the two lines below change the global, or TearDown would
        // restore the changed values.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.npotTextureSupport = 2;
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        std::vector<int> ids;
        // Class ID 0 stands for the root class here, so the search covers objects of other classes
        // too. Their IDs mark what TearDown must leave alone.
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        m_Existing.insert(ids.begin(), ids.end());
    }
    void TearDown() override
    {
        // The built-in textures go through their own Destroy before the sweep, so the sweep does
        // not delete them while BuiltinTextures still refers to them.
        BuiltinTextures::Destroy();
        // Two passes: materials first, then whatever is left. Shaders and textures thus outlive
        // the materials that use them.
        for (int classID : {Material::kClassID, 0})
        {
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(classID, &ids, false);
            // Each ID is looked up again just before the delete, since destroying one object may
            // already have taken another from the list with it.
            for (int id : ids)
                if (m_Existing.count(id) == 0)
                    if (Object* o = Object::FindObjectByInstanceID(id))
                        Object::DestroyImmediate(o);
        }
        // Some tests register an error shader of their own, which the sweep has just destroyed, so
        // the global pointer must not keep pointing at it.
        Shader::SetErrorShader(nullptr);
        // The device goes only after the objects are destroyed, so it is still there while they
        // are torn down.
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    // new Texture2D(...), as a script writes it.
    TevloEngine::Texture2D* NewTexture(int width, int height)
    {
        // ScriptingObjectNew makes only the managed object. The engine texture comes into being in
        // Construct, which has to follow before other members are used.
        auto* texture = static_cast<TevloEngine::Texture2D*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Texture2D")));
        texture->Construct(width, height);
        return texture;
    }
    TevloEngine::Texture2D* NewTexture(int width, int height, TevloEngine::TextureFormat format, bool mipmap)
    {
        auto* texture = static_cast<TevloEngine::Texture2D*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Texture2D")));
        texture->ConstructWithFormat(width, height, format, mipmap);
        return texture;
    }
    // Gives null for a wrapper with no engine object behind it, which lets a test check that a
    // refused constructor connected nothing.
    static ::Texture2D* Native(TevloEngine::Texture2D* texture) { return ScriptingObjectToObjectOrNull<::Texture2D>(texture); }
    // Builds a managed array of count equal colours. The count has to match the block it is
    // written to, for example 64 * 32 = 2048 for the top level of a 64x32 texture.
    static ScriptArrayOf<TevloEngine::Color>* Colors(int count, TevloEngine::Color value)
    {
        auto* array = static_cast<ScriptArrayOf<TevloEngine::Color>*>(
            ScriptingArrayNew(GetCommonScriptingClasses().color, int(sizeof(TevloEngine::Color)), count));
        for (int i = 0; i < count; ++i)
            array->Data()[i] = value;
        return array;
    }

    GraphicsCaps m_SavedCaps;
    std::set<int> m_Existing;
};
} // namespace

TEST_F(TextureBindingTest, EveryTextureCallResolves)
{
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TevloEngine::GetTextureInternalCallSlots(count);
    // An empty group would let the loop pass without checking a single call.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

TEST_F(TextureBindingTest, ANewTextureIsARGB32WithMipMapsInGammaSpace)
{
    TevloEngine::Texture2D* texture = NewTexture(64, 32);
    ::Texture2D* native = Native(texture);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(native->HasMipMap());
    // The stored value is 1 for gamma and 0 for linear. The constructor used above asks for gamma;
    // the direct Internal_Create below passes true for linear and so must give 0.
    EXPECT_EQ(native->GetStoredColorSpace(), 1);
    EXPECT_EQ(texture->get_width(), 64);
    EXPECT_EQ(texture->get_height(), 32);
    TevloEngine::Texture2D* linear = static_cast<TevloEngine::Texture2D*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Texture2D")));
    TevloEngine::Texture2D::Internal_Create(linear, 4, 4, TevloEngine::TextureFormat::RGBA32, false, true, nullptr);
    EXPECT_EQ(Native(linear)->GetStoredColorSpace(), 0);

    texture->set_filterMode(TevloEngine::FilterMode::Point);
    texture->set_wrapMode(TevloEngine::TextureWrapMode::Clamp);
    texture->set_anisoLevel(4);
    texture->set_mipMapBias(-0.25f);
    EXPECT_EQ(texture->get_filterMode(), TevloEngine::FilterMode::Point);
    EXPECT_EQ(native->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(texture->get_anisoLevel(), 4);
    EXPECT_FLOAT_EQ(texture->get_mipMapBias(), -0.25f);

    // An impossible size leaves no texture behind.
    std::vector<int> before;
    Object::FindAllDerivedObjectIDs(::Texture2D::kClassID, &before, false);
    LogCapture log;
    auto* refused = static_cast<TevloEngine::Texture2D*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Texture2D")));
    // Width 10001 is out of range, so InitTexture refuses it. The engine texture made just before
    // is destroyed again, which keeps the two counts equal, and the wrapper is still unconnected
    // because connecting comes after that step.
    EXPECT_EQ(RaisedBy([&] { refused->Construct(10001, 4); }),
              "TevloEngine.TevloException: Failed to create texture because of invalid parameters.");
    EXPECT_TRUE(log.Contains("Texture has out of range width / height"));
    std::vector<int> after;
    Object::FindAllDerivedObjectIDs(::Texture2D::kClassID, &after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(Native(refused), nullptr);
}

TEST_F(TextureBindingTest, ScriptsWriteAndReadPixels)
{
    TevloEngine::Texture2D* texture = NewTexture(64, 32);
    const TevloEngine::Color red{1, 0, 0, 1}, green{0, 1, 0, 0.5f};
    texture->SetPixelsAll(Colors(64 * 32, red));
    // Mip level 2 of 64x32 is 16x8; level 6 is 1x1.
    texture->SetPixelsLevel(Colors(16 * 8, green), 2);
    texture->SetPixelsLevel(Colors(1, green), 6);
    // The first false leaves the mip chain as written, so the green levels 2 and 6 survive; the
    // second keeps the pixel memory readable for the checks below.
    texture->Apply(false, false);
    // The last pixel of level 0 must still be red, which shows that the writes to levels 2 and 6
    // landed only in their own levels.
    const TevloEngine::Color pixel = texture->GetPixel(63, 31);
    EXPECT_FLOAT_EQ(pixel.r, 1.0f);
    EXPECT_FLOAT_EQ(pixel.g, 0.0f);
    ::Texture2D* native = Native(texture);
    ColorRGBA32 level2[16 * 8];
    ASSERT_TRUE(native->GetPixels32(2, level2, 16 * 8));
    // Index 127 is the last of the 128 pixels in the 16x8 level. Green's alpha of 0.5 becomes
    // 127.5 and is stored as 128.
    EXPECT_EQ(level2[16 * 8 - 1], ColorRGBA32(0, 255, 0, 128));
    ColorRGBA32 level6[1];
    ASSERT_TRUE(native->GetPixels32(6, level6, 1));
    EXPECT_EQ(level6[0].g, 255);
    // Level 0 is one flat colour, so blending neighbouring pixels at the centre must give exactly
    // that red again.
    const TevloEngine::Color bilinear = texture->GetPixelBilinear(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(bilinear.r, 1.0f);

    // Apply() rebuilds the chain from level 0: all red again.
    texture->ApplyDefault();
    ASSERT_TRUE(native->GetPixels32(2, level2, 16 * 8));
    EXPECT_EQ(level2[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_TRUE(native->IsReadable());

    ScriptArrayOf<uint8_t>* png = texture->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    // A PNG signature alone takes eight bytes, so more than eight means that data follows it. Its
    // second byte is the letter P.
    ASSERT_GT(ScriptArrayLength(png), 8u);
    EXPECT_EQ(png->Data()[1], 'P');
    // An encoder that cannot encode answers null, not an empty array.
    TevloEngine::Texture2D* dxt = NewTexture(8, 8, TevloEngine::TextureFormat::DXT1, false);
    LogCapture log;
    EXPECT_EQ(dxt->EncodeToPNG(), nullptr);
}

TEST_F(TextureBindingTest, PixelCallsOnANonReadableTextureRaise)
{
    TevloEngine::Texture2D* texture = NewTexture(4, 4);
    ::Texture2D* native = Native(texture);
    native->SetName("Locked");
    // The second argument gives up the memory copy, and that is what makes the pixel calls below
    // raise.
    texture->Apply(false, true);
    EXPECT_FALSE(native->IsReadable());
    EXPECT_EQ(RaisedBy([&] { texture->GetPixel(0, 0); }), kNotReadable);
    EXPECT_EQ(RaisedBy([&] { texture->GetPixelBilinear(0, 0); }), kNotReadable);
    // Sixteen colours fit the 4x4 level exactly, so the exception can only come from the
    // readability check and not from a wrong count.
    EXPECT_EQ(RaisedBy([&] { texture->SetPixelsAll(Colors(16, {1, 1, 1, 1})); }), kNotReadable);
    EXPECT_EQ(RaisedBy([&] { texture->ApplyDefault(); }), kNotReadable);
    EXPECT_EQ(RaisedBy([&] { texture->ReadPixels(TevloEngine::Rect{0, 0, 4, 4}, 0, 0); }), kNotReadable);
    EXPECT_EQ(RaisedBy([&] { texture->EncodeToPNG(); }), kNotReadable);
    // Size and sampling need no pixel memory.
    EXPECT_EQ(texture->get_width(), 4);
    texture->set_filterMode(TevloEngine::FilterMode::Trilinear);

    // The wrapper outlives its engine texture here. A later call on it must raise a null reference
    // exception with an empty message instead of using freed memory.
    Object::DestroyImmediate(native);
    EXPECT_EQ(RaisedBy([&] { texture->get_width(); }), "System.NullReferenceException: ");
}

TEST_F(TextureBindingTest, ScriptsLoadAndEncodeImageFiles)
{
    TevloEngine::Texture2D* source = NewTexture(16, 8);
    source->SetPixelsAll(Colors(16 * 8, {1, 0, 0, 1}));
    source->ApplyDefault();
    ScriptArrayOf<uint8_t>* jpeg = source->EncodeToJPGDefault();
    ASSERT_NE(jpeg, nullptr);
    ASSERT_GT(ScriptArrayLength(jpeg), 2u);
    // 0xFF 0xD8 is the marker that starts a JPEG stream.
    EXPECT_EQ(jpeg->Data()[0], 0xFF);
    EXPECT_EQ(jpeg->Data()[1], 0xD8);

    // A non-readable texture still loads, and takes the file's size.
    TevloEngine::Texture2D* target = NewTexture(2, 2);
    ::Texture2D* native = Native(target);
    native->SetName("Locked");
    target->Apply(false, true);
    EXPECT_TRUE(target->LoadImage(jpeg));
    EXPECT_EQ(target->get_width(), 16);
    EXPECT_EQ(target->get_height(), 8);
    // JPEG carries no alpha, so the texture changes from ARGB32 to RGB24 along with its size.
    EXPECT_EQ(native->GetTextureFormat(), kTexFormatRGB24);

    // Bytes that are no image: the placeholder, and false.
    TevloEngine::Texture2D* broken = NewTexture(4, 4);
    auto* junk = static_cast<ScriptArrayOf<uint8_t>*>(ScriptingArrayNew(GetCommonScriptingClasses().systemByte, 1, 5));
    // Five equal bytes match no image signature, so decoding has to fail.
    std::memset(junk->Data(), 0x42, 5);
    EXPECT_FALSE(broken->LoadImage(junk));
    // The texture was 4x4, so a width of 8 shows that the placeholder replaced it although the
    // call returned false.
    EXPECT_EQ(broken->get_width(), 8);
    EXPECT_EQ(broken->GetPixel(3, 0).g, 0.0f);
    // rfind with position 0 is a prefix test: it checks the exception's type and leaves its
    // message open.
    EXPECT_EQ(RaisedBy([&] { broken->LoadImage(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    // The load filled the texture but did not make it readable again, so encoding is still
    // refused. The name "Locked" has survived the load as well, or the text would differ.
    EXPECT_EQ(RaisedBy([&] { target->EncodeToJPG(50); }), kNotReadable);
}

TEST_F(TextureBindingTest, MaterialsTakeTexturesFromScripts)
{
    Shader* error = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    error->SetScriptText(GetBuiltinShaderText("Internal-ErrorShader.shader"));
    // The error shader is global state, set before the material is built and cleared again in
    // TearDown.
    Shader::SetErrorShader(error);
    Shader* diffuse = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    ASSERT_TRUE(diffuse->SetScriptText(GetBuiltinShaderText("Diffuse.shader")));
    auto* material = static_cast<TevloEngine::Material*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Material")));
    material->ConstructWithShader(static_cast<TevloEngine::Shader*>(ObjectToScriptingObject(diffuse)));
    EXPECT_EQ(material->get_mainTexture(), nullptr);

    TevloEngine::Texture2D* texture = NewTexture(8, 8);
    material->set_mainTexture(texture);
    // Compares object identity: the getter must return the same wrapper that was set.
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(material->get_mainTexture()), static_cast<ScriptingObjectPtr>(texture));
    ::Material* native = ScriptingObjectToObjectOrNull<::Material>(material);
    ASSERT_NE(native, nullptr);
    // The engine-side check reads the material's property sheet under "_MainTex", the property
    // that set_mainTexture is expected to fill. The pointer is kept and read again after the
    // property is cleared.
    const Prismcode::TexEnv* env = native->GetProperties()->GetTexEnv(FastPropertyName("_MainTex").index);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetEffectiveTextureID(), Native(texture)->GetTextureID());
    // The same texture read through the material's pixels.
    texture->SetPixelsAll(Colors(64, {0, 0, 1, 1}));
    auto* read = static_cast<TevloEngine::Texture2D*>(material->get_mainTexture());
    EXPECT_FLOAT_EQ(read->GetPixel(3, 3).b, 1.0f);

    // Anything but a texture clears the property.
    material->SetTextureByName(ScriptStringNew("_MainTex"), nullptr);
    EXPECT_EQ(material->get_mainTexture(), nullptr);
    EXPECT_EQ(env->GetRegisteredTexture(), nullptr);

    // The built-in white texture, as scripts see it.
    BuiltinTextures::Create();
    // The built-in textures exist only from the Create call above, so this getter must come after
    // it.
    TevloEngine::Texture2D* white = TevloEngine::Texture2D::get_whiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_FLOAT_EQ(white->GetPixel(0, 0).g, 1.0f);
    EXPECT_EQ(white->get_width(), 4);
}

// The runtime's own road: methods found by name and parameter count and
// called through their thunks, as engine code calls into scripts.
TEST_F(TextureBindingTest, MainTextureAndGetPixelThroughTheRuntimesInvocation)
{
    Shader* error = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    error->SetScriptText(GetBuiltinShaderText("Internal-ErrorShader.shader"));
    Shader::SetErrorShader(error);
    Shader* diffuse = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    ASSERT_TRUE(diffuse->SetScriptText(GetBuiltinShaderText("Diffuse.shader")));
    auto* material = static_cast<TevloEngine::Material*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Material")));
    material->ConstructWithShader(static_cast<TevloEngine::Shader*>(ObjectToScriptingObject(diffuse)));
    TevloEngine::Texture2D* texture = NewTexture(4, 4, TevloEngine::TextureFormat::RGBA32, false);
    // Writes a single pixel at x 2, y 1 of level 0. The invocation at the end of the test reads
    // the same position.
    texture->SetPixels(2, 1, 1, 1, Colors(1, {0.0f, 0.6f, 1.0f, 1.0f}), 0);

    ScriptingObjectPtr exception = nullptr;
    // The third argument is the parameter count: 1 for the setter, 0 for the getter and 2 for
    // GetPixel(x, y). A wrong count would leave the method null.
    ScriptingInvocation setMain(ScriptingClassFindMethod(GetTestClass("TevloEngine", "Material"), "set_mainTexture", 1, 0));
    ASSERT_NE(setMain.method, nullptr);
    setMain.object = material;
    // Arguments are added in the order in which the method declares them; the object it is called
    // on is set apart from them.
    setMain.Arguments().AddObject(texture);
    setMain.Invoke(&exception);
    ASSERT_EQ(exception, nullptr);

    ScriptingInvocation getMain(ScriptingClassFindMethod(GetTestClass("TevloEngine", "Material"), "get_mainTexture", 0, 0));
    ASSERT_NE(getMain.method, nullptr);
    getMain.object = material;
    ScriptingObjectPtr main = getMain.Invoke(&exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(main, static_cast<ScriptingObjectPtr>(texture));

    ScriptingInvocation getPixel(ScriptingClassFindMethod(GetTestClass("TevloEngine", "Texture2D"), "GetPixel", 2, 0));
    ASSERT_NE(getPixel.method, nullptr);
    // Uses the object returned by the getter, so the result of one invocation has to work as the
    // target of the next.
    getPixel.object = main;
    getPixel.Arguments().AddInt(2);
    getPixel.Arguments().AddInt(1);
    ScriptingObjectPtr boxed = getPixel.Invoke(&exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(boxed, nullptr);
    // A colour is a value type, so it comes back boxed and has to be unboxed before its fields can
    // be read.
    const auto* color = static_cast<const TevloEngine::Color*>(ScriptObjectUnbox(boxed));
    // 0.6 * 255 is 153, so the 8-bit channel holds it exactly and reads back as 153/255.
    EXPECT_FLOAT_EQ(color->g, 153.0f / 255.0f);
    EXPECT_FLOAT_EQ(color->b, 1.0f);
}

TEST_F(TextureBindingTest, ScriptsReadARenderTexturesSize)
{
    auto* native = static_cast<::RenderTexture*>(Object::Produce(::RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(native, nullptr);
    // Defaults first, then the size, then AwakeFromLoad, so that the object wakes with its final
    // width and height.
    native->Reset();
    native->SetWidth(128);
    native->SetHeight(32);
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // No script constructor runs here: the wrapper is made from the engine object.
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(native);
    ASSERT_NE(wrapper, nullptr);
    ScriptingObjectPtr exception = nullptr;
    for (const char* name : {"get_width", "get_height"})
    {
        ScriptingInvocation get(ScriptingClassFindMethod(GetTestClass("TevloEngine", "RenderTexture"), name, 0, 0));
        ASSERT_NE(get.method, nullptr) << name;
        get.object = wrapper;
        ScriptingObjectPtr boxed = get.Invoke(&exception);
        ASSERT_EQ(exception, nullptr);
        ASSERT_NE(boxed, nullptr);
        // Width and height differ on purpose of the check, so getters that were swapped would
        // fail. The number comes back boxed as a 32-bit integer.
        EXPECT_EQ(*static_cast<const int32_t*>(ScriptObjectUnbox(boxed)), std::string(name) == "get_width" ? 128 : 32) << name;
    }
    // The size calls of the base class reach the same numbers.
    auto* script = static_cast<TevloEngine::RenderTexture*>(wrapper);
    EXPECT_EQ(script->get_width(), 128);
    EXPECT_EQ(TevloEngine::Texture::Internal_GetHeight(script), 32);
}

TEST_F(TextureBindingTest, ScriptsPackTexturesIntoAnAtlas)
{
    // The device limit of 2048 lies above the 1024 passed to the packing call, so the argument is
    // the tighter bound. TearDown restores the old limit.
    gGraphicsCaps.textureSizeLimit = 2048;
    TevloEngine::Texture2D* atlas = NewTexture(4, 4);
    TevloEngine::Texture2D* a = NewTexture(64, 64, TevloEngine::TextureFormat::RGBA32, false);
    TevloEngine::Texture2D* b = NewTexture(64, 64, TevloEngine::TextureFormat::RGBA32, false);
    auto* list = static_cast<ScriptArrayOf<TevloEngine::Texture2D*>*>(
        ScriptingArrayNew(GetTestClass("TevloEngine", "Texture2D"), int(sizeof(ScriptingObjectPtr)), 3));
    list->Data()[0] = a;
    list->Data()[1] = b;
    // The first texture is listed twice, to check that a repeat shares its place in the atlas.
    list->Data()[2] = a;
    ScriptArrayOf<TevloEngine::Rect>* rects = atlas->PackTexturesDefault(list, 0, 1024);
    ASSERT_NE(rects, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(rects), 3);
    // Two distinct 64x64 tiles side by side with no padding need 128x64, which replaces the
    // atlas's own 4x4. Each tile covers 64/128 = 0.5 of the width.
    EXPECT_EQ(atlas->get_width(), 128);
    EXPECT_EQ(atlas->get_height(), 64);
    EXPECT_FLOAT_EQ(rects->Data()[0].m_Width, 0.5f);
    EXPECT_FLOAT_EQ(rects->Data()[1].m_Width, 0.5f);
    // There is one rectangle per list entry: entry 2 repeats entry 0 and so starts at the same x,
    // while the other texture must start elsewhere.
    EXPECT_FLOAT_EQ(rects->Data()[2].m_XMin, rects->Data()[0].m_XMin);
    EXPECT_NE(rects->Data()[0].m_XMin, rects->Data()[1].m_XMin);
}

TEST_F(TextureBindingTest, LightmapSettingsAndProbeGroupsReachScriptsAsTheirClasses)
{
    for (int classID : {::LightmapSettings::kClassID, ::LightProbeGroup::kClassID})
    {
        Object* native = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(native, nullptr) << classID;
        native->Reset();
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(native);
        ASSERT_NE(wrapper, nullptr) << classID;
        const char* name = classID == ::LightmapSettings::kClassID ? "LightmapSettings" : "LightProbeGroup";
        // The wrapper must have the exact script class, not a base class, and must lead back to
        // the same engine object.
        EXPECT_EQ(ScriptingObjectGetClass(wrapper), GetTestClass("TevloEngine", name));
        EXPECT_EQ(ScriptingObjectToObjectOrNull<Object>(wrapper), native);
        Object::DestroyImmediate(native);
    }
}
