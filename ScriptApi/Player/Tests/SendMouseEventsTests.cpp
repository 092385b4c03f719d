// The mouse messages of scripts, frame by frame, through a stand-in for the
// camera module: it answers one orthographic ray per camera straight down
// +z through the pointer, and the real 3D ray casts find real colliders.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PointerRays.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/SendMouseEvents.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

namespace
{
// The comma expression installs the module while static objects are initialised, before any test
// runs, and then yields true. SetUp asserts the flag.
const bool g_PhysicsInstalled = (InstallPhysicsModule(), true);
namespace TE = TevloEngine;

// The probes append "object:message" here and Frame empties it, so the order of the entries is the
// order in which the handlers ran.
std::vector<std::string> g_Messages;
// The name of an object whose collider goes away in its own OnMouseDown.
std::string g_DestroyColliderOf;

// A reference that converts to false is written as "null" without being asked for its name. The
// temporary behind c_str() lives until the returned std::string has been built from it.
std::string NameOf(TE::Object* o) { return TE::Object::op_Implicit(o) ? ScriptStringToUtf8(o->get_name()).c_str() : "null"; }

// Each handler notes the object that carries the script, not the collider that was hit. That is
// how a test can tell which of two related objects received a message.
struct MouseProbe : TE::MonoBehaviour
{
    void Note(const char* message) { g_Messages.push_back(NameOf(get_gameObject()) + ":" + message); }
    void OnMouseDown()
    {
        Note("Down");
        if (NameOf(get_gameObject()) == g_DestroyColliderOf)
        {
            TE::Component* collider = GetComponent(TE::TypeOf<TE::Collider>());
            // Only the collider goes, and at once, while the message is still being handled. The
            // object and this script stay, so later messages can still be recorded.
            TE::Object::DestroyImmediateNow(collider);
        }
    }
    void OnMouseUp() { Note("Up"); }
    void OnMouseUpAsButton() { Note("UpAsButton"); }
    void OnMouseDrag() { Note("Drag"); }
    void OnMouseEnter() { Note("Enter"); }
    void OnMouseExit() { Note("Exit"); }
    void OnMouseOver() { Note("Over"); }
};

// Registers the assembly on the first call and returns the same class afterwards. The lambda can
// set klass without capturing it because klass has static storage.
ScriptClass* ProbeClass()
{
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "MouseProbes.dll",
            [](ScriptImage* image) {
                klass = ScriptClassBuilder<MouseProbe>(image, "MouseProbes", "MouseProbe", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Method<&MouseProbe::OnMouseDown>("OnMouseDown")
                            .Method<&MouseProbe::OnMouseUp>("OnMouseUp")
                            .Method<&MouseProbe::OnMouseUpAsButton>("OnMouseUpAsButton")
                            .Method<&MouseProbe::OnMouseDrag>("OnMouseDrag")
                            .Method<&MouseProbe::OnMouseEnter>("OnMouseEnter")
                            .Method<&MouseProbe::OnMouseExit>("OnMouseExit")
                            .Method<&MouseProbe::OnMouseOver>("OnMouseOver");
            },
            &error);
    }
    return klass;
}

// The stand-in cameras, in the order the camera module would give them.
std::vector<PointerCameraRay> g_Cameras;

// Writes at most capacity entries but returns the full number of cameras, so the caller can tell
// when its buffer was too small.
int TestRays(const Vector3f& pointer, PointerCameraRay* out, int capacity)
{
    for (int i = 0; i < int(g_Cameras.size()) && i < capacity; ++i)
    {
        // Masks, flags and rectangle are copied from the stored camera on every call, so a test
        // can change them between frames. Only the ray is computed here: pointer (100, 100) gives
        // a ray through (10, 10), where most boxes stand.
        out[i] = g_Cameras[size_t(i)];
        // Ten pixels a unit, looking along +z from z = -50.
        out[i].rayOrigin = Vector3f(pointer.x / 10.0f, pointer.y / 10.0f, -50.0f);
        out[i].rayDirection = Vector3f(0, 0, 1);
    }
    return int(g_Cameras.size());
}

// Owns the physics and input managers for one test. The input manager is a member, so it exists
// before SetUp and until after TearDown, and both can therefore run a Frame.
class MouseEvents : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_PhysicsInstalled);
        g_Messages.clear();
        g_DestroyColliderOf.clear();
        // Created by hand and put into its slot before it is awakened; TearDown empties the slot
        // and destroys it.
        m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Physics->Reset();
        GetManagerTable().SetManager(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Input.manager->MakeDefault();
        g_Cameras.clear();
        SetPointerRayProvider(&TestRays);
        // Whatever an earlier test left pressed or hovered is let go.
        Frame(-1000, -1000, false);
        g_Messages.clear();
    }
    void TearDown() override
    {
        // With no cameras nothing can be hit, so this last frame makes the event sender let go of
        // its hovered and pressed objects before the scene they belong to is torn down.
        g_Cameras.clear();
        Frame(-1000, -1000, false);
        SetPointerRayProvider(nullptr);
        ScriptComponentFixture::TearDown();
        // The physics manager outlives the base fixture's teardown. The slot is cleared before the
        // manager is destroyed so that the table never points at a dead object.
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(m_Physics);
        PhysicsManager::RecreateSceneIfEmpty();
    }

    // The reference points into g_Cameras, so it is good only until the next AddCamera or clear.
    // The default camera covers 1000 by 1000 pixels and sees every layer. As the camera order test
    // shows, flag 2 makes a miss empty the result of lower cameras, while 3 keeps it.
    PointerCameraRay& AddCamera(const char* name, int clearFlags = 2)
    {
        GameObject& identity = Make(name);
        PointerCameraRay camera;
        camera.camera = &identity;
        camera.pixelRect[2] = 1000;
        camera.pixelRect[3] = 1000;
        camera.eventMask = ~0u;
        camera.cullingMask = ~0u;
        camera.clearFlags = clearFlags;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 1000;
        g_Cameras.push_back(camera);
        return g_Cameras.back();
    }

    // A unit box at (x, y) in world units with the probe script.
    GameObject& Box(const char* name, float x, float y, int layer = 0)
    {
        GameObject& go = Make(name);
        // A unit box at (10, 10) spans 9.5 to 10.5 units, which is 95 to 105 pixels. A pointer at
        // (102, 101) is therefore still on it, while one at (500, 500) is not.
        go.QueryTransform()->SetPosition(Vector3f(x, y, 0));
        go.SetLayer(layer);
        EXPECT_NE(AddComponentFromName(go, "BoxCollider", nullptr), nullptr);
        AddProbe(go);
        return go;
    }
    // Separate from Box so that an object without a collider of its own, such as a rigidbody's,
    // can carry the probe too.
    static void AddProbe(GameObject& go)
    {
        std::string error;
        EXPECT_NE(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ProbeClass(), &error), nullptr) << error;
    }

    // One frame: the pointer at (x, y) pixels with button 0 as given.
    std::vector<std::string> Frame(float x, float y, bool button, int mouseUsed = 0)
    {
        InputManager& input = *m_Input.manager;
        // The state is set only when it changes, so holding the button over several frames counts
        // as one press.
        if (button != input.GetMouseButton(0))
            input.SetKeyState(kMouseButtonKeyCode, button);
        input.SetMousePosition(Vector2f(x, y));
        TE::SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
        // Ends the frame after the messages are sent. Done earlier, it would clear the press and
        // release edges before the sender could read them.
        input.InputEndFrame();
        // Copied and then cleared, so each call returns the messages of its own frame only.
        std::vector<std::string> seen = g_Messages;
        g_Messages.clear();
        return seen;
    }

    using V = std::vector<std::string>;
    PhysicsManager* m_Physics = nullptr;
    ScopedManager<InputManager> m_Input{kInputManagerSlot};
};

TEST_F(MouseEvents, APressAndReleaseOverOneBoxIsAButton)
{
    AddCamera("camera");
    Box("A", 10, 10);
    EXPECT_EQ(Frame(100, 100, false), (V{"A:Enter", "A:Over"}));
    EXPECT_EQ(Frame(100, 100, true), (V{"A:Down", "A:Over"}));
    EXPECT_EQ(Frame(102, 101, true), (V{"A:Drag", "A:Over"})) << "dragging starts the frame after the press";
    // Pressed and released on the same object: UpAsButton comes before Up, and Over still follows
    // because the pointer has not left.
    EXPECT_EQ(Frame(102, 101, false), (V{"A:UpAsButton", "A:Up", "A:Over"}));
    EXPECT_EQ(Frame(500, 500, false), (V{"A:Exit"}));
    EXPECT_EQ(Frame(500, 500, false), (V{}));
}

TEST_F(MouseEvents, ATapThatArrivesWithTheButtonSendsThePressBeforeTheHover)
{
    AddCamera("camera");
    Box("A", 10, 10);
    EXPECT_EQ(Frame(100, 100, true), (V{"A:Down", "A:Enter", "A:Over"}));
    EXPECT_EQ(Frame(100, 100, false), (V{"A:UpAsButton", "A:Up", "A:Over"}));
}

TEST_F(MouseEvents, ReleasedOverAnotherBoxIsOnlyAnUp)
{
    AddCamera("camera");
    Box("A", 10, 10);
    Box("B", 30, 10);
    EXPECT_EQ(Frame(100, 100, true), (V{"A:Down", "A:Enter", "A:Over"}));
    // Pixel 300 is 30 units, where B stands. The drag stays with A, where the press began, while
    // the hover moves on to B. B gets no Down, since the button was already held when the pointer
    // arrived.
    EXPECT_EQ(Frame(300, 100, true), (V{"A:Drag", "A:Exit", "B:Enter", "B:Over"}));
    // Up goes to the pressed object and not to the one under the pointer. The two differ, so there
    // is no UpAsButton.
    EXPECT_EQ(Frame(300, 100, false), (V{"A:Up", "B:Over"}));
}

TEST_F(MouseEvents, ACollidersBodyGetsTheMessages)
{
    AddCamera("camera");
    GameObject& body = Make("body");
    body.QueryTransform()->SetPosition(Vector3f(10, 10, 0));
    auto* rigidbody = dynamic_cast<::Rigidbody*>(AddComponentFromName(body, "Rigidbody", nullptr));
    ASSERT_NE(rigidbody, nullptr);
    // Set through the script-side object. A kinematic body is not moved by gravity, so it stays at
    // (10, 10) under the pointer.
    reinterpret_cast<TE::Rigidbody*>(ObjectToScriptingObject(rigidbody))->set_isKinematic(true);
    AddProbe(body);
    GameObject& part = Box("part", 10, 10);
    Parent(part, body);
    // The part carries a probe as well, so its absence from the list shows that the body receives
    // the messages instead of the collider's object, not in addition to it.
    EXPECT_EQ(Frame(100, 100, true), (V{"body:Down", "body:Enter", "body:Over"}));
}

TEST_F(MouseEvents, AColliderDestroyedInItsOwnDownIsLeftButItsObjectStillHearsTheUp)
{
    AddCamera("camera");
    Box("C", 10, 10);
    g_DestroyColliderOf = "C";
    // Enter and Over still arrive although the collider is already gone, because the hit was found
    // before the first message was sent.
    EXPECT_EQ(Frame(100, 100, true), (V{"C:Down", "C:Enter", "C:Over"}));
    EXPECT_EQ(Frame(100, 100, true), (V{"C:Drag", "C:Exit"})) << "the ray finds nothing any more";
    EXPECT_EQ(Frame(100, 100, false), (V{"C:Up"})) << "released over nothing: no button";
}

TEST_F(MouseEvents, ADestroyedTargetHearsNothingMore)
{
    AddCamera("camera");
    GameObject& d = Box("D", 10, 10);
    EXPECT_EQ(Frame(100, 100, true), (V{"D:Down", "D:Enter", "D:Over"}));
    DestroyObjectChecked(&d, true);
    // The destroyed object was both hovered and pressed, yet neither Exit nor Drag is sent for it,
    // and the release in the next frame sends no Up.
    EXPECT_EQ(Frame(100, 100, true), (V{}));
    EXPECT_EQ(Frame(100, 100, false), (V{}));
}

TEST_F(MouseEvents, LayersOutsideTheCamerasMasksAreNeverHit)
{
    // A hit needs the object's layer bit in both masks: ~(1u << 8) clears bit 8 alone, so layer 8
    // is missed whichever mask lacks it. Layer 2 is missed even with both masks full.
    struct Case
    {
        const char* name;
        int layer;
        uint32_t cullingMask;
        uint32_t eventMask;
        bool hit;
    } cases[] = {
        {"default layer", 0, ~0u, ~0u, true},
        {"the ignore-ray-cast layer", 2, ~0u, ~0u, false},
        {"a layer the camera does not draw", 8, ~(1u << 8), ~0u, false},
        {"a layer without events", 8, ~0u, ~(1u << 8), false},
        {"a camera without events", 0, ~0u, 0u, false},
    };
    for (const Case& c : cases)
    {
        g_Cameras.clear();
        PointerCameraRay& camera = AddCamera("camera");
        camera.cullingMask = c.cullingMask;
        camera.eventMask = c.eventMask;
        GameObject& box = Box("L", 10, 10, c.layer);
        const V seen = Frame(100, 100, true);
        EXPECT_EQ(!seen.empty(), c.hit) << c.name;
        // Releases the button and leaves the box before it is destroyed, so the next row starts
        // with nothing hovered or pressed and only its own box in the scene.
        Frame(-1000, -1000, false);
        DestroyObjectChecked(&box, true);
        g_Messages.clear();
    }
}

TEST_F(MouseEvents, TheLastCameraThatDecidesWins)
{
    // Cameras are taken in list order, and a later one can replace, empty or keep the earlier
    // result. An empty expected name means that no message at all is sent.
    struct Case
    {
        const char* name;
        int upperClearFlags;
        bool upperSeesB;
        const char* expected;
    } cases[] = {
        {"an upper camera's hit replaces the lower's", 2, true, "B"},
        {"an opaque upper camera that hits nothing empties the channel", 2, false, ""},
        {"a depth-only upper camera that hits nothing keeps the lower's", 3, false, "A"},
    };
    for (const Case& c : cases)
    {
        g_Cameras.clear();
        AddCamera("lower");
        PointerCameraRay& upper = AddCamera("upper", c.upperClearFlags);
        // The upper camera sees only layer 9, where B is.
        upper.cullingMask = c.upperSeesB ? (1u << 9) : (1u << 10);
        GameObject& a = Box("A", 10, 10);
        GameObject& b = Box("B", 10, 10, 9);
        // The lower camera sees every layer, so B is moved to z = 5, behind A at z = 0. The rays
        // start at z = -50, so the lower camera meets A first, and "B" can only have come from the
        // upper one.
        b.QueryTransform()->SetPosition(Vector3f(10, 10, 5));
        const V seen = Frame(100, 100, false);
        const V expected = *c.expected != '\0' ? V{std::string(c.expected) + ":Enter", std::string(c.expected) + ":Over"} : V{};
        EXPECT_EQ(seen, expected) << c.name;
        Frame(-1000, -1000, false);
        DestroyObjectChecked(&a, true);
        DestroyObjectChecked(&b, true);
        g_Messages.clear();
    }
}

TEST_F(MouseEvents, SkippedCamerasAndAUsedMouseHitNothing)
{
    PointerCameraRay& rt = AddCamera("rendertexture");
    rt.rendersToTexture = true;
    Box("A", 10, 10);
    EXPECT_EQ(Frame(100, 100, true), (V{})) << "a camera drawing into a texture is not tested";
    // Releases the button pressed in the frame before, so that the later press counts as a new
    // one.
    Frame(100, 100, false);
    g_Cameras.clear();
    PointerCameraRay& small = AddCamera("corner");
    // Narrows the rectangle to 50 pixels in x only. The pointer's x of 100 is outside it, although
    // its y of 100 is still within the height of 1000.
    small.pixelRect[2] = 50;
    EXPECT_EQ(Frame(100, 100, false), (V{})) << "the pointer is outside the camera's rectangle";

    g_Cameras.clear();
    AddCamera("camera");
    EXPECT_EQ(Frame(100, 100, true), (V{"A:Down", "A:Enter", "A:Over"}));
    // The GUI took the mouse: nothing is under the pointer any more.
    EXPECT_EQ(Frame(100, 100, true, 1), (V{"A:Drag", "A:Exit"}));
    // The release still reaches A, where the press began, but a used mouse has nothing under it,
    // so no UpAsButton is sent.
    EXPECT_EQ(Frame(100, 100, false, 1), (V{"A:Up"}));
}

TEST_F(MouseEvents, WithoutACameraModuleThereAreNoMouseEvents)
{
    AddCamera("camera");
    Box("A", 10, 10);
    EXPECT_EQ(Frame(100, 100, false), (V{"A:Enter", "A:Over"}));
    SetPointerRayProvider(nullptr);
    // Losing the provider acts like a miss: the hovered object gets its Exit once, and a later
    // press sends nothing.
    EXPECT_EQ(Frame(100, 100, false), (V{"A:Exit"}));
    EXPECT_EQ(Frame(100, 100, true), (V{}));
    SetPointerRayProvider(&TestRays);
}

TEST_F(MouseEvents, TheGUIChannelGoesFirstAndEachChannelSendsItsOwn)
{
    PointerCameraRay& camera = AddCamera("camera");
    GameObject& a = Box("A", 10, 10);
    // The same box is reported as the GUI hit and is also found by the ray, so it is the target of
    // two channels. The list shows that one channel sends its whole Down, Enter, Over sequence
    // before the other starts, and that the two are not merged for a shared target.
    camera.hasGUILayer = true;
    camera.guiHit = &a;
    EXPECT_EQ(Frame(100, 100, true), (V{"A:Down", "A:Enter", "A:Over", "A:Down", "A:Enter", "A:Over"}));
}
} // namespace
