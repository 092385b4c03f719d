// Scripts find the main camera and the camera list, read and change a
// camera's settings and turn screen points into rays and world points, all
// through the internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/ScreenManager.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

namespace
{
// The camera class takes its engine slots before the test process starts
// the engine, as the player's start-up does.
const bool g_CamerasInstalled = (InstallCameraModule(), true);
// The tag number given to SetTag to make a game object count as the main camera.
constexpr int kMainCameraTag = 5;

// Gives each test a running script environment, a render manager with a known window and helpers
// that create cameras through the engine but hand back their script objects. Tests can then act on
// one side and check the other.
class CameraBindingTest : public ScriptComponentFixture
{
protected:
    // The base set-up has to come first, since the steps after it use the engine. A failed ASSERT
    // here also keeps the test body from running, so no test works without a render manager.
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_CamerasInstalled);
        ASSERT_NE(GetRenderManagerPtr(), nullptr);
        // The pixel figures in the tests rest on this size: the centre is (240, 160) and the
        // aspect is 480 / 320 = 1.5.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }
    // Returns the script object, not the engine camera. The check is an EXPECT because gtest's
    // ASSERT macros can only be used in functions that return void.
    TevloEngine::Camera* MakeCamera(const char* name, Vector3f position = Vector3f(0, 0, -10))
    {
        GameObject& go = Make(name);
        go.QueryTransform()->SetPosition(position);
        std::string error;
        // The cast gives null when no component was added or it has another type, and the error
        // text is then printed with the failure.
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        return static_cast<TevloEngine::Camera*>(ObjectToScriptingObject(camera));
    }
    // Makes a script array whose element class is the camera's and whose elements are object
    // pointers, as GetAllCameras takes.
    static ScriptArrayOf<TevloEngine::Camera*>* CameraArray(int length)
    {
        return static_cast<ScriptArrayOf<TevloEngine::Camera*>*>(
            ScriptingArrayNew(ClassIDToScriptingClass(Camera::kClassID), int(sizeof(ScriptingObjectPtr)), length));
    }
};
} // namespace

TEST_F(CameraBindingTest, EveryCameraCallResolves)
{
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TevloEngine::GetCameraInternalCallSlots(count);
    // The exact count makes this test fail when a camera call is added or removed, so the number
    // must be updated along with the list.
    ASSERT_EQ(count, 23u);
    for (size_t i = 0; i < count; ++i)
    {
        // Adds the call's name to any failure inside the loop, which would otherwise not show
        // which slot failed.
        SCOPED_TRACE(slots[i]->name);
        // Checks both routes to a function: the lookup by name and the resolution of the slot
        // itself.
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

// Only an active game object tagged "MainCamera" gives the main camera.
TEST_F(CameraBindingTest, MainCameraIsTheTaggedOneOrNull)
{
    TevloEngine::Camera* camera = MakeCamera("view");
    // The camera exists and is active but has no tag yet, so existence alone is not enough.
    EXPECT_EQ(TevloEngine::Camera::get_main(), nullptr);
    ScriptingObjectToObject<Camera>(camera).GetGameObject().SetTag(kMainCameraTag);
    EXPECT_EQ(TevloEngine::Camera::get_main(), camera);
    // The tag stays in place, so the null that follows comes from the inactive game object alone.
    ScriptingObjectToObject<Camera>(camera).GetGameObject().SetActive(false);
    EXPECT_EQ(TevloEngine::Camera::get_main(), nullptr);
}

// From (0,0,-10) with a field of view of 60 on 480x320, the screen's centre
// gives a ray straight ahead from the near plane: it meets a unit box at the
// origin 9.2 further on. Orthographic rays all run parallel.
TEST_F(CameraBindingTest, ScreenPointToRayLooksThroughThePixel)
{
    TevloEngine::Camera* camera = MakeCamera("view");
    // The z of 123 is arbitrary: the origin is still expected on the near plane, so a screen
    // point's z must not move the ray.
    const TevloEngine::Ray ray = camera->ScreenPointToRay(TevloEngine::Vector3{240, 160, 123});
    EXPECT_NEAR(ray.m_Origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ray.m_Origin.y, 0.0f, 1e-4f);
    // With the near plane at 0.3 the ray starts at z = -10 + 0.3 = -9.7. The box's front face is
    // at -0.5, and -0.5 + 9.7 = 9.2.
    EXPECT_NEAR(-0.5f - ray.m_Origin.z, 9.2f, 1e-4f);
    EXPECT_NEAR(ray.m_Direction.z, 1.0f, 1e-5f);
    // Pixel (0, 0) is the lower left corner, so the ray leans towards negative x and y.
    const TevloEngine::Ray corner = camera->ScreenPointToRay(TevloEngine::Vector3{0, 0, 0});
    EXPECT_LT(corner.m_Direction.x, 0.0f);
    EXPECT_LT(corner.m_Direction.y, 0.0f);

    ScriptingObjectToObject<Camera>(camera).SetOrthographic(true);
    camera->set_orthographicSize(2.0f);
    const TevloEngine::Ray a = camera->ScreenPointToRay(TevloEngine::Vector3{0, 0, 0});
    const TevloEngine::Ray b = camera->ScreenPointToRay(TevloEngine::Vector3{480, 320, 0});
    EXPECT_NEAR(a.m_Direction.x, b.m_Direction.x, 1e-6f);
    EXPECT_NEAR(a.m_Direction.z, 1.0f, 1e-6f);
    // The orthographic size is half the height of the view, so the bottom and top edges lie 2 * 2
    // = 4 units apart.
    EXPECT_NEAR(b.m_Origin.y - a.m_Origin.y, 4.0f, 1e-4f);
    // z is the distance from the camera: the centre 10 ahead is the origin.
    const TevloEngine::Vector3 world = camera->ScreenToWorldPoint(TevloEngine::Vector3{240, 160, 10});
    EXPECT_NEAR(world.x, 0.0f, 1e-4f);
    EXPECT_NEAR(world.z, 0.0f, 1e-4f);
    // Viewport points are fractions of the screen: 120 / 480 and 80 / 320 are both 0.25.
    const TevloEngine::Vector3 viewport = camera->ScreenToViewportPoint(TevloEngine::Vector3{120, 80, 0});
    EXPECT_NEAR(viewport.x, 0.25f, 1e-6f);
    EXPECT_NEAR(viewport.y, 0.25f, 1e-6f);
}

// Values are set on one side and read on the other, so each check covers the crossing and not just
// a stored copy.
TEST_F(CameraBindingTest, SettingsReadAndWrittenFromAScript)
{
    TevloEngine::Camera* camera = MakeCamera("view");
    Camera& native = ScriptingObjectToObject<Camera>(camera);
    native.SetDepth(-1.0f);
    native.SetCullingMask(0x5u);
    native.SetClearFlags(Camera::kSolidColor);
    EXPECT_EQ(camera->get_depth(), -1.0f);
    EXPECT_EQ(camera->get_cullingMask(), 5);
    // The event mask was not set, and its default has every bit on, which reads as -1 in a signed
    // integer.
    EXPECT_EQ(camera->get_eventMask(), -1);
    EXPECT_EQ(camera->get_clearFlags(), TevloEngine::CameraClearFlags::SolidColor);
    EXPECT_FLOAT_EQ(camera->get_nearClipPlane(), 0.3f);
    EXPECT_FLOAT_EQ(camera->get_farClipPlane(), 1000.0f);
    EXPECT_FLOAT_EQ(camera->get_aspect(), 1.5f);
    EXPECT_EQ(camera->get_targetTexture(), nullptr);

    // These fractions are exact in binary floating point, which is why the checks can use
    // EXPECT_EQ.
    camera->set_backgroundColor(TevloEngine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(native.GetBackgroundColor().g, 0.5f);
    EXPECT_EQ(camera->get_backgroundColor().b, 0.75f);

    // The right half of the window: x starts at 0.5 * 480 = 240, the width is 240 and the height
    // stays the full 320.
    native.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    const TevloEngine::Rect pixels = camera->get_pixelRect();
    EXPECT_EQ(pixels.m_XMin, 240.0f);
    EXPECT_EQ(pixels.m_Width, 240.0f);
    EXPECT_EQ(pixels.m_Height, 320.0f);

    // The script matrix is a copy, so changing m00 has no effect on the camera until the matrix is
    // set again.
    TevloEngine::Matrix4x4 projection = camera->get_projectionMatrix();
    projection.m00 = 3.0f;
    camera->set_projectionMatrix(projection);
    EXPECT_EQ(native.GetProjectionMatrix().Get(0, 0), 3.0f);
    // Compares row 2, column 3 on both sides. The camera stands off the origin, so this entry
    // holds an offset and a transposed copy would not match.
    EXPECT_EQ(camera->get_worldToCameraMatrix().m23, native.GetWorldToCameraMatrix().Get(2, 3));
}

// The list fills surplus entries with null; a null or short array is refused.
TEST_F(CameraBindingTest, GetAllCamerasFillsTheArrayOrRefusesIt)
{
    TevloEngine::Camera* back = MakeCamera("back");
    TevloEngine::Camera* front = MakeCamera("front");
    // Back gets the lower depth and is expected first in the list.
    ScriptingObjectToObject<Camera>(back).SetDepth(-1.0f);
    ASSERT_EQ(TevloEngine::Camera::get_allCamerasCount(), 2);
    // One slot more than there are cameras: the call returns 2, the number of cameras, rather than
    // the array's length.
    ScriptArrayOf<TevloEngine::Camera*>* three = CameraArray(3);
    EXPECT_EQ(TevloEngine::Camera::GetAllCameras(three), 2);
    EXPECT_EQ(three->Data()[0], back);
    EXPECT_EQ(three->Data()[1], front);
    EXPECT_EQ(three->Data()[2], nullptr);
    EXPECT_EQ(RaisedBy([] { TevloEngine::Camera::GetAllCameras(nullptr); }), "System.NullReferenceException: (null)");
    // An array of one cannot hold two cameras. The message is compared whole, so any change in its
    // wording fails the test.
    EXPECT_EQ(RaisedBy([&] { TevloEngine::Camera::GetAllCameras(CameraArray(1)); }),
        "System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of cameras. Use "
        "Camera.allCamerasCount to get the needed size.");
}

// Null or destroyed cameras raise the null-reference exception.
TEST_F(CameraBindingTest, CallsOnADestroyedCameraRaise)
{
    TevloEngine::Camera* camera = MakeCamera("view");
    // The engine camera is destroyed while the script object lives on, which is the state of a
    // script that still holds a reference.
    DestroyObjectChecked(&ScriptingObjectToObject<Camera>(camera), true);
    // A result of 0 from rfind with position 0 means that the text starts with the exception's
    // name, so the message after it is left open.
    EXPECT_EQ(RaisedBy([&] { camera->get_depth(); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(CameraBindingTest, ScreenSizeIsTheScreenManagers)
{
    // The manager may be absent in a test process, and the script properties are then expected to
    // give 0.
    const ScreenManager* screen = GetScreenManagerPtr();
    EXPECT_EQ(TevloEngine::Screen::get_width(), screen != nullptr ? screen->GetWidth() : 0);
    EXPECT_EQ(TevloEngine::Screen::get_height(), screen != nullptr ? screen->GetHeight() : 0);
}

namespace
{
// Builds on the camera fixture to reuse its set-up, and adds a helper that makes lights in the
// same way as MakeCamera.
class LightBindingTest : public CameraBindingTest
{
protected:
    TevloEngine::Light* MakeLight(const char* name)
    {
        GameObject& go = Make(name);
        std::string error;
        auto* light = dynamic_cast<Light*>(AddComponentFromName(go, "Light", &error));
        EXPECT_NE(light, nullptr) << error;
        return static_cast<TevloEngine::Light*>(ObjectToScriptingObject(light));
    }
};
} // namespace

TEST_F(LightBindingTest, EveryLightCallResolves)
{
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TevloEngine::GetLightInternalCallSlots(count);
    // As with the cameras, the exact count has to change together with the list of light calls.
    ASSERT_EQ(count, 3u);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

// A script's colour and intensity reach the light and its derived colour;
// the intensity keeps to 0..8.
TEST_F(LightBindingTest, ColorAndIntensityFromAScript)
{
    TevloEngine::Light* light = MakeLight("lamp");
    Light& native = ScriptingObjectToObject<Light>(light);
    // A new light is expected to be opaque white before any script has touched it.
    const TevloEngine::Color white = light->get_color();
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
    light->set_color(TevloEngine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(native.GetColor().g, 0.5f);
    EXPECT_EQ(light->get_color().b, 0.75f);
    light->set_intensity(2.0f);
    EXPECT_EQ(native.GetIntensity(), 2.0f);
    // The derived colour is scaled by the intensity: red 0.25 * 2 = 0.5.
    EXPECT_FLOAT_EQ(native.GetConvertedFinalColor().r, 0.5f);
    // Tries a value beyond each end of the range: 12 is held at 8 and -1 at 0, both read back from
    // the engine light.
    light->set_intensity(12.0f);
    EXPECT_EQ(native.GetIntensity(), 8.0f);
    light->set_intensity(-1.0f);
    EXPECT_EQ(native.GetIntensity(), 0.0f);
}
