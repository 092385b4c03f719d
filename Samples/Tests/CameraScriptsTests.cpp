#include <gtest/gtest.h>
#include <cmath>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "Samples/CameraScripts.h"
#include "Samples/SampleScripts.h"
#include "Samples/Tests/SampleTestScene.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

namespace TE = TevloEngine;

namespace
{
class CameraScripts : public SampleTestScene
{
};

float ClampAngleThroughRuntime(float angle, float min, float max)
{
    const ScriptClass* klass = ScriptClassFromName(ScriptImageFind(kSampleScriptsAssembly), "", "MouseOrbit");
    const ScriptMethod* method = ScriptClassFindMethod(klass, "ClampAngle", 3, 0);
    EXPECT_NE(method, nullptr);
    if (method == nullptr)
        return NAN;
    void* args[] = {&angle, &min, &max};
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(method, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    return result != nullptr ? *static_cast<float*>(ScriptObjectUnbox(result)) : NAN;
}

// The signed form of an Euler angle in degrees, (-180, 180].
float Signed(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a > 180.0f)
        a -= 360.0f;
    if (a <= -180.0f)
        a += 360.0f;
    return a;
}
} // namespace

// One wrap into (-360, 360), then the clamp.
TEST(CameraScriptsStatic, ClampAngleWrapsOnceThenClamps)
{
    struct Case
    {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {-400.0f, -90.0f, 90.0f, -40.0f},
        {-400.0f, -20.0f, 80.0f, -20.0f},
        {400.0f, -90.0f, 90.0f, 40.0f},
        {720.0f, -90.0f, 90.0f, 90.0f},
        {10.0f, -20.0f, 80.0f, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ClampAngleThroughRuntime(c.angle, c.min, c.max), c.expected) << c.angle << " in " << c.min << ".." << c.max;
}

// The mouse held moving keeps the orbit's pitch at its limit, the camera
// at `distance` from the target.
TEST_F(CameraScripts, MouseOrbitHoldsThePitchWithinItsLimits)
{
    TE::GameObject* target = Make("target");
    Place(target, TE::Vector3{1.0f, 2.0f, 3.0f});
    TE::GameObject* camera = Make("orbit");
    auto* orbit = Add<MouseOrbit>(camera);
    EXPECT_EQ(orbit->yMinLimit, -20);
    EXPECT_EQ(orbit->yMaxLimit, 80);
    orbit->target = target->get_transform();
    for (float dy : {10.0f, -10.0f})
    {
        // The mouse's movement is read for one frame at a time.
        for (int frame = 0; frame < 60; ++frame)
        {
            Input().SetMouseDelta(Vector2f(0.0f, dy));
            Frames(1);
        }
        const float pitch = Signed(camera->get_transform()->get_eulerAngles().x);
        EXPECT_NEAR(pitch, dy > 0.0f ? -20.0f : 80.0f, 1e-3f);
        const TE::Vector3 p = PositionOf(camera);
        EXPECT_NEAR(std::sqrt((p.x - 1) * (p.x - 1) + (p.y - 2) * (p.y - 2) + (p.z - 3) * (p.z - 3)), 10.0f, 1e-3f);
    }
}

// Without damping the follower keeps its height and its angle and only
// re-centres behind the target as it moves.
TEST_F(CameraScripts, SmoothFollowWithoutDampingKeepsHeightAndAngle)
{
    TE::GameObject* target = Make("target");
    target->get_transform()->set_rotation(TE::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    TE::GameObject* camera = Make("follow");
    Place(camera, TE::Vector3{0.0f, 3.0f, -10.0f});
    auto* follow = Add<SmoothFollow>(camera);
    follow->target = target->get_transform();
    follow->heightDamping = 0.0f;
    follow->rotationDamping = 0.0f;
    for (int step = 0; step < 3; ++step)
    {
        Place(target, TE::Vector3{float(step) * 2.0f, 1.0f, 0.0f});
        Frames(5);
        const TE::Vector3 p = PositionOf(camera);
        EXPECT_NEAR(p.y, 3.0f, 1e-4f);
        EXPECT_NEAR(p.x, float(step) * 2.0f, 1e-3f);
        EXPECT_NEAR(p.z, -10.0f, 1e-3f);
        EXPECT_NEAR(Signed(camera->get_transform()->get_eulerAngles().y), 0.0f, 1e-2f);
    }
}

// x and y close on the target; depth never moves.
TEST_F(CameraScripts, SmoothFollow2DLeavesDepthAlone)
{
    TE::GameObject* target = Make("target");
    Place(target, TE::Vector3{3.0f, 4.0f, 7.0f});
    TE::GameObject* follower = Make("follower");
    Place(follower, TE::Vector3{0.0f, 0.0f, -10.0f});
    Add<SmoothFollow2D>(follower)->target = target->get_transform();
    Frames(120);
    const TE::Vector3 p = PositionOf(follower);
    EXPECT_EQ(p.z, -10.0f);
    EXPECT_NEAR(p.x, 3.0f, 0.01f);
    EXPECT_NEAR(p.y, 4.0f, 0.01f);
}

// A growing zoom is taken at once, a shrinking one eased; something on the
// line from the origin caps the distance unless it is on layer 2 or 8.
TEST_F(CameraScripts, ZoomCameraJumpsInEasesOutAndStopsAtObstacles)
{
    TE::GameObject* origin = Make("origin");
    TE::GameObject* pivot = Make("pivot");
    TE::GameObject* camera = Make("zoom", pivot);
    camera->get_transform()->set_localPosition(TE::Vector3{0.0f, 0.0f, -10.0f});
    auto* zoom = Add<ZoomCamera>(camera);
    zoom->origin = origin->get_transform();
    Frames(1);
    zoom->zoom = 4.0f;
    Frames(1);
    EXPECT_NEAR(camera->get_transform()->get_localPosition().z, -6.0f, 1e-4f);
    zoom->zoom = -4.0f;
    Frames(1);
    const float eased = camera->get_transform()->get_localPosition().z;
    EXPECT_LT(eased, -6.0f);
    EXPECT_GT(eased, -14.0f);
    Frames(600);
    EXPECT_NEAR(camera->get_transform()->get_localPosition().z, -14.0f, 0.01f);
    zoom->zoom = 10.0f; // clamped to zoomMax
    Frames(1);
    EXPECT_NEAR(camera->get_transform()->get_localPosition().z, -5.0f, 1e-4f);

    struct Case
    {
        int layer;
        bool caps;
    };
    const Case cases[] = {{0, true}, {2, false}, {8, false}, {9, true}};
    for (const Case& c : cases)
    {
        // The obstacle's near face 4.9 from the origin: the camera comes to
        // one unit in front of it, 6.1 in from its default place.
        TE::GameObject* wall = MakeBox("wall", TE::Vector3{0.0f, 0.0f, -5.0f}, TE::Vector3{4.0f, 4.0f, 0.2f});
        wall->set_layer(c.layer);
        zoom->zoom = -5.0f;
        zoom->zoomMax = 10.0f;
        zoom->smoothZoomIn = false;
        Frames(600);
        zoom->zoom = 0.0f;
        Frames(1);
        const float z = camera->get_transform()->get_localPosition().z;
        if (c.caps)
            EXPECT_NEAR(z, -3.9f, 1e-3f) << "layer " << c.layer;
        else
            EXPECT_NEAR(z, -10.0f, 0.05f) << "layer " << c.layer;
        TE::Object::DestroyImmediateNow(wall);
    }
}

// With min = max = 0 the axis angle it had at start is held; otherwise the
// angle stops at the nearer limit and the other axes stay.
TEST_F(CameraScripts, RotationConstraintHoldsItsRange)
{
    struct Case
    {
        float min, max, turnedTo, expected;
    };
    const Case cases[] = {{0.0f, 0.0f, 50.0f, 30.0f}, {-10.0f, 10.0f, 35.0f, 35.0f}, {-10.0f, 10.0f, 60.0f, 40.0f}, {-10.0f, 10.0f, 5.0f, 20.0f}};
    for (const Case& c : cases)
    {
        TE::GameObject* object = Make("limited");
        object->get_transform()->set_localEulerAngles(TE::Vector3{0.0f, 30.0f, 0.0f});
        auto* constraint = Add<RotationConstraint>(object);
        constraint->axis = RotationConstraint::ConstraintAxis::Y;
        constraint->min = c.min;
        constraint->max = c.max;
        Frames(1);
        object->get_transform()->set_localEulerAngles(TE::Vector3{0.0f, c.turnedTo, 0.0f});
        Frames(1);
        const TE::Vector3 euler = object->get_transform()->get_localEulerAngles();
        EXPECT_NEAR(Signed(euler.y), c.expected, 0.05f) << c.min << ".." << c.max << " turned to " << c.turnedTo;
        EXPECT_NEAR(Signed(euler.x), 0.0f, 0.05f);
        EXPECT_NEAR(Signed(euler.z), 0.0f, 0.05f);
        TE::Object::DestroyImmediateNow(object);
    }
}

// The near plane moves onto the horizontal plane through `plane`: a point
// on it projects to the near depth, one between the camera and it in
// front of the near plane (clipped), one beyond it inside the depth range.
TEST_F(CameraScripts, ObliqueNearPutsTheNearPlaneOnThePlane)
{
    TE::GameObject* camera = MakeMainCamera(TE::Vector3{0.0f, 10.0f, 0.0f});
    camera->get_transform()->set_rotation(TE::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    TE::GameObject* plane = Make("plane");
    Place(plane, TE::Vector3{0.0f, 5.0f, 0.0f});
    auto* oblique = Add<ObliqueNear>(camera);
    oblique->plane = plane->get_transform();
    Script([&] { oblique->OnPreCull(); });
    auto* cam = camera->GetComponent<TE::Camera>();
    const TE::Matrix4x4 viewProjection = TE::Matrix4x4::op_Multiply(cam->get_projectionMatrix(), cam->get_worldToCameraMatrix());
    auto depth = [&](float y, float x) {
        const TE::Vector4 clip = TE::Matrix4x4::op_MultiplyVector(viewProjection, TE::Vector4{x, y, 0.5f, 1.0f});
        return clip.z / clip.w;
    };
    for (float x : {0.0f, 1.0f, -1.5f})
    {
        EXPECT_NEAR(depth(5.0f, x), -1.0f, 1e-3f) << x;
        EXPECT_LT(depth(7.0f, x), -1.0f) << x;
        EXPECT_GT(depth(3.0f, x), -1.0f) << x;
        EXPECT_LT(depth(3.0f, x), 1.0f) << x;
    }
}
