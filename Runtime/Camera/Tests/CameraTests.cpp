// The camera's rectangles, rays and conversions, the render manager's order
// and the render utilities' rounding, on cameras made as scripts make them.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <utility>
#include <string>
#include <vector>
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PointerRays.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
void EnsureCameraEngine()
{
    EnsureCameraTestEngine();
}

// Gives each test a 480 x 320 window, which the expected pixel values and the aspect of 1.5 below
// rest on, and destroys the objects the test made through Make and MakeTexture.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCameraEngine();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }
    void TearDown() override
    {
        // Newest first, so cameras go before the objects made ahead of them. The lookup by
        // instance ID skips an object that is already gone.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
    }
    // Adds a camera to a new game object. The default position is 10 units behind the origin
    // looking along +z, so the origin is at view distance 10. The reference holds until TearDown
    // destroys the object.
    Camera& Make(const char* name, float depth = 0.0f, Vector3f position = Vector3f(0, 0, -10))
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        std::string error;
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetDepth(depth);
        return *camera;
    }
    // Names of the enabled cameras in the manager's drawing order.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (Camera* c : GetRenderManager().GetAllCameras())
            names.push_back(c->GetGameObject().GetName());
        return names;
    }
    // Resolves IDs to names and drops those that no longer belong to a living camera.
    static std::vector<std::string> Names(const CameraIDList& ids)
    {
        std::vector<std::string> names;
        for (int id : ids)
            if (auto* camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(id)))
                names.push_back(camera->GetGameObject().GetName());
        return names;
    }
    // A render texture of the given size (no device here: it has no
    // surfaces).
    RenderTexture& MakeTexture(int width, int height)
    {
        auto* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        return *texture;
    }
    // Instance IDs rather than pointers, in the order of creation, so that TearDown can tell
    // whether an object still exists.
    std::vector<int> m_Objects;
};

// Lower depths come first, and cameras of equal depth keep the order in which they were enabled: b
// at -1 goes ahead of a and c, which share 0.
TEST_F(CameraTest, RenderOrderIsDepthThenEnableOrder)
{
    Make("a", 0);
    Make("b", -1);
    Make("c", 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a", "c"}));
    // A later camera with a lower depth still renders first.
    Make("d", -5);
    EXPECT_EQ(Order(), (std::vector<std::string>{"d", "b", "a", "c"}));
    // A NaN depth compares with nothing and goes last, not out of bounds.
    Make("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Order().back(), "nan");
}

// What the scene drawer sees during a pass: the cameras rendered, and one
// change made from inside the first camera's render.
std::vector<std::string> g_Rendered;
// RecordDraw swaps each of these two pointers for null as it uses it, so a change happens once,
// during the first camera drawn, and nothing is left over for a second pass.
Camera* g_ToDisable = nullptr;
Camera* g_ToEnable = nullptr;
// Records the name before it makes the changes, so the camera being drawn is listed whatever they
// do to the others.
void RecordDraw(Camera& camera, CullResults&)
{
    g_Rendered.push_back(camera.GetGameObject().GetName());
    if (g_ToDisable != nullptr)
        std::exchange(g_ToDisable, nullptr)->SetEnabled(false);
    if (g_ToEnable != nullptr)
        std::exchange(g_ToEnable, nullptr)->SetEnabled(true);
}

// The pass starts with a and b in the list, since c was disabled beforehand. While a draws, b is
// switched off and c on.
TEST_F(CameraTest, ChangesDuringAPassWaitForItsEnd)
{
    Make("a", 0);
    Camera& b = Make("b", 1);
    Camera& c = Make("c", -1);
    c.SetEnabled(false);
    SetCameraSceneDrawer(&RecordDraw);
    g_Rendered.clear();
    g_ToDisable = &b;
    g_ToEnable = &c;
    GetRenderManager().RenderCameras();
    // b disabled mid-pass is skipped (it is no longer enabled), c enabled
    // mid-pass waits for the next frame.
    EXPECT_EQ(g_Rendered, (std::vector<std::string>{"a"}));
    // With the pass over, the list has caught up: b is gone, and c at depth -1 stands before a at
    // 0.
    EXPECT_EQ(Order(), (std::vector<std::string>{"c", "a"}));
    g_Rendered.clear();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(g_Rendered, (std::vector<std::string>{"c", "a"}));
    // The drawer is global and outlives the test, so it has to be cleared or later tests would
    // draw through it.
    SetCameraSceneDrawer(nullptr);
}

// Asks a camera to render from inside its own drawing. Render has to refuse before it reaches the
// drawer again, or the two would call each other without end.
void RenderAgain(Camera& camera, CullResults&) { camera.Render(Camera::kRenderFlagSetRenderTarget); }

TEST_F(CameraTest, RenderingACameraThatIsRenderingWarns)
{
    Make("a", 0);
    SetCameraSceneDrawer(&RenderAgain);
    // Capturing starts before the pass, since the warning is logged while it runs.
    LogCapture log;
    GetRenderManager().RenderCameras();
    SetCameraSceneDrawer(nullptr);
    EXPECT_TRUE(log.Contains("Attempting to render from a camera that is currently rendering.")) << log.AllText();
}

// Disabling a camera takes it out of the manager. If it was the current one, the first remaining
// camera takes over, and null does once none is left.
TEST_F(CameraTest, RemovingTheCurrentCameraMakesTheFirstCurrent)
{
    Camera& a = Make("a", 0);
    Camera& b = Make("b", 1);
    GetRenderManager().SetCurrentCamera(&b);
    b.SetEnabled(false);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
}

TEST_F(CameraTest, PixelRectIsClampedToTheWindow)
{
    struct Case
    {
        Rectf viewport;
        Rectf expected;
    };
    // Both edges are cut to the window, not just the size. An x of -0.5 with width 1 spans -240 to
    // 240 and leaves 0 to 240; 0.75 with width 1 spans 360 to 840 and leaves 120 pixels. A start
    // beyond the window keeps its x of 960 but has no width, and a NaN empties the whole
    // rectangle.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), Rectf(0, 0, 480, 320)},
        {Rectf(0.5f, 0, 0.5f, 1), Rectf(240, 0, 240, 320)},
        {Rectf(-0.5f, 0, 1, 1), Rectf(0, 0, 240, 320)},
        {Rectf(0.75f, 0.5f, 1, 1), Rectf(360, 160, 120, 160)},
        {Rectf(2, 0, 1, 1), Rectf(960, 0, 0, 320)},
        {Rectf(0, 0, 0, 1), Rectf(0, 0, 0, 320)},
        {Rectf(std::nanf(""), 0, 1, 1), Rectf(0, 0, 0, 0)},
    };
    Camera& camera = Make("cam");
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf r = camera.GetCameraRect(true);
        EXPECT_EQ(r, c.expected) << c.viewport.x << "," << c.viewport.y << " → " << r.x << "," << r.y << "," << r.width << ","
                                 << r.height;
        // Zero width or height never makes the aspect 0 or NaN.
        EXPECT_TRUE(std::isfinite(camera.GetAspect()) && camera.GetAspect() > 0.0f);
    }
    // Without a height there is no ratio to take, so the aspect falls back to 1 and the camera
    // does not count as renderable.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 0));
    EXPECT_EQ(camera.GetAspect(), 1.0f);
    EXPECT_FALSE(camera.IsValidToRender());
    // A viewport that starts at the right edge has no pixels left, while one starting at 0.5 below
    // still has 240 columns and is valid.
    camera.SetNormalizedViewportRect(Rectf(1, 0, 1, 1));
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 1, 1));
    EXPECT_TRUE(camera.IsValidToRender());
}

// A ray against the unit box at the origin: the distance along the ray to
// its first hit, or -1.
float HitUnitBox(const Ray& ray)
{
    // Starts with a practically unbounded stretch of the ray and narrows it by the box's two
    // planes on each axis. Whatever is left after three axes lies inside the box.
    float tmin = -1e30f, tmax = 1e30f;
    const float o[3] = {ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z};
    const float d[3] = {ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z};
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to these planes would divide by nearly zero. It misses if it starts
        // outside them; otherwise this axis sets no limit.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < -0.5f || o[i] > 0.5f)
                return -1;
            continue;
        }
        // For a ray from z = -9.7 along +z this gives 9.2 and 10.2, so the first hit is at 9.2. A
        // negative direction yields the two in reverse, hence the swap.
        float t0 = (-0.5f - o[i]) / d[i], t1 = (0.5f - o[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
    }
    // A negative tmin means the ray starts inside the box or the box lies behind it; both count as
    // no hit.
    return tmax >= tmin && tmin >= 0 ? tmin : -1;
}

TEST_F(CameraTest, ScreenPointToRayHitsTheBoxAtTheCentre)
{
    Camera& camera = Make("cam");
    // Pixel (240, 160) is the middle of the 480 x 320 window.
    const Ray ray = camera.ScreenPointToRay(Vector3f(240, 160, 0));
    // The ray starts on the near plane and goes straight ahead.
    EXPECT_NEAR(ray.m_Origin.z, -10.0f + 0.3f, 1e-3f);
    EXPECT_NEAR(ray.m_Direction.z, 1.0f, 1e-5f);
    EXPECT_NEAR(HitUnitBox(ray), 9.2f, 1e-3f);
    // Off-centre pixels start on the near plane too, and miss a far corner.
    const Ray corner = camera.ScreenPointToRay(Vector3f(0, 0, 0));
    // The dot product measures distance along the view direction, which is 0.3 for the whole near
    // plane even though the corner's origin lies off to the side.
    EXPECT_NEAR(Dot(corner.m_Origin - Vector3f(0, 0, -10), Vector3f(0, 0, 1)), 0.3f, 1e-3f);
    EXPECT_LT(HitUnitBox(corner), 0.0f);
    // Back and forth between world and screen.
    const Vector3f screen = camera.WorldToScreenPoint(Vector3f(0.5f, 0.25f, 0));
    // The z of a screen point is the distance in front of the camera, 10 for a point at z = 0, and
    // the way back needs it to find the same world point.
    const Vector3f world = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(world.x, 0.5f, 1e-3f);
    EXPECT_NEAR(world.y, 0.25f, 1e-3f);
    EXPECT_NEAR(world.z, 0.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    const Vector3f viewport = camera.WorldToViewportPoint(Vector3f(0, 0, 0));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    EXPECT_NEAR(viewport.y, 0.5f, 1e-5f);
}

// An orthographic camera moves the ray's origin with the pixel and leaves the direction alone, so
// both rays run along +z from the same depth.
TEST_F(CameraTest, OrthographicRaysAreParallel)
{
    Camera& camera = Make("cam");
    camera.SetOrthographic(true);
    const Ray a = camera.ScreenPointToRay(Vector3f(0, 0, 0));
    const Ray b = camera.ScreenPointToRay(Vector3f(470, 300, 0));
    EXPECT_NEAR(a.m_Direction.z, 1.0f, 1e-6f);
    EXPECT_NEAR(b.m_Direction.z, 1.0f, 1e-6f);
    EXPECT_NEAR(a.m_Origin.z, b.m_Origin.z, 1e-4f);
    // Half height 5 over 320 pixels: the bottom-left pixel is 5 below the centre.
    EXPECT_NEAR(a.m_Origin.y, -5.0f, 1e-3f);
    // The half width is the half height times the aspect: 5 x 480 / 320 = 7.5.
    EXPECT_NEAR(a.m_Origin.x, -5.0f * 480.0f / 320.0f, 1e-3f);
}

// A rectangle without pixels gives nothing to divide by. Conversions then answer fixed values: the
// zero point, a ray from the camera's position straight ahead, and a viewport point that keeps
// only its z.
TEST_F(CameraTest, ConversionsOnAnEmptyRectFail)
{
    Camera& camera = Make("cam");
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    // Starts as true so that the false below shows the call wrote it.
    bool ok = true;
    EXPECT_EQ(camera.ScreenToWorldPoint(Vector3f(1, 1, 5), &ok), Vector3f(0, 0, 0));
    EXPECT_FALSE(ok);
    const Ray ray = camera.ScreenPointToRay(Vector3f(1, 1, 0));
    EXPECT_EQ(ray.m_Direction, Vector3f(0, 0, 1));
    EXPECT_EQ(ray.m_Origin, Vector3f(0, 0, -10));
    EXPECT_EQ(camera.ScreenToViewportPoint(Vector3f(3, 3, 2)), Vector3f(0, 0, 2));
}

TEST_F(CameraTest, ConsistencyClampsLoadedValues)
{
    struct Case
    {
        bool ortho;
        float nearIn, farIn;
        int pathIn;
        float nearOut, farOut;
        int pathOut;
    };
    // Row one: a perspective near plane of 0 is raised to 0.01, and path 5 is cut to 2. Row two: a
    // far plane equal to the near plane of 1 is moved to 1.01, and path -7 is raised to -1. Row
    // three: an orthographic camera may keep a near plane of -1.
    const Case cases[] = {
        {false, 0.0f, 100.0f, 5, 0.01f, 100.0f, 2},
        {false, 1.0f, 1.0f, -7, 1.0f, 1.01f, -1},
        {true, -1.0f, 10.0f, 1, -1.0f, 10.0f, 1},
    };
    Camera& camera = Make("cam");
    // The camera is reused, but each row sets all four inputs, so nothing carries over from the
    // row before.
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.ortho);
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.SetRenderingPath(c.pathIn);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.nearOut);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.farOut);
        EXPECT_EQ(camera.GetRenderingPath(), c.pathOut);
    }
}

TEST(CameraClear, ClearModeTable)
{
    // Pairs of clear mode and expected bits. Mode 3 leaves out bit 1, mode 4 clears nothing, and
    // values outside 1 to 4 behave like mode 1.
    const uint32_t modes[][2] = {{1, 7}, {2, 7}, {3, 6}, {4, 0}, {0, 7}, {99, 7}};
    for (const auto& m : modes)
        EXPECT_EQ(ClearBitsForClearMode(m[0]), m[1]) << m[0];
    // The channels take both branches of the sRGB curve: 0.5 goes through the power part to about
    // 0.214, while 0.04 lies under the 0.04045 threshold and is just divided by 12.92. Alpha is
    // not converted.
    const ColorRGBAf linear = BackgroundForColorSpace(ColorRGBAf(0.5f, 0.04f, 1.0f, 0.3f), true);
    EXPECT_NEAR(linear.r, 0.214f, 1e-3f);
    EXPECT_FLOAT_EQ(linear.g, 0.04f / 12.92f);
    EXPECT_FLOAT_EQ(linear.b, 1.0f);
    EXPECT_FLOAT_EQ(linear.a, 0.3f);
    const ColorRGBAf gamma = BackgroundForColorSpace(ColorRGBAf(0.5f, 0.04f, 1.0f, 0.3f), false);
    EXPECT_FLOAT_EQ(gamma.r, 0.5f);
}

TEST(CameraShaderValues, ZBufferParamsStayFinite)
{
    BuiltinShaderParamValues values{};
    // A near plane of 0 would divide by zero if used as it stands; the negative one and the pair
    // of equal planes are the other edge cases whose results must stay finite.
    const float cases[][2] = {{0.3f, 1000.0f}, {0.0f, 10.0f}, {-1.0f, 10.0f}, {5.0f, 5.0f}};
    for (const auto& c : cases)
    {
        SetZBufferParams(values, c[0], c[1]);
        const float* z = values.GetVectorParam(kShaderVecZBufferParams);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(z[i])) << c[0] << " " << c[1];
    }
    // Far / near is 100 / 0.5 = 200, so the first value is 1 - 200 = -199 and the second 200. The
    // fourth is the second over far, 200 / 100 = 2.
    SetZBufferParams(values, 0.5f, 100.0f);
    const float* z = values.GetVectorParam(kShaderVecZBufferParams);
    EXPECT_FLOAT_EQ(z[0], 1.0f - 200.0f);
    EXPECT_FLOAT_EQ(z[1], 200.0f);
    EXPECT_FLOAT_EQ(z[3], 2.0f);
}

// Float rectangles turn into whole pixels without overflow, and a flip measures y from the
// opposite edge of the target.
TEST(RenderUtilities, RectRoundingAndFlip)
{
    struct Case
    {
        Rectf in;
        RectInt out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Edges are rounded and the width is the gap between them: 0.5 to 10.9 becomes 1 to 11, width
    // 10. The rectangle at -3.7 gets x = -4 and width 4, so its right edge is at 0. A negative
    // width becomes 0, a NaN gives x and width 0, and values too large for an int stop at
    // INT32_MAX.
    const Case cases[] = {
        {Rectf(0.5f, 0.5f, 10.4f, 10.4f), {1, 1, 10, 10}},
        {Rectf(-0.5f, 0, 1, 1), {0, 0, 1, 1}},
        {Rectf(-3.7f, 0, 1, 1), {-4, 0, 4, 1}},
        {Rectf(5, 5, -10, 2), {5, 5, 0, 2}},
        {Rectf(std::nanf(""), 0, 1, 1), {0, 0, 0, 1}},
        {Rectf(0, 0, inf, 1), {0, 0, INT32_MAX, 1}},
        {Rectf(3e12f, 0, 1, 1), {INT32_MAX, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RectfToRectInt(c.in);
        EXPECT_EQ(r, c.out) << c.in.x << " " << c.in.width << " → " << r.x << "," << r.y << "," << r.width << "," << r.height;
    }
    // The new y is 480 - 0 - 50 = 430. In the second call 480 - 450 - 50 = -20 lies outside the
    // target, so y becomes 0 and the height loses those 20 rows.
    EXPECT_EQ(FlipRectInTarget(RectInt{0, 0, 100, 50}, 480), (RectInt{0, 430, 100, 50}));
    // Cut at the top edge.
    EXPECT_EQ(FlipRectInTarget(RectInt{0, 450, 10, 50}, 480), (RectInt{0, 0, 10, 30}));
}

TEST_F(CameraTest, PointerRaysComeOnePerEnabledCameraInOrder)
{
    Camera& a = Make("a", 1);
    Camera& b = Make("b", 0);
    b.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    PointerRayProvider provider = GetPointerRayProvider();
    ASSERT_NE(provider, nullptr);
    // Without a buffer the provider just reports how many records it has, so a caller can ask for
    // the count first and then pass an array of that size.
    EXPECT_EQ(provider(Vector3f(240, 160, 0), nullptr, 0), 2);
    PointerCameraRay records[2];
    ASSERT_EQ(provider(Vector3f(240, 160, 0), records, 2), 2);
    // Records follow the drawing order, b at depth 0 before a at depth 1, not the order of
    // creation.
    EXPECT_EQ(records[0].camera, &b);
    EXPECT_EQ(records[1].camera, &a);
    EXPECT_EQ(records[0].pixelRect[0], 240.0f);
    EXPECT_EQ(records[0].pixelRect[2], 240.0f);
    EXPECT_EQ(records[1].clearFlags, 1);
    EXPECT_NEAR(records[1].rayDirection.z, 1.0f, 1e-5f);
    // The camera's z of -10 plus the near plane of 0.3.
    EXPECT_NEAR(records[1].rayOrigin.z, -9.7f, 1e-4f);
    a.SetEnabled(false);
    // Pixel (0, 0) lies outside b's rectangle, which starts at x = 240, yet b still gets its
    // record: the provider does not filter by rectangle.
    EXPECT_EQ(provider(Vector3f(0, 0, 0), records, 2), 1);
}

// A render texture's buffers move a camera to the texture cameras, drawn
// before the screen's, at its texture's aspect; the back buffer moves it
// back. The target texture itself is left as it was.
TEST_F(CameraTest, TargetBuffersOfATextureMoveTheCameraOffTheScreenAndBack)
{
    RenderManager& manager = GetRenderManager();
    Make("screen", 0);
    Camera& a = Make("a", 2);
    Make("b", 1);
    RenderTexture& texture = MakeTexture(64, 16);
    a.SetTargetBuffers(&texture);
    EXPECT_EQ(Names(manager.GetOnscreenCameras()), (std::vector<std::string>{"screen", "b"}));
    EXPECT_EQ(Names(manager.GetOffscreenCameras()), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(a.HasTargetTexture());
    EXPECT_EQ(a.GetRenderTargetTexture(), &texture);
    // The texture behind the buffers is what the camera renders into, but it does not show up as
    // the camera's own target texture; the two are kept apart.
    EXPECT_EQ(a.GetTargetTexture(), nullptr);
    EXPECT_EQ(a.GetTargetBuffersTexture(), &texture);
    EXPECT_FALSE(a.TargetBuffersAreBackBuffer());
    EXPECT_EQ(a.GetCameraRect(true), Rectf(0, 0, 64, 16));
    EXPECT_FLOAT_EQ(a.GetAspect(), 4.0f);

    a.SetTargetBuffers(nullptr);
    // Back on the screen list, a is sorted by its depth of 2 and so stands last.
    EXPECT_EQ(Names(manager.GetOnscreenCameras()), (std::vector<std::string>{"screen", "b", "a"}));
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    EXPECT_TRUE(a.TargetBuffersAreBackBuffer());
    EXPECT_FALSE(a.HasTargetTexture());
    // The automatic aspect follows the window again: 480 / 320 = 1.5.
    EXPECT_FLOAT_EQ(a.GetAspect(), 1.5f);
    // An explicit aspect is kept through a change of target.
    a.SetAspect(2.0f);
    a.SetTargetBuffers(&texture);
    EXPECT_FLOAT_EQ(a.GetAspect(), 2.0f);
    // A disabled camera keeps its target and joins the texture list when
    // enabled again.
    a.SetEnabled(false);
    // Going through the back buffer first makes the next line a real change; setting the same
    // texture again would be skipped as unchanged.
    a.SetTargetBuffers(nullptr);
    a.SetTargetBuffers(&texture);
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    a.SetEnabled(true);
    EXPECT_EQ(Names(manager.GetOffscreenCameras()), (std::vector<std::string>{"a"}));
    // A target texture set besides the buffers wins while it lives.
    RenderTexture& other = MakeTexture(8, 8);
    // Clearing this texture again uncovers the buffers set earlier, which stay in place
    // underneath.
    a.SetTargetTexture(&other);
    EXPECT_EQ(a.GetRenderTargetTexture(), &other);
    a.SetTargetTexture(nullptr);
    EXPECT_EQ(a.GetRenderTargetTexture(), &texture);
}

// Setting the same buffers again changes nothing (the camera keeps its
// place among cameras of its depth); any other surface, count or texture
// re-sorts it, and slots past the count are cleared.
TEST_F(CameraTest, UnchangedTargetBuffersDoNothing)
{
    RenderManager& manager = GetRenderManager();
    RenderTexture& texture = MakeTexture(32, 32);
    Camera& a = Make("a", 0);
    Camera& b = Make("b", 0);
    // Plain surface records stand in for device surfaces, since the comparison is about which
    // handles are set. Their sizes match the texture's.
    RenderSurfaceBase color0, color1, depth;
    color0.width = color1.width = depth.width = 32;
    color0.height = color1.height = depth.height = 32;
    depth.colorSurface = false;
    RenderSurfaceHandle two[2] = {&color0, &color1};
    a.SetTargetBuffersImpl(2, two, &depth, &texture);
    b.SetTargetBuffersImpl(2, two, &depth, &texture);
    ASSERT_EQ(Names(manager.GetOffscreenCameras()), (std::vector<std::string>{"a", "b"}));
    // Both cameras have depth 0, so a re-added camera would go behind its equal and the order
    // would turn into b, a.
    a.SetTargetBuffersImpl(2, two, &depth, &texture);
    EXPECT_EQ(Names(manager.GetOffscreenCameras()), (std::vector<std::string>{"a", "b"})) << "unchanged: not re-added";

    struct Case
    {
        const char* what;
        int count;
        RenderSurfaceHandle colors[2];
        RenderSurfaceHandle depth;
    };
    // Each row differs from the starting state in one respect: the count, the second colour handle
    // or the depth handle.
    const Case cases[] = {
        {"one colour buffer fewer", 1, {&color0, nullptr}, &depth},
        {"another colour buffer", 2, {&color0, &color0}, &depth},
        {"another depth buffer", 2, {&color0, &color1}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Puts both cameras back into the two-buffer state. This re-adds the one moved in the last
        // round, so the list may start with either of them, and the front camera is looked up
        // instead of assumed.
        a.SetTargetBuffersImpl(2, two, &depth, &texture);
        b.SetTargetBuffersImpl(2, two, &depth, &texture);
        const std::vector<std::string> before = Names(manager.GetOffscreenCameras());
        const std::string first = before.front();
        Camera& moved = first == "a" ? a : b;
        moved.SetTargetBuffersImpl(c.count, c.colors, c.depth, &texture);
        EXPECT_EQ(Names(manager.GetOffscreenCameras()).back(), first) << "re-added behind the other";
        EXPECT_EQ(moved.GetTargetColorBufferCount(), c.count);
        // With one buffer set, slot 1 must read null and not the handle left from the earlier two.
        EXPECT_EQ(moved.GetTargetColorBuffer(1), c.count > 1 ? c.colors[1] : nullptr);
        EXPECT_EQ(moved.GetTargetDepthBuffer(), c.depth);
    }

    // Counts outside 1 to 4 are refused and change nothing.
    a.SetTargetBuffersImpl(2, two, &depth, &texture);
    // The refused calls pass a null texture, so finding the old texture and the count of 2
    // afterwards shows that nothing was stored.
    for (int count : {0, 5, -1})
    {
        LogCapture log;
        a.SetTargetBuffersImpl(count, two, &depth, nullptr);
        EXPECT_TRUE(log.Contains("A camera draws into 1 to 4 colour buffers, not " + std::to_string(count))) << log.AllText();
        EXPECT_EQ(a.GetTargetColorBufferCount(), 2);
        EXPECT_EQ(a.GetTargetBuffersTexture(), &texture);
    }
}

// The removal a change of target makes picks another current camera; a
// current camera that drew into a texture and still does is made current
// again.
TEST_F(CameraTest, ACurrentCameraStaysCurrentOnlyFromTextureToTexture)
{
    RenderManager& manager = GetRenderManager();
    RenderTexture& first = MakeTexture(16, 16);
    RenderTexture& second = MakeTexture(32, 16);
    struct Case
    {
        const char* what;
        RenderTexture* before;
        RenderTexture* after;
        bool staysCurrent;
    };
    const Case cases[] = {
        {"texture to texture", &first, &second, true},
        {"texture to back buffer", &first, nullptr, false},
        {"back buffer to texture", nullptr, &first, false},
    };
    // At depth -1 this camera is first in the order, which makes it the one the manager falls back
    // to when a is taken out.
    Camera& screen = Make("screen", -1);
    Camera& a = Make("a", 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        a.SetTargetBuffers(c.before);
        // Has to follow the change of target above, since that removes a from the manager for a
        // moment and may pass the current camera on.
        manager.SetCurrentCamera(&a);
        a.SetTargetBuffers(c.after);
        // Only the row that starts and ends at a texture gives a its place back; in the other two
        // the fallback to the screen camera stands.
        EXPECT_EQ(manager.GetCurrentCamera(), c.staysCurrent ? &a : &screen);
        // Another camera's being current is left alone.
        a.SetTargetBuffers(c.before);
        manager.SetCurrentCamera(&screen);
        a.SetTargetBuffers(c.after);
        EXPECT_EQ(manager.GetCurrentCamera(), &screen);
    }
}

// Surfaces of their own (a display's) keep the camera among the screen
// cameras, at the surfaces' size.
TEST_F(CameraTest, TargetBuffersWithoutATextureStayOnTheScreenList)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = Make("a", 0);
    RenderSurfaceBase color, depth;
    color.width = depth.width = 12;
    color.height = depth.height = 10;
    depth.colorSurface = false;
    RenderSurfaceHandle colors[1] = {&color};
    // Real surfaces with a null texture are a third state: neither a target texture nor the back
    // buffer, as the checks below show.
    a.SetTargetBuffersImpl(1, colors, &depth, nullptr);
    EXPECT_EQ(Names(manager.GetOnscreenCameras()), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(a.HasTargetTexture());
    EXPECT_FALSE(a.TargetBuffersAreBackBuffer());
    EXPECT_EQ(a.GetCameraRect(false), Rectf(0, 0, 12, 10));
    // The aspect comes from the surfaces, 12 / 10, and returns to the window's 1.5 once the back
    // buffer is set again.
    EXPECT_FLOAT_EQ(a.GetAspect(), 1.2f);
    a.SetTargetBuffers(nullptr);
    EXPECT_TRUE(a.TargetBuffersAreBackBuffer());
    EXPECT_FLOAT_EQ(a.GetAspect(), 1.5f);
}
}
