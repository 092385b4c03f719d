/*
 * Implements the fixture the sample tests share. SetUp creates any missing managers, installs a
 * hand-driven clock and resets time and axes; the tests then build objects through Make and its
 * helpers, and Frames steps the clock and runs the player loop. Make records a handle for each
 * object, and TearDown destroys those first and then what the scripts left behind. Managers and
 * clock persist between tests, so state that matters has to be reset here.
 */
#include "Samples/Tests/SampleTestScene.h"
#include <cmath>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"

namespace TE = TevloEngine;

namespace
{
// A clock that moves only when the test says: 1/60 s per frame, counted in
// nanoseconds from the frame number so no rounding piles up.
class FrameClock : public HostClock
{
public:
    // Multiplying before dividing keeps the error under 1 ns at each frame: frame 1 gives 16666666
    // and frame 60 exactly 1000000000.
    uint64_t GetTicks() const override { return m_Frame * 1000000000ull / 60ull; }
    void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override
    {
        // A ratio of 1 / 1, as the ticks are nanoseconds already.
        numerator = 1;
        denominator = 1;
    }
    uint64_t m_Frame = 0;
};
FrameClock g_Clock;

// Can run before each test: a manager already in its slot is kept, along with its state, and only
// empty slots are filled.
void EnsureManagers()
{
    struct Slot
    {
        int slot;
        int classID;
    };
    const Slot slots[] = {{kTimeManagerSlot, TimeManager::kClassID}, {kDelayedCallManagerSlot, DelayedCallManager::kClassID},
        {kTagManagerSlot, TagManager::kClassID}, {kInputManagerSlot, InputManager::kClassID},
        {kPhysicsManagerSlot, PhysicsManager::kClassID}};
    for (const Slot& s : slots)
    {
        if (GetManagerTable().GetManagerIfExists(s.slot) != nullptr)
            continue;
        ::Object* manager = ::Object::Produce(s.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(manager, nullptr) << s.classID;
        // Entered in the table before it awakes, so code reached from AwakeFromLoad can already
        // find it by its slot.
        GetManagerTable().SetManager(s.slot, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // The built-in tags (MainCamera among them) come with every read.
    if (StringToTag("MainCamera") == -1)
    {
        std::vector<std::string> layers(32);
        layers[0] = "Default";
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        static_cast<TagManager&>(GetManagerTable().GetManager(kTagManagerSlot)).ReadTagsLayersAndSortingLayers({}, layers, {defaultLayer});
    }
}
} // namespace

// The delta is taken as given and not worked out from earlier touches, so a test that moves a
// finger passes a matching one itself.
HostTouch Finger(int id, float x, float y, int phase, int taps, float dx, float dy)
{
    HostTouch touch;
    touch.fingerId = id;
    touch.position = Vector2f(x, y);
    touch.rawPosition = touch.position;
    touch.deltaPosition = Vector2f(dx, dy);
    touch.tapCount = taps;
    touch.phase = phase;
    return touch;
}

bool Finite(TE::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void SampleTestScene::SetUp()
{
    // Must come first: the calls below reach the time and input managers.
    EnsureManagers();
    g_Clock.m_Frame = 0;
    // Installed before ResetTime, so time starts from frame 0 of this clock and not from the
    // host's.
    SetHostClock(&g_Clock);
    GetTimeManager().ResetTime();
    GetTimeManager().SetTimeScale(1.0f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
    // Axes smoothed in an earlier test start from rest.
    Input().ResetInputAxes();
}

void SampleTestScene::TearDown()
{
    for (uint32_t handle : m_Handles)
    {
        // A test may have destroyed the object itself, or it went with its parent; the check
        // passes over those, but the handle is freed either way.
        auto* object = static_cast<TE::Object*>(ScriptGCHandleGetTarget(handle));
        if (TE::Object::op_Implicit(object))
            TE::Object::DestroyImmediateNow(object);
        ScriptGCHandleFree(handle);
    }
    m_Handles.clear();
    // What the scripts made: copies, the dragger.
    ScriptArrayOf<TE::Object*>* left = TE::Object::FindObjectsOfType(TE::TypeOf<TE::GameObject>());
    // Destroying one object can take others in this array with it, so each is tested again, and
    // before the conversion that needs a live object. Persistent objects stay.
    for (uintptr_t i = 0; i < ScriptArrayLength(left); ++i)
        if (TE::Object::op_Implicit(left->Data()[i]) && !ScriptingObjectToObject<::Object>(left->Data()[i]).IsPersistent())
            TE::Object::DestroyImmediateNow(left->Data()[i]);
    // One last loop on the test's clock; the frame number is not raised, so no time passes.
    PlayerLoop(true, false, nullptr);
    InputManager& input = Input();
    // Only two mouse buttons are released here. A test that holds other keys has to let them go
    // itself.
    for (int code : {kMouseButtonKeyCode, kMouseButtonKeyCode + 1})
        input.SetKeyState(code, false);
    input.SetMouseDelta(Vector2f(0, 0));
    SetHostClock(nullptr);
}

TE::GameObject* SampleTestScene::Make(const char* name, TE::GameObject* parent)
{
    auto* object = static_cast<TE::GameObject*>(ScriptObjectNew(ScriptClassSlot<TE::GameObject>::klass));
    object->ConstructWithName(ScriptStringNew(name));
    // The handle keeps the script object reachable while only native code points to it, and gives
    // TearDown its list.
    m_Handles.push_back(ScriptGCHandleNew(object, true));
    if (parent != nullptr)
        object->get_transform()->set_parent(parent->get_transform());
    return object;
}

TE::Component* SampleTestScene::AddEngine(TE::GameObject* object, const char* className)
{
    return object->AddComponent(ScriptStringNew(className));
}

void SampleTestScene::Place(TE::GameObject* object, TE::Vector3 position) { object->get_transform()->set_position(position); }

TE::Vector3 SampleTestScene::PositionOf(TE::GameObject* object) { return object->get_transform()->get_position(); }

TE::GameObject* SampleTestScene::MakeMainCamera(TE::Vector3 position)
{
    TE::GameObject* camera = Make("Main Camera");
    AddEngine(camera, "Camera");
    // The tag has to be known by now; EnsureManagers reads the built-in tags for this.
    camera->set_tag(ScriptStringNew("MainCamera"));
    Place(camera, position);
    return camera;
}

TE::GameObject* SampleTestScene::MakeBox(const char* name, TE::Vector3 position, TE::Vector3 size, float mass)
{
    TE::GameObject* box = Make(name);
    Place(box, position);
    AddEngine(box, "BoxCollider");
    // The size is set on the native collider behind the script object. EXPECT_NE does not stop the
    // function, hence the null test after it.
    auto* collider = ScriptingObjectToObject<::GameObject>(box).QueryComponentOfType<::BoxCollider>();
    EXPECT_NE(collider, nullptr);
    if (collider != nullptr)
        collider->SetSize(Vector3f(size.x, size.y, size.z));
    // Only whether `mass` is above 0 counts here; the default of 0 leaves the box without a body.
    if (mass > 0.0f)
        AddEngine(box, "Rigidbody");
    return box;
}

void SampleTestScene::Frames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Stepped before the loop, so each loop sees 1/60 s gone by, the first one included.
        ++g_Clock.m_Frame;
        ASSERT_TRUE(PlayerLoop(true, false, nullptr));
    }
}

InputManager& SampleTestScene::Input() { return static_cast<InputManager&>(GetManagerTable().GetManager(kInputManagerSlot)); }

void SampleTestScene::Script(const std::function<void()>& code)
{
    try
    {
        code();
    }
    catch (const ScriptException& e)
    {
        // Records a failure without ending the test. Only script exceptions are caught; others
        // pass through.
        ADD_FAILURE() << "script exception: " << ScriptExceptionGetMessage(e.Get()).c_str() << "\n"
                      << ScriptExceptionGetStackTrace(e.Get()).c_str();
    }
}
