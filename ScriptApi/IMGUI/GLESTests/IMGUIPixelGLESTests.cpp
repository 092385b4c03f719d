// The immediate-mode GUI drawn end to end: the data builder's GUI shaders,
// default skin and font are written and read back as the player reads them,
// script components draw in OnGUI through the script API, the GUI manager
// runs its passes on the ES 2.0 and ES 3.0 devices (and through the
// threaded client), and the screen is read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "ScriptApi/IMGUI/IMGUILayoutScriptClasses.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Player/UserAuthorizationDialog.h"
#include "Platform/Host/UserAuthorization.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/GUIDataBuilder.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
constexpr int kSize = 32;
int g_Clicks = 0;

using TevloEngine::Rect;

// Draws its texture over `rect` with the GUI colour's alpha replaced, at its
// GUI depth, as the game's screen fade does; `matrix` (when set) becomes the
// GUI matrix first.
// When set, the fade draws through this material as a script's own
// material drawn by Graphics.DrawTexture, instead of GUI.DrawTexture.
TevloEngine::Material* g_FadeMaterial = nullptr;

struct FadeScript : TevloEngine::MonoBehaviour
{
    TevloEngine::Texture* texture;
    float alpha;
    float red;
    int32_t depth;
    Rect rect;
    float scale;
    float offsetX;
    Rect clip;

    void OnGUI()
    {
        GUIState& state = GetGUIState();
        if (clip.m_Width > 0)
            state.m_ClipState.Push(state.GetCurrentEvent(), Rectf(clip.m_XMin, clip.m_YMin, clip.m_Width, clip.m_Height), Vector2f(0, 0),
                Vector2f(0, 0), false);
        if (scale != 0.0f)
        {
            Matrix4x4f m;
            m.SetIdentity();
            m.Get(0, 0) = scale;
            m.Get(1, 1) = scale;
            m.Get(0, 3) = offsetX;
            state.m_ClipState.SetMatrix(state.GetCurrentEvent(), m);
        }
        TevloEngine::Color c = TevloEngine::GUI::get_color();
        c.r = red;
        c.a = alpha;
        TevloEngine::GUI::set_color(c);
        TevloEngine::GUI::set_depth(depth);
        if (g_FadeMaterial != nullptr && TevloEngine::Event::get_current()->get_type() == TevloEngine::EventType::Repaint)
        {
            TevloEngine::InternalDrawTextureArguments arguments{};
            arguments.screenRect = rect;
            arguments.texture = texture;
            arguments.sourceRect = Rect{0, 0, 1, 1};
            arguments.color = TevloEngine::Color32{255, 255, 255, 255};
            arguments.mat = g_FadeMaterial;
            TevloEngine::Graphics::DrawTexture(&arguments);
        }
        else if (g_FadeMaterial == nullptr)
            TevloEngine::GUI::DrawTexture(rect, texture);
        if (clip.m_Width > 0)
            state.m_ClipState.Pop(state.GetCurrentEvent());
    }
};

// A button that counts its clicks.
struct ButtonScript : TevloEngine::MonoBehaviour
{
    void OnGUI()
    {
        if (TevloEngine::GUI::Button(Rect{4, 4, 16, 8}, ScriptStringNew("Go")))
            ++g_Clicks;
    }
};

// Automatic layout in OnGUI: a row of Width(32) holding a 20 x 10 rectangle
// between two flexible spaces, then a 10-pixel space and one more
// rectangle; the repaint records where the rectangles landed.
std::vector<Rect> g_LayoutRects;
struct LayoutScript : TevloEngine::MonoBehaviour
{
    void OnGUI()
    {
        using namespace TevloEngine;
        auto* options = static_cast<ScriptArrayOf<GUILayoutOption*>*>(ScriptArrayNew(ScriptClassSlot<GUILayoutOption>::klass, 1));
        options->Data()[0] = GUILayout::Width(32);
        GUILayout::BeginHorizontal(options);
        GUILayout::FlexibleSpace();
        const Rect a = GUILayoutUtility::GetRectSized(20, 10, TevloEngine::GUIStyle::get_none(), nullptr);
        GUILayout::FlexibleSpace();
        GUILayout::EndHorizontal();
        GUILayout::Space(10);
        const Rect b = GUILayoutUtility::GetRectSized(8, 4, TevloEngine::GUIStyle::get_none(), nullptr);
        if (Event::s_Current->get_type() == EventType::Repaint)
            g_LayoutRects = {a, b};
    }
};

// A window at (4, 4) whose function fills its client corner with the
// texture and, from inside that function, shows a second window.
struct WindowScript : TevloEngine::MonoBehaviour
{
    TevloEngine::Texture* texture;
    int32_t calls;

    void DoWindow(int32_t id)
    {
        ++calls;
        TevloEngine::GUI::DrawTexture(Rect{0, 0, 6, 5}, texture);
        if (id == 1)
            TevloEngine::GUI::Window(2, Rect{20, 20, 8, 8}, MakeFunction(), ScriptStringNew("inner"));
    }
    TevloEngine::WindowFunction* MakeFunction()
    {
        return static_cast<TevloEngine::WindowFunction*>(ScriptDelegateNew(ScriptClassSlot<TevloEngine::WindowFunction>::klass, this,
            ScriptMethodSlot<&WindowScript::DoWindow>::method));
    }
    void OnGUI() { TevloEngine::GUI::Window(1, Rect{4, 4, 12, 12}, MakeFunction(), ScriptStringNew("outer")); }
};

// Two overlapping windows, 1 red at `a` and 2 green at `b`, each filled
// with its colour. A window function records the mouse events it gets;
// a press takes the hot control for the window, a drag while it holds it
// moves the window by the drag's delta, a release lets it go. The script
// keeps the rectangles GUI.Window hands back, as a script does.
struct StackEvent
{
    int32_t window;
    int32_t type;
};
std::vector<StackEvent> g_StackEvents;
// The script's OnGUI calls that found the event already used.
int g_StackUsedCalls = 0;
struct StackScript : TevloEngine::MonoBehaviour
{
    TevloEngine::Texture* red;
    TevloEngine::Texture* green;
    Rect a;
    Rect b;

    void DoWindow(int32_t id)
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetCurrentEvent();
        const GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->current : nullptr;
        if (window == nullptr)
            return;
        TevloEngine::GUI::DrawTexture(Rect{0, 0, window->rect.width, window->rect.height}, id == 1 ? red : green);
        const int32_t hot = 100 + id;
        switch (event.type)
        {
        case kEventMouseDown:
            g_StackEvents.push_back({id, event.type});
            state.m_Globals->hotControl = hot;
            event.type = kEventUsed;
            break;
        case kEventMouseDrag:
            g_StackEvents.push_back({id, event.type});
            if (state.m_Globals->hotControl == hot)
            {
                const Rectf r = window->rect;
                MoveWindow(state, id, Rectf(r.x + event.delta.x, r.y + event.delta.y, r.width, r.height));
                event.type = kEventUsed;
            }
            break;
        case kEventMouseUp:
            g_StackEvents.push_back({id, event.type});
            if (state.m_Globals->hotControl == hot)
            {
                state.m_Globals->hotControl = 0;
                event.type = kEventUsed;
            }
            break;
        default: break;
        }
    }
    TevloEngine::WindowFunction* MakeFunction()
    {
        return static_cast<TevloEngine::WindowFunction*>(ScriptDelegateNew(ScriptClassSlot<TevloEngine::WindowFunction>::klass, this,
            ScriptMethodSlot<&StackScript::DoWindow>::method));
    }
    void OnGUI()
    {
        if (GetGUIState().GetCurrentEvent().type == kEventUsed)
            ++g_StackUsedCalls;
        a = TevloEngine::GUI::Window(1, a, MakeFunction(), ScriptStringNew("a"));
        b = TevloEngine::GUI::Window(2, b, MakeFunction(), ScriptStringNew("b"));
    }
};

void RegisterIMGUITests(ScriptImage* image)
{
    ScriptClassBuilder<WindowScript>(image, "IMGUITests", "Windows", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Field("texture", &WindowScript::texture)
        .Field("calls", &WindowScript::calls)
        .Method<&WindowScript::DoWindow>("DoWindow")
        .Method<&WindowScript::OnGUI>("OnGUI");
    ScriptClassBuilder<LayoutScript>(image, "IMGUITests", "Layout", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Method<&LayoutScript::OnGUI>("OnGUI");
    ScriptClass* monoBehaviour = ScriptClassSlot<TevloEngine::MonoBehaviour>::klass;
    ScriptClassBuilder<FadeScript>(image, "IMGUITests", "Fade", monoBehaviour)
        .Field("texture", &FadeScript::texture)
        .Field("alpha", &FadeScript::alpha)
        .Field("red", &FadeScript::red)
        .Field("depth", &FadeScript::depth)
        .Field("rect", &FadeScript::rect)
        .Field("scale", &FadeScript::scale)
        .Field("offsetX", &FadeScript::offsetX)
        .Field("clip", &FadeScript::clip)
        .Method<&FadeScript::OnGUI>("OnGUI");
    ScriptClassBuilder<ButtonScript>(image, "IMGUITests", "Button", monoBehaviour).Method<&ButtonScript::OnGUI>("OnGUI");
    ScriptClassBuilder<StackScript>(image, "IMGUITests", "Stack", monoBehaviour)
        .Field("red", &StackScript::red)
        .Field("green", &StackScript::green)
        .Field("a", &StackScript::a)
        .Field("b", &StackScript::b)
        .Method<&StackScript::DoWindow>("DoWindow")
        .Method<&StackScript::OnGUI>("OnGUI");
}

struct IMGUIEnvironment : testing::Environment
{
    void SetUp() override
    {
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallCameraModule();
        InstallTextModule();
        InstallIMGUIModule();
        InstallAnimationModule();
        const TestScriptAssembly assemblies[] = {{"IMGUITests.dll", &RegisterIMGUITests}};
        std::string error;
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 1, error), nullptr) << error;
        InitializeFontEngine();
        InitializeScreenManager();
    }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new IMGUIEnvironment);

class IMGUIPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        m_Data.SetUp("imgui-pixels", GetParam());
        GetScreenManagerPtr()->SetSize(float(kSize), float(kSize));
        {
            DataFolderBuilder builder;
            ASSERT_NE(AddBuiltinFontData(builder), nullptr);
            AddGUIShaderData(builder);
            ASSERT_NE(AddDefaultSkinData(builder), nullptr);
            ASSERT_TRUE(builder.WriteFolder(m_Data.folder + "/Library"));
        }
        GetBuiltinResourceManager().InitializeResources();
        g_Clicks = 0;
        GetInputEventQueue()->Clear();
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        m_Data.DestroyNewObjects({1, Material::kClassID, 0});
        m_Data.TearDown();
        m_Scope.reset();
    }

    Texture2D* MakeTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemBaseObject, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* t = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i, t += 4)
            t[0] = r, t[1] = g, t[2] = b, t[3] = a;
        texture->UpdateImageDataDontTouchMipmap();
        m_Objects.push_back(texture->GetInstanceID());
        return texture;
    }

    FadeScript& AddFade(const char* name, Texture2D* texture, float alpha, int depth, Rect rect = Rect{0, 0, float(kSize), float(kSize)})
    {
        GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        std::string error;
        auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID,
            ScriptClassFromName(ScriptImageFind("IMGUITests.dll"), "IMGUITests", "Fade"), &error));
        EXPECT_NE(behaviour, nullptr) << error;
        auto& fade = *static_cast<FadeScript*>(behaviour->GetInstance());
        fade.texture = static_cast<TevloEngine::Texture*>(ObjectToScriptingObject(texture));
        fade.alpha = alpha;
        fade.red = 1.0f;
        fade.depth = depth;
        fade.rect = rect;
        return fade;
    }

    ::MonoBehaviour* AddButton()
    {
        GameObject& go = CreateGameObjectWithComponentList("button", true, 0, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        std::string error;
        auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID,
            ScriptClassFromName(ScriptImageFind("IMGUITests.dll"), "IMGUITests", "Button"), &error));
        EXPECT_NE(behaviour, nullptr) << error;
        return behaviour;
    }

    void ClearTo(uint8_t r, uint8_t g, uint8_t b)
    {
        m_Device->BeginFrame();
        const float color[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1};
        m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
    }

    std::vector<uint8_t> ReadScreen()
    {
        m_Device->EndFrame();
        std::vector<uint8_t> pixels = ReadGLESTestScreen(*m_Device, kSize);
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        return pixels;
    }

    // The expected image: `fill` inside the GUI rectangle (y down from the
    // top), `background` elsewhere; read-backs are bottom row first.
    static std::vector<uint8_t> Expected(const uint8_t background[3], const uint8_t fill[3], int x0, int y0, int x1, int y1)
    {
        std::vector<uint8_t> image(size_t(kSize * kSize * 4));
        for (int row = 0; row < kSize; ++row)
            for (int x = 0; x < kSize; ++x)
            {
                const int guiY = kSize - 1 - row;
                const bool inside = x >= x0 && x < x1 && guiY >= y0 && guiY < y1;
                uint8_t* p = &image[size_t((row * kSize + x) * 4)];
                for (int c = 0; c < 3; ++c)
                    p[c] = inside ? fill[c] : background[c];
                p[3] = 255;
            }
        return image;
    }

    ::testing::AssertionResult Matches(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, const char* name)
    {
        return PixelsMatchWithinTwo(actual, expected, kSize,
            PixelTestOutputFolder() + "/imgui-" + name + "-ES" + std::to_string(GetParam()) + (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
    std::vector<int> m_Objects;
};

TEST_P(IMGUIPixels, BlackTextureAtHalfAlphaOverWhiteGivesHalfGrey)
{
    LogCapture log;
    Texture2D* black = MakeTexture(0, 0, 0, 255);
    AddFade("fade", black, 0.5f, 0);
    ClearTo(255, 255, 255);
    GetGUIManager().Repaint();
    const uint8_t white[3] = {255, 255, 255}, grey[3] = {127, 127, 127};
    EXPECT_TRUE(Matches(ReadScreen(), Expected(white, grey, 0, 0, kSize, kSize), "fade"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// A fade held at nothing changes no pixel and costs no draw; the least
// alpha above it draws.
TEST_P(IMGUIPixels, AFadeAtZeroAlphaDrawsNothing)
{
    LogCapture log;
    Texture2D* black = MakeTexture(0, 0, 0, 255);
    FadeScript& fade = AddFade("fade", black, 0.0f, 0);
    ClearTo(255, 255, 255);
    const int32_t before = m_Device->GetFrameStats().GetDrawStats().drawCalls;
    GetGUIManager().Repaint();
    const uint8_t white[3] = {255, 255, 255};
    EXPECT_TRUE(Matches(ReadScreen(), Expected(white, white, 0, 0, kSize, kSize), "fade-nothing"));
    // A threaded client counts its draws on its worker.
    if (!IsGLESTestDeviceWrapped())
    {
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().drawCalls, before);
    }
    fade.alpha = 1.0f / 255.0f;
    GetGUIManager().Repaint();
    if (!IsGLESTestDeviceWrapped())
    {
        EXPECT_GT(m_Device->GetFrameStats().GetDrawStats().drawCalls, before);
    }
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// A legacy clip on the fade's game object drives the script's alpha field;
// what the script draws follows the clip.
TEST_P(IMGUIPixels, ALegacyClipFadesTheScriptsTexture)
{
    LogCapture log;
    Texture2D* black = MakeTexture(0, 0, 0, 255);
    AddFade("fade", black, 1.0f, 0);
    GameObject* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(m_Objects.back()));
    ASSERT_NE(go, nullptr);
    std::string error;
    auto* animation = static_cast<Animation*>(AddComponentFromName(*go, "Animation", &error));
    ASSERT_NE(animation, nullptr) << error;
    AnimationClipDescription d;
    d.name = "fade in";
    ClipFloatCurve alpha;
    alpha.attribute = "alpha";
    alpha.classID = ::MonoBehaviour::kClassID;
    Keyframe from(0.0f, 0.0f), to(1.0f, 1.0f);
    from.inSlope = from.outSlope = to.inSlope = to.outSlope = 1.0f;
    alpha.curve.AddKey(from);
    alpha.curve.AddKey(to);
    d.floats = {alpha};
    DataFolderBuilder builder;
    AnimationClip* clip = AddLegacyAnimationClip(builder, "sharedassets0.assets", d);
    ASSERT_NE(clip, nullptr);
    animation->SetClips({clip});
    animation->SetClip(clip);
    AnimationState* state = animation->GetState("fade in");
    ASSERT_NE(state, nullptr);
    animation->Play(*state, Animation::kStopAll);
    const uint8_t white[3] = {255, 255, 255};
    for (float time : {0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(time);
        state->SetTime(time);
        animation->SampleInternal();
        ClearTo(255, 255, 255);
        GetGUIManager().Repaint();
        const uint8_t grey = uint8_t(255.0f * (1.0f - time) + 0.5f);
        const uint8_t fill[3] = {grey, grey, grey};
        EXPECT_TRUE(Matches(ReadScreen(), Expected(white, fill, 0, 0, kSize, kSize), "animated-fade"));
    }
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

TEST_P(IMGUIPixels, RectanglesCountFromTheTopLeftAndColourTints)
{
    Texture2D* white = MakeTexture(255, 255, 255, 255);
    FadeScript& fade = AddFade("fade", white, 1.0f, 0, Rect{4, 2, 8, 6});
    fade.red = 0.0f;
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    const uint8_t black[3] = {0, 0, 0}, cyan[3] = {0, 255, 255};
    EXPECT_TRUE(Matches(ReadScreen(), Expected(black, cyan, 4, 2, 12, 8), "rect"));
}

TEST_P(IMGUIPixels, TheGUIMatrixScalesAndMovesWhatIsDrawn)
{
    Texture2D* white = MakeTexture(255, 255, 255, 255);
    FadeScript& fade = AddFade("fade", white, 1.0f, 0, Rect{2, 3, 4, 5});
    fade.scale = 2.0f;
    fade.offsetX = 6.0f;
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    const uint8_t black[3] = {0, 0, 0}, white3[3] = {255, 255, 255};
    // x: 2 * 2 + 6 = 10 .. 10 + 8; y: 6 .. 16.
    EXPECT_TRUE(Matches(ReadScreen(), Expected(black, white3, 10, 6, 18, 16), "matrix"));
}

TEST_P(IMGUIPixels, TheClipTextureCutsDrawingToTheInnermostClip)
{
    Texture2D* white = MakeTexture(255, 255, 255, 255);
    // In the clip's coordinates: 4 pixels left of and above its corner, so
    // the texture would cover the whole clip and more.
    FadeScript& fade = AddFade("fade", white, 1.0f, 0, Rect{-4, -4, 24, 24});
    fade.clip = Rect{10, 6, 8, 12};
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    const uint8_t black[3] = {0, 0, 0}, white3[3] = {255, 255, 255};
    EXPECT_TRUE(Matches(ReadScreen(), Expected(black, white3, 10, 6, 18, 18), "clip"));
}

// A script's own material whose shader samples the GUI clip texture is cut
// by the clip as the built-in clip material is.
TEST_P(IMGUIPixels, AScriptMaterialSamplingTheClipTextureIsCutByTheClip)
{
    LogCapture log;
    Texture2D* white = MakeTexture(255, 255, 255, 255);
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-GUITextureClip.shader"));
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    m_Objects.push_back(material->GetInstanceID());
    g_FadeMaterial = static_cast<TevloEngine::Material*>(ObjectToScriptingObject(material));
    const uint32_t pin = ScriptGCHandleNew(g_FadeMaterial, false);
    FadeScript& fade = AddFade("fade", white, 1.0f, 0, Rect{-4, -4, 24, 24});
    fade.clip = Rect{10, 6, 8, 12};
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    g_FadeMaterial = nullptr;
    ScriptGCHandleFree(pin);
    const uint8_t black[3] = {0, 0, 0}, white3[3] = {255, 255, 255};
    EXPECT_TRUE(Matches(ReadScreen(), Expected(black, white3, 10, 6, 18, 18), "script-material-clip"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

TEST_P(IMGUIPixels, DrawTextureOutsideRepaintDrawsNothing)
{
    Texture2D* black = MakeTexture(0, 0, 0, 255);
    AddFade("fade", black, 1.0f, 0);
    ClearTo(255, 255, 255);
    // A layout and a mouse event (with its own layout pass) go through every
    // OnGUI; neither is a repaint.
    InputEvent down;
    down.type = kEventMouseDown;
    down.mousePosition = Vector2f(3, 3);
    GetInputEventQueue()->Add(down);
    GetGUIManager().ProcessQueuedEvents();
    const uint8_t white[3] = {255, 255, 255};
    EXPECT_TRUE(Matches(ReadScreen(), Expected(white, white, 0, 0, 0, 0), "no-repaint"));
    GetInputEventQueue()->Clear();
}

TEST_P(IMGUIPixels, TheLowerDepthIsPaintedOnTop)
{
    Texture2D* red = MakeTexture(255, 0, 0, 255);
    Texture2D* green = MakeTexture(0, 255, 0, 255);
    // Enabled first but deeper: painted first, under the other.
    AddFade("front", green, 1.0f, -1, Rect{0, 0, 16, 32});
    AddFade("back", red, 1.0f, 3);
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4));
    const uint8_t redRGB[3] = {255, 0, 0}, greenRGB[3] = {0, 255, 0};
    expected = Expected(redRGB, greenRGB, 0, 0, 16, 32);
    EXPECT_TRUE(Matches(ReadScreen(), expected, "depth"));
}

TEST_P(IMGUIPixels, AClickedButtonCallsItsBranchOnce)
{
    AddButton();
    InputEvent down;
    down.type = kEventMouseDown;
    down.mousePosition = Vector2f(8, 8);
    down.clickCount = 1;
    InputEvent up = down;
    up.type = kEventMouseUp;
    GetInputEventQueue()->Add(down);
    GetInputEventQueue()->Add(up);
    GetGUIManager().ProcessQueuedEvents();
    EXPECT_EQ(g_Clicks, 1);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    // Both events were used and left the queue.
    EXPECT_EQ(GetInputEventQueue()->GetCount(), 0);
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    ReadScreen();
    EXPECT_EQ(g_Clicks, 1);
}

// With the built-in font the cursor steps along the text from the padded
// content corner, and a text editor whose text is wider than its field
// scrolls so that the cursor stays inside.
TEST_P(IMGUIPixels, TheCursorStepsAlongTheTextAndAWideTextScrollsItsEditor)
{
    namespace TE = TevloEngine;
    TE::GUIStyle* style = TE::GUIUtility::GetDefaultSkin()->get_textField();
    ASSERT_NE(style, nullptr);
    auto* content = static_cast<TE::GUIContent*>(ScriptObjectNew(ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "GUIContent")));
    content->ConstructWithText(ScriptStringNew("abcdef"));
    const Rect field{10, 20, 200, 30};
    const TE::Vector2 start = style->GetCursorPixelPosition(field, content, 0);
    const TE::Vector2 middle = style->GetCursorPixelPosition(field, content, 3);
    const TE::Vector2 end = style->GetCursorPixelPosition(field, content, 6);
    // An index past the text is its end.
    const TE::Vector2 past = style->GetCursorPixelPosition(field, content, 60);
    EXPECT_FLOAT_EQ(start.x, 10.0f + float(style->get_padding()->get_left()));
    EXPECT_GT(middle.x, start.x);
    EXPECT_GT(end.x, middle.x);
    EXPECT_EQ(past.x, end.x);
    EXPECT_EQ(middle.y, start.y);
    // An empty text's cursor stands where the first character would, and
    // its height for a width is one line.
    content->set_text(ScriptStringNew(""));
    const TE::Vector2 empty = style->GetCursorPixelPosition(field, content, 0);
    EXPECT_FLOAT_EQ(empty.x, start.x);
    EXPECT_FLOAT_EQ(empty.y, start.y);
    EXPECT_FLOAT_EQ(style->CalcHeight(content, 200), style->get_lineHeight() + float(style->get_padding()->get_vertical()));

    auto* editor = static_cast<TE::TextEditor*>(ScriptObjectNew(ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "TextEditor")));
    editor->Construct();
    editor->style = style;
    editor->position = Rect{0, 0, 30, 30};
    editor->content->set_text(ScriptStringNew("a line far wider than its field"));
    const int32_t length = ScriptStringLength(editor->content->get_text());
    editor->pos = editor->selectPos = length;
    editor->UpdateScrollOffset();
    const float inner = 30.0f - float(style->get_padding()->get_horizontal());
    EXPECT_GT(editor->graphicalCursorPos.x, 30.0f);
    EXPECT_FLOAT_EQ(editor->scrollOffset.x, editor->graphicalCursorPos.x - inner);
    // Back at the start the view returns to the padded left edge.
    editor->pos = editor->selectPos = 0;
    editor->UpdateScrollOffset();
    EXPECT_FLOAT_EQ(editor->scrollOffset.x, editor->graphicalCursorPos.x - float(style->get_padding()->get_left()));
    EXPECT_EQ(editor->scrollOffset.y, 0.0f);
    // An emptied field keeps its caret at the padded content origin (the
    // editor measures in its own rectangle, from (0, 0)), as a field
    // holding text does at index 0.
    editor->content->set_text(ScriptStringNew(""));
    editor->position = Rect{40, 50, 100, 30};
    editor->UpdateScrollOffset();
    EXPECT_FLOAT_EQ(editor->graphicalCursorPos.x, float(style->get_padding()->get_left()));
    EXPECT_FLOAT_EQ(editor->graphicalCursorPos.y, start.y - field.m_YMin);
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
}

// An image-only style measures its text's width when it has no image, and
// the image's width when it has one.
TEST_P(IMGUIPixels, AnImageOnlyStyleWithoutAnImageMeasuresItsText)
{
    namespace TE = TevloEngine;
    TE::GUIStyle* style = TE::GUIUtility::GetDefaultSkin()->get_label();
    ASSERT_NE(style, nullptr);
    // A skin's stored image position, as a data file sets it.
    ::GUIStyle& native = *static_cast<::GUIStyle*>(GetScriptingPointerFieldChecked(style));
    const int saved = native.m_ImagePosition;
    auto* content = static_cast<TE::GUIContent*>(ScriptObjectNew(ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "GUIContent")));
    content->ConstructWithText(ScriptStringNew("abcdef"));
    float textMin = 0, textMax = 0;
    native.m_ImagePosition = kTextOnly;
    style->CalcMinMaxWidth(content, &textMin, &textMax);
    const float padding = float(style->get_padding()->get_horizontal());
    EXPECT_GT(textMax, padding);
    float min = 0, max = 0;
    native.m_ImagePosition = kImageOnly;
    style->CalcMinMaxWidth(content, &min, &max);
    EXPECT_EQ(min, textMin);
    EXPECT_EQ(max, textMax);
    Texture2D* image = MakeTexture(255, 255, 255, 255);
    content->m_Image = static_cast<TE::Texture*>(ObjectToScriptingObject(image));
    style->CalcMinMaxWidth(content, &min, &max);
    EXPECT_EQ(min, float(image->GetDataWidth()) + padding);
    EXPECT_EQ(max, min);
    native.m_ImagePosition = saved;
}

TEST_P(IMGUIPixels, LayoutPlacesRequestsBetweenTheLayoutPassAndTheEvent)
{
    GameObject& go = CreateGameObjectWithComponentList("layout", true, 0, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    std::string error;
    ASSERT_NE(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID,
                  ScriptClassFromName(ScriptImageFind("IMGUITests.dll"), "IMGUITests", "Layout"), &error),
        nullptr)
        << error;
    g_LayoutRects.clear();
    LogCapture log;
    GetGUIManager().Repaint();
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    ASSERT_EQ(g_LayoutRects.size(), 2u);
    // The flexible spaces share the 12 spare pixels equally.
    EXPECT_EQ(g_LayoutRects[0].m_XMin, 6.0f);
    EXPECT_EQ(g_LayoutRects[0].m_YMin, 0.0f);
    EXPECT_EQ(g_LayoutRects[0].m_Width, 20.0f);
    EXPECT_EQ(g_LayoutRects[0].m_Height, 10.0f);
    // Below the row and the 10-pixel space.
    EXPECT_EQ(g_LayoutRects[1].m_YMin, 20.0f);
    EXPECT_EQ(g_LayoutRects[1].m_Height, 4.0f);
}

TEST_P(IMGUIPixels, WindowsDrawTheirFunctionsInTheirOwnClipAndMayOpenWindows)
{
    GameObject& go = CreateGameObjectWithComponentList("windows", true, 0, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    std::string error;
    auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID,
        ScriptClassFromName(ScriptImageFind("IMGUITests.dll"), "IMGUITests", "Windows"), &error));
    ASSERT_NE(behaviour, nullptr) << error;
    auto& script = *static_cast<WindowScript*>(behaviour->GetInstance());
    script.texture = static_cast<TevloEngine::Texture*>(ObjectToScriptingObject(MakeTexture(0, 0, 255, 255)));
    LogCapture log;
    // The first frame registers the outer window, whose function (run in
    // the layout pass) shows the inner one; the second frame paints both.
    for (int frame = 0; frame < 2; ++frame)
    {
        ClearTo(0, 0, 0);
        GetGUIManager().Repaint();
        if (frame == 0)
            ReadScreen();
    }
    std::vector<uint8_t> actual = ReadScreen();
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    GUIState& state = GetGUIState();
    // Between events the manager keeps the windows.
    GUIManager::KeyboardState& keyboard = GetGUIManager().GetKeyboardState();
    state.m_Windows = keyboard.windows;
    EXPECT_EQ(GetWindowRect(state, 1), Rectf(4, 4, 12, 12));
    EXPECT_EQ(GetWindowRect(state, 2), Rectf(20, 20, 8, 8));
    EXPECT_EQ(GetWindowRect(state, 3), Rectf(0, 0, 0, 0));
    state.m_Windows = nullptr;
    EXPECT_GT(script.calls, 2);
    // The window's frame style (the skin's window image) lies under the
    // blue fill at the window's corner; check the fill only.
    const auto at = [&](int x, int guiY) { return &actual[size_t(((kSize - 1 - guiY) * kSize + x) * 4)]; };
    EXPECT_EQ(at(5, 5)[2], 255);
    EXPECT_EQ(at(5, 5)[0], 0);
    EXPECT_EQ(at(21, 21)[2], 255);
    EXPECT_NE(at(12, 12)[2], 255) << "outside the fill of window 1";
}

// Clicks raise windows and give them focus, and a window holding the hot
// control gets the drags wherever the mouse is: the scripted events of
// each step, queued as the shell queues them and run through the GUI
// manager, go to the window named, leave the focus and the front window
// named, and the repaint shows the front window's colour where the two
// overlap. Window 1 spans (2, 2)-(16, 16) until dragged, window 2
// (10, 10)-(24, 24).
TEST_P(IMGUIPixels, ClicksRaiseAndFocusWindowsAndTheHotWindowGetsTheDrags)
{
    GameObject& go = CreateGameObjectWithComponentList("stack", true, 0, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    std::string error;
    auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID,
        ScriptClassFromName(ScriptImageFind("IMGUITests.dll"), "IMGUITests", "Stack"), &error));
    ASSERT_NE(behaviour, nullptr) << error;
    auto& script = *static_cast<StackScript*>(behaviour->GetInstance());
    script.red = static_cast<TevloEngine::Texture*>(ObjectToScriptingObject(MakeTexture(255, 0, 0, 255)));
    script.green = static_cast<TevloEngine::Texture*>(ObjectToScriptingObject(MakeTexture(0, 255, 0, 255)));
    script.a = Rect{2, 2, 14, 14};
    script.b = Rect{10, 10, 14, 14};
    GUIManager::KeyboardState& keyboard = GetGUIManager().GetKeyboardState();
    // The first frame shows both windows.
    ClearTo(0, 0, 0);
    GetGUIManager().Repaint();
    ReadScreen();
    ASSERT_NE(keyboard.windows, nullptr);
    struct Step
    {
        const char* what;
        int32_t type;
        Vector2f position;
        Vector2f delta;
        int32_t receiver;  // 0: no window
        int32_t focused;   // -1: none
        int32_t front;
        Rect a;
    };
    const Rect a0{2, 2, 14, 14}, a1{5, 4, 14, 14};
    const Step steps[] = {
        {"press on window 2 alone", kEventMouseDown, {20, 20}, {}, 2, 2, 2, a0},
        {"release", kEventMouseUp, {20, 20}, {}, 2, 2, 2, a0},
        {"press where they overlap", kEventMouseDown, {12, 12}, {}, 2, 2, 2, a0},
        {"release", kEventMouseUp, {12, 12}, {}, 2, 2, 2, a0},
        {"press on window 1 alone", kEventMouseDown, {4, 4}, {}, 1, 1, 1, a0},
        {"release", kEventMouseUp, {4, 4}, {}, 1, 1, 1, a0},
        {"press where they overlap", kEventMouseDown, {12, 12}, {}, 1, 1, 1, a0},
        {"release", kEventMouseUp, {12, 12}, {}, 1, 1, 1, a0},
        {"press outside both", kEventMouseDown, {30, 2}, {}, 0, -1, 1, a0},
        {"drag with no hot control", kEventMouseDrag, {20, 20}, {1, 1}, 2, -1, 1, a0},
        {"press on window 1 to drag it", kEventMouseDown, {3, 3}, {}, 1, 1, 1, a0},
        {"drag beyond every window", kEventMouseDrag, {30, 30}, {3, 2}, 1, 1, 1, a1},
        {"release beyond every window", kEventMouseUp, {30, 30}, {}, 1, 1, 1, a1},
        {"drag over window 2 after the release", kEventMouseDrag, {22, 22}, {1, 1}, 2, 1, 1, a1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        g_StackEvents.clear();
        g_StackUsedCalls = 0;
        InputEvent event;
        event.type = step.type;
        event.mousePosition = step.position;
        event.delta = step.delta;
        event.clickCount = 1;
        GetInputEventQueue()->Add(event);
        GetGUIManager().ProcessQueuedEvents();
        // The frame's end drops what the GUI did not use.
        GetInputEventQueue()->Clear();
        // The script whose turn the windows took still hears the event,
        // used by the window: once for a press a window took, never when
        // no window took it.
        if (step.type == kEventMouseDown)
        {
            EXPECT_EQ(g_StackUsedCalls, step.receiver != 0 ? 1 : 0);
        }
        if (step.receiver == 0)
        {
            EXPECT_TRUE(g_StackEvents.empty());
        }
        else
        {
            ASSERT_EQ(g_StackEvents.size(), 1u);
            EXPECT_EQ(g_StackEvents[0].window, step.receiver);
            EXPECT_EQ(g_StackEvents[0].type, step.type);
        }
        ASSERT_NE(keyboard.windows, nullptr);
        EXPECT_EQ(keyboard.windows->focusedID, step.focused);
        ASSERT_EQ(keyboard.windows->windows.size(), 2u);
        // The array is front to back once sorted; a repaint sorts it.
        ClearTo(0, 0, 0);
        GetGUIManager().Repaint();
        const std::vector<uint8_t> actual = ReadScreen();
        EXPECT_EQ(keyboard.windows->windows[0]->id, step.front);
        EXPECT_EQ(script.a.m_XMin, step.a.m_XMin);
        EXPECT_EQ(script.a.m_YMin, step.a.m_YMin);
        const auto at = [&](int x, int guiY) { return &actual[size_t(((kSize - 1 - guiY) * kSize + x) * 4)]; };
        const uint8_t* overlap = at(14, 14);
        EXPECT_EQ(overlap[0], step.front == 1 ? 255 : 0);
        EXPECT_EQ(overlap[1], step.front == 2 ? 255 : 0);
        EXPECT_EQ(at(int(step.a.m_XMin) + 1, int(step.a.m_YMin) + 1)[0], 255) << "window 1 where it lies";
        EXPECT_EQ(at(22, 22)[1], 255) << "window 2 where it lies alone";
    }
    GetGUIGlobalState().hotControl = 0;
}

INSTANTIATE_TEST_SUITE_P(Devices, IMGUIPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param); });

// ---- The authorization dialog

// The hidden dialog object of a waiting request, or null: the object that
// holds the dialog's script component.
::GameObject* FindAuthorizationDialogObject()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(::GameObject::kClassID, &ids, false);
    for (int id : ids)
        if (auto* go = dynamic_cast<::GameObject*>(Object::FindObjectByInstanceID(id)))
            for (int i = 0; i < go->GetComponentCount(); ++i)
                if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&go->GetComponentAtIndex(i)))
                    if (const char* name = ScriptingClassGetName(behaviour->GetClass()); name != nullptr && std::string(name) == "UserAuthorizationDialog")
                        return go;
    return nullptr;
}

::MonoBehaviour* FindAuthorizationDialog()
{
    ::GameObject* go = FindAuthorizationDialogObject();
    if (go == nullptr)
        return nullptr;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&go->GetComponentAtIndex(i)))
            return behaviour;
    return nullptr;
}

int g_Answers = 0;
void CountAnswer(void*) { ++g_Answers; }

// One scripted press at `position`: whether a control took the hot control.
// The release goes far off, so that nothing is clicked.
bool PressTakesHotControl(const Vector2f& position)
{
    InputEvent down;
    down.type = kEventMouseDown;
    down.mousePosition = position;
    down.clickCount = 1;
    GetInputEventQueue()->Add(down);
    GetGUIManager().ProcessQueuedEvents();
    GetInputEventQueue()->Clear();
    const bool hot = GetGUIGlobalState().hotControl != 0;
    InputEvent up = down;
    up.type = kEventMouseUp;
    up.mousePosition = Vector2f(-1000, -1000);
    GetInputEventQueue()->Add(up);
    GetGUIManager().ProcessQueuedEvents();
    GetInputEventQueue()->Clear();
    return hot;
}

void Click(const Vector2f& position)
{
    InputEvent down;
    down.type = kEventMouseDown;
    down.mousePosition = position;
    down.clickCount = 1;
    InputEvent up = down;
    up.type = kEventMouseUp;
    GetInputEventQueue()->Add(down);
    GetInputEventQueue()->Add(up);
    GetGUIManager().ProcessQueuedEvents();
    GetInputEventQueue()->Clear();
}

class AuthorizationDialog : public IMGUIPixels
{
protected:
    void SetUp() override
    {
        IMGUIPixels::SetUp();
        GetUserAuthorizationManager().Reset(0);
        g_Answers = 0;
    }
    void TearDown() override
    {
        GetUserAuthorizationManager().Reset();
        // The next event drops the dialog of an answered request.
        GetGUIManager().Repaint();
        GetScreenManagerPtr()->SetSize(float(kSize), float(kSize));
        GetGUIGlobalState().hotControl = 0;
        IMGUIPixels::TearDown();
    }

    // Shows the dialog of a request for `devices` on a `width` x `height`
    // screen and starts it, as the first update after it appeared does.
    TevloEngine::UserAuthorizationDialog* Show(uint32_t devices, int width, int height)
    {
        GetScreenManagerPtr()->SetSize(float(width), float(height));
        GetUserAuthorizationManager().Request(devices, &CountAnswer, nullptr);
        EXPECT_EQ(FindAuthorizationDialogObject(), nullptr) << "made on first need";
        ClearTo(0, 0, 0);
        GetGUIManager().Repaint();
        ReadScreen();
        ::MonoBehaviour* behaviour = FindAuthorizationDialog();
        if (behaviour == nullptr)
            return nullptr;
        // An unnamed object hidden from the hierarchy, with its components.
        ::GameObject& go = behaviour->GetGameObject();
        EXPECT_STREQ(go.GetName(), "");
        EXPECT_EQ(go.GetHideFlags(), 1);
        for (int i = 0; i < go.GetComponentCount(); ++i)
            EXPECT_EQ(go.GetComponentAtIndex(i).GetHideFlags(), 1) << i;
        behaviour->CallStart();
        return static_cast<TevloEngine::UserAuthorizationDialog*>(behaviour->GetInstance());
    }

    // The dialog's buttons along the row where a press first takes the hot
    // control, going down the window 20 pixels in from its left (inside the
    // first button of a row, past the window's padding and the button's
    // margin): their left and right ends, to 2 pixels.
    std::vector<std::pair<float, float>> FindButtons(const Rect& window, float& row)
    {
        std::vector<std::pair<float, float>> buttons;
        row = -1;
        for (float y = window.m_YMin + 1; y < window.m_YMin + window.m_Height && row < 0; y += 2)
            if (PressTakesHotControl(Vector2f(window.m_XMin + 20, y)))
                row = y + 2;
        if (row < 0)
            return buttons;
        bool inside = false;
        for (float x = window.m_XMin; x < window.m_XMin + window.m_Width; x += 2)
        {
            const bool hot = PressTakesHotControl(Vector2f(x, row));
            if (hot && !inside)
                buttons.push_back({x, x});
            if (hot)
                buttons.back().second = x;
            inside = hot;
        }
        return buttons;
    }
};

// On a 1024 x 768 screen a waiting web-camera request shows its dialog, a
// hidden object with a Transform, at (320, 307) in 385 x 155; the window
// keeps that place; its row of buttons holds "Deny" at the left, then
// "Always Allow for this Site" and "Allow" at the right with 5 pixels
// between them. Deny refuses, either allow allows; once answered the
// dialog goes with the next event.
TEST_P(AuthorizationDialog, ShowsTheRequestAndItsButtonsAnswerIt)
{
    struct Case
    {
        const char* name;
        int button;
        bool allowed;
    };
    for (const Case& c : {Case{"Deny", 0, false}, Case{"Always Allow for this Site", 1, true}, Case{"Allow", 2, true}})
    {
        SCOPED_TRACE(c.name);
        GetUserAuthorizationManager().Reset(0);
        g_Answers = 0;
        LogCapture log;
        TevloEngine::UserAuthorizationDialog* dialog = Show(kUserAuthorizationWebCam, 1024, 768);
        ASSERT_NE(dialog, nullptr);
        ::GameObject* go = FindAuthorizationDialogObject();
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetHideFlags() & 1, 1) << "hidden";
        EXPECT_NE(go->QueryComponent(Transform::kClassID), nullptr);
        EXPECT_EQ(dialog->windowRect.m_XMin, 320.0f);
        EXPECT_EQ(dialog->windowRect.m_YMin, 307.0f);
        EXPECT_EQ(dialog->windowRect.m_Width, 385.0f);
        EXPECT_EQ(dialog->windowRect.m_Height, 155.0f);
        const Rect window = dialog->windowRect;
        float row = 0;
        const std::vector<std::pair<float, float>> buttons = FindButtons(window, row);
        ASSERT_EQ(buttons.size(), 3u) << "a row of three buttons";
        EXPECT_EQ(g_Answers, 0) << "pressing and letting go off a button answers nothing";
        EXPECT_LT(buttons[0].second + 20, buttons[1].first) << "a flexible space after Deny";
        EXPECT_GT(buttons[2].second, window.m_XMin + window.m_Width - 30) << "Allow at the right";
        EXPECT_EQ(dialog->windowRect.m_XMin, 320.0f) << "the window stays where it is";
        const std::pair<float, float>& b = buttons[size_t(c.button)];
        Click(Vector2f((b.first + b.second) / 2, row));
        EXPECT_EQ(g_Answers, 1);
        EXPECT_EQ(GetUserAuthorizationManager().GetPendingRequestMask(), 0u);
        EXPECT_EQ(GetUserAuthorizationManager().IsAuthorized(kUserAuthorizationWebCam), c.allowed);
        EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
        GetGUIManager().Repaint();
        EXPECT_EQ(FindAuthorizationDialogObject(), nullptr);
    }
}

// A screen narrower than the dialog answers the request with a refusal
// when the dialog starts, logging why; the dialog is still laid out (at
// x 0 for 384 wide), and goes with the next event. A request the dialog
// has no text for shows no buttons; while it waits, the dialog is the only
// script that hears the GUI events.
TEST_P(AuthorizationDialog, ASmallScreenRefusesAndAnUnknownRequestShowsNoButtons)
{
    {
        LogCapture log;
        TevloEngine::UserAuthorizationDialog* dialog = Show(kUserAuthorizationMicrophone, 384, 768);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(log.Contains("Screen is to small to display authorization dialog. Authorization denied."));
        EXPECT_EQ(g_Answers, 1);
        EXPECT_FALSE(GetUserAuthorizationManager().IsAuthorized(kUserAuthorizationMicrophone));
        EXPECT_EQ(dialog->windowRect.m_XMin, 0.0f);
        EXPECT_EQ(dialog->windowRect.m_YMin, 307.0f);
        GetGUIManager().Repaint();
        EXPECT_EQ(FindAuthorizationDialogObject(), nullptr);
    }
    GetUserAuthorizationManager().Reset(0);
    g_Answers = 0;
    TevloEngine::UserAuthorizationDialog* dialog = Show(4, 1024, 768);
    ASSERT_NE(dialog, nullptr);
    float row = 0;
    EXPECT_TRUE(FindButtons(dialog->windowRect, row).empty());
    EXPECT_EQ(g_Answers, 0);
    EXPECT_EQ(GetUserAuthorizationManager().GetPendingRequestMask(), 4u);
    // While the dialog is up no other script hears the GUI events.
    AddButton();
    g_Clicks = 0;
    Click(Vector2f(8, 8));
    EXPECT_EQ(g_Clicks, 0);
    GetUserAuthorizationManager().ReplyToRequest(0);
    GetGUIManager().Repaint();
    EXPECT_EQ(FindAuthorizationDialogObject(), nullptr);
    Click(Vector2f(8, 8));
    EXPECT_EQ(g_Clicks, 1);
}

// Live skins: each is an engine object behind its script object.
int CountSkins()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(::MonoBehaviour::kClassID, &ids, false);
    int skins = 0;
    for (int id : ids)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(Object::FindObjectByInstanceID(id)))
            skins += behaviour->GetClass() == ScriptClassSlot<TevloEngine::GUISkin>::klass ? 1 : 0;
    return skins;
}

// A waiting dialog draws every event with one skin of its own, and that skin
// goes with the dialog once the request is answered.
TEST_P(AuthorizationDialog, EveryEventDrawsWithOneDialogSkinThatGoesWithTheDialog)
{
    TevloEngine::UserAuthorizationDialog* dialog = Show(kUserAuthorizationWebCam, 1024, 768);
    ASSERT_NE(dialog, nullptr);
    GetGUIManager().Repaint();
    // The default skin is among them, made by the first pass.
    const int shown = CountSkins();
    for (int i = 0; i < 5; ++i)
    {
        GetGUIManager().Repaint();
        PressTakesHotControl(Vector2f(10, 10));
    }
    EXPECT_EQ(CountSkins(), shown);
    GetUserAuthorizationManager().ReplyToRequest(0);
    GetGUIManager().Repaint();
    EXPECT_EQ(FindAuthorizationDialogObject(), nullptr);
    EXPECT_EQ(CountSkins(), shown - 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, AuthorizationDialog, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param); });

// ---- Layout groups measured and placed directly

using namespace TevloEngine;

template<class T>
T* NewScript()
{
    return static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
}

TevloEngine::GUIStyle* StyleWithMargin(int margin, int padding = 0)
{
    auto* style = NewScript<TevloEngine::GUIStyle>();
    style->Construct();
    style->set_stretchWidth(false);
    for (TevloEngine::RectOffset* o : {style->get_margin()})
        o->set_left(margin), o->set_right(margin), o->set_top(margin), o->set_bottom(margin);
    TevloEngine::RectOffset* p = style->get_padding();
    p->set_left(padding), p->set_right(padding), p->set_top(padding), p->set_bottom(padding);
    return style;
}

GUILayoutEntry* Fixed(float w, float h, TevloEngine::GUIStyle* style)
{
    auto* e = NewScript<GUILayoutEntry>();
    e->InitWithOptions(w, w, h, h, style, nullptr);
    return e;
}

TEST(IMGUILayoutGroups, AStylelessRowPlacesItsEntriesBetweenTheirMargins)
{
    auto* row = NewScript<GUILayoutGroup>();
    row->Construct();
    row->isVertical = false;
    TevloEngine::GUIStyle* margins = StyleWithMargin(4);
    GUILayoutEntry* a = Fixed(40, 10, margins);
    GUILayoutEntry* b = Fixed(60, 10, margins);
    row->Add(a);
    row->Add(b);
    row->CalcWidth();
    EXPECT_EQ(row->childMinWidth, 104.0f);
    EXPECT_EQ(row->childMaxWidth, 104.0f);
    EXPECT_EQ(row->m_Margin->get_left(), 4);
    EXPECT_EQ(row->m_Margin->get_right(), 4);
    row->SetHorizontal(10, 200);
    EXPECT_EQ(a->rect.m_XMin, 10.0f);
    EXPECT_EQ(a->rect.m_Width, 40.0f);
    EXPECT_EQ(b->rect.m_XMin, 54.0f);
    EXPECT_EQ(b->rect.m_Width, 60.0f);
}

TEST(IMGUILayoutGroups, StretchWeightsShareTheLeftoverRoom)
{
    auto* row = NewScript<GUILayoutGroup>();
    row->Construct();
    row->isVertical = false;
    auto* flexible = NewScript<GUILayoutEntry>();
    flexible->InitWithOptions(0, 0, 0, 0, TevloEngine::GUIStyle::get_none(), nullptr);
    flexible->stretchWidth = 10000;
    auto* label = NewScript<GUILayoutEntry>();
    label->InitWithOptions(0, 0, 10, 10, TevloEngine::GUIStyle::get_none(), nullptr);
    label->stretchWidth = 1;
    row->Add(flexible);
    row->Add(label);
    row->CalcWidth();
    row->SetHorizontal(0, 10001);
    EXPECT_EQ(flexible->rect.m_Width, 10000.0f);
    EXPECT_EQ(label->rect.m_Width, 1.0f);
}

TEST(IMGUILayoutGroups, EmptyGroupsMeasureTheirPaddingAndColumnsClampFixedChildren)
{
    auto* empty = NewScript<GUILayoutGroup>();
    empty->Construct();
    empty->ApplyStyleSettings(StyleWithMargin(0, 5));
    auto* options = static_cast<ScriptArrayOf<GUILayoutOption*>*>(ScriptArrayNew(ScriptClassSlot<GUILayoutOption>::klass, 1));
    options->Data()[0] = GUILayout::Width(120);
    empty->ApplyOptions(options);
    EXPECT_TRUE(empty->userSpecifiedHeight);
    EXPECT_FALSE(empty->userSpecifiedWidth);
    empty->CalcWidth();
    empty->CalcHeight();
    EXPECT_EQ(empty->minWidth, 10.0f);
    EXPECT_EQ(empty->minHeight, 10.0f);

    auto* column = NewScript<GUILayoutGroup>();
    column->Construct();
    auto* fixed = NewScript<GUILayoutEntry>();
    fixed->InitWithOptions(10, 30, 5, 5, TevloEngine::GUIStyle::get_none(), nullptr);
    fixed->stretchWidth = 0;
    auto* stretching = NewScript<GUILayoutEntry>();
    stretching->InitWithOptions(10, 30, 5, 5, TevloEngine::GUIStyle::get_none(), nullptr);
    stretching->stretchWidth = 1;
    column->Add(fixed);
    column->Add(stretching);
    column->CalcWidth();
    column->SetHorizontal(0, 100);
    EXPECT_EQ(fixed->rect.m_Width, 30.0f);
    EXPECT_EQ(stretching->rect.m_Width, 100.0f);
    column->CalcHeight();
    column->SetVertical(0, 10);
    EXPECT_EQ(fixed->rect.m_YMin, 0.0f);
    EXPECT_EQ(stretching->rect.m_YMin, 5.0f);
}
} // namespace

// A scroll group measures its contents in full but asks for at most 32
// pixels where it scrolls; placed in a smaller view it gives the contents
// their full size and notes the scroll bar, whose room comes off the view.
TEST(IMGUILayoutGroups, ScrollGroupsKeepTheirContentsFullSizeInASmallerView)
{
    TevloEngine::GUIStyle* bar = StyleWithMargin(4);
    auto make = [&](float userMin = 0, float userMax = 0) {
        auto* scroll = NewScript<GUIScrollGroup>();
        scroll->Construct();
        scroll->horizontalScrollbar = bar;
        scroll->verticalScrollbar = bar;
        scroll->minWidth = userMin;
        scroll->maxWidth = userMax;
        GUILayoutEntry* child = Fixed(300, 200, StyleWithMargin(0));
        scroll->Add(child);
        return std::make_pair(scroll, child);
    };
    {
        auto [scroll, child] = make();
        EXPECT_TRUE(scroll->allowHorizontalScroll);
        EXPECT_FALSE(scroll->needsVerticalScrollbar);
        scroll->CalcWidth();
        EXPECT_EQ(scroll->calcMinWidth, 300.0f);
        EXPECT_EQ(scroll->minWidth, 32.0f);
        scroll->SetHorizontal(0, 100);
        EXPECT_TRUE(scroll->needsHorizontalScrollbar);
        EXPECT_EQ(scroll->clientWidth, 300.0f);
        EXPECT_EQ(scroll->rect.m_Width, 100.0f);
        EXPECT_EQ(child->rect.m_Width, 300.0f);
        scroll->CalcHeight();
        EXPECT_EQ(scroll->calcMinHeight, 200.0f);
        EXPECT_EQ(scroll->minHeight, 32.0f);
        scroll->SetVertical(0, 50);
        EXPECT_EQ(scroll->clientHeight, 200.0f);
        EXPECT_EQ(scroll->rect.m_Height, 50.0f);
        EXPECT_EQ(child->rect.m_Height, 200.0f);
    }
    {
        // Only too low: the width is measured again without the vertical bar's room.
        auto [scroll, child] = make();
        scroll->CalcWidth();
        scroll->SetHorizontal(0, 400);
        EXPECT_FALSE(scroll->needsHorizontalScrollbar);
        EXPECT_EQ(scroll->clientWidth, 400.0f);
        scroll->CalcHeight();
        scroll->SetVertical(0, 100);
        EXPECT_EQ(scroll->clientWidth, 396.0f);
        EXPECT_EQ(scroll->rect.m_Width, 400.0f);
        EXPECT_EQ(scroll->clientHeight, 200.0f);
        EXPECT_EQ(scroll->rect.m_Height, 100.0f);
        // A view big enough is the client area as it is.
        scroll->SetVertical(0, 500);
        EXPECT_EQ(scroll->clientHeight, 500.0f);
    }
    {
        // Sizes the user gave win over the measured ones and stop the stretch.
        auto [scroll, child] = make(50, 80);
        scroll->stretchWidth = 1;
        scroll->CalcWidth();
        EXPECT_EQ(scroll->minWidth, 50.0f);
        EXPECT_EQ(scroll->maxWidth, 80.0f);
        EXPECT_EQ(scroll->stretchWidth, 0);
        EXPECT_EQ(scroll->calcMinWidth, 300.0f);
    }
    {
        // Without horizontal scrolling it asks for its contents' width.
        auto [scroll, child] = make();
        scroll->allowHorizontalScroll = false;
        scroll->CalcWidth();
        EXPECT_EQ(scroll->minWidth, 300.0f);
    }
}
