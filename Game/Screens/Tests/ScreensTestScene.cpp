/*
 * Builds and tears down the scene that screen tests run in, on top of BattleTestScene. SetUp
 * clears the preferences, starts the log capture, then makes a tagged camera whose view fits the
 * window, which lets TapAt turn a world point into a screen point. Loads reads the scene requests
 * back out of that same log, so it works only between SetUp and TearDown.
 */
#include "Game/Screens/Tests/ScreensTestScene.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/Leaderboard.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/SendMouseEvents.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
constexpr float kScreenWidth = 1136.0f, kScreenHeight = 640.0f;
}

void ScreensTestScene::Reset()
{
    GetPreferenceStore().DeleteAll();
}

void ScreensTestScene::SetUp()
{
    BattleTestScene::SetUp();
    Reset();
    m_Log = new LogCapture();
    camera = Make("Main Camera");
    AddEngine(camera, "Camera");
    SetTag(camera, "MainCamera");
    camera->get_transform()->set_position(TE::Vector3{0.0f, 0.0f, -10.0f});
    ::Camera& native = *ScriptingObjectToObject<::GameObject>(camera).QueryComponentOfType<::Camera>();
    native.SetOrthographic(true);
    // Half the view's height in units: 640 pixels / 200 pixels a unit / 2 = 1.6. Sprites from
    // MakeSprite therefore cover one screen pixel per texture pixel at scale 1.
    native.SetOrthographicSize(1.6f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));
    fade = Add<Fading>(Make("fadeHolder"));
}

void ScreensTestScene::TearDown()
{
    GetItemsHooks().loadedSceneName = nullptr;
    BattleTestScene::TearDown();
    // Deleted after the base teardown, so the capture still exists while that runs.
    delete m_Log;
    m_Log = nullptr;
    Reset();
}

TE::Sprite* ScreensTestScene::MakeSprite(int w, int h)
{
    auto* texture = static_cast<TE::Texture2D*>(ScriptObjectNew(ScriptClassSlot<TE::Texture2D>::klass));
    texture->Construct(w, h);
    // A handle is kept for the texture and another for the sprite, so that neither is collected
    // while only native test code points at it.
    m_Handles.push_back(ScriptGCHandleNew(texture, true));
    TE::Sprite* sprite = TE::Sprite::Create(texture, TE::Rect{0, 0, float(w), float(h)}, TE::Vector2{0.5f, 0.5f}, 200.0f);
    m_Handles.push_back(ScriptGCHandleNew(sprite, true));
    return sprite;
}

void ScreensTestScene::TapAt(TE::Vector3 world)
{
    ::Camera& native = *ScriptingObjectToObject<::GameObject>(camera).QueryComponentOfType<::Camera>();
    // World (1, 0.5) gives screen (768, 420): the centre (568, 320) plus 200 pixels a unit.
    const Vector3f point = native.WorldToScreenPoint(Vector3f(world.x, world.y, 0.0f));
    TapScreenAt(Vector2f(point.x, point.y));
}

void ScreensTestScene::Tap(TE::GameObject* target) { TapAt(target->get_transform()->get_position()); }

std::vector<std::string> ScreensTestScene::Loads() const
{
    // A scene the test process does not hold is reported by name.
    std::vector<std::string> loads;
    const std::string marker = "Level '";
    // Only messages that begin with the marker count. "Level 'map'" followed by other text yields
    // "map": 7 characters skipped, then 3 taken up to the closing quote.
    for (const std::string& message : m_Log->Messages())
        if (message.rfind(marker, 0) == 0)
            loads.push_back(message.substr(marker.size(), message.find('\'', marker.size()) - marker.size()));
    return loads;
}
