/*
 * Registers a scripted raycaster with a preset camera and order, then uses it to check the pointer
 * record and the list of active raycasters. Each record comes from NewPointer and is held by a GC
 * handle while the test works on it. The camera test stores hits in the record and then destroys
 * the object behind one hit's raycaster, to see the stored hit turn invalid. The list test reads
 * RaycasterManager through Registered and compares its order after components are enabled and
 * disabled and after their object is deactivated.
 */
#include "Libraries/UI/EventData.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIScriptSupport.h"

namespace TevloEngine::EventSystems
{
// A raycaster that sees through whatever camera the test gives it and hits
// nothing.
struct CameraRaycaster : BaseRaycaster
{
    // Stays null on a component whose test does not set it, which is how the camera test gets an
    // overlay raycaster.
    Camera* camera;
    int32_t order;
    Camera* get_eventCamera() { return camera; }
    int32_t get_sortOrderPriority() { return order; }
    void Raycast(PointerEventData*, ScriptListOf<RaycastResult>*) {}
};
} // namespace TevloEngine::EventSystems

void RegisterEventDataTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // The base class is read from its slot at the time of the call, so BaseRaycaster has to be
    // registered before this runs.
    ScriptClassBuilder<CameraRaycaster>(image, "UITests", "CameraRaycaster", ScriptClassSlot<BaseRaycaster>::klass)
        .Field("camera", &CameraRaycaster::camera)
        .Field("order", &CameraRaycaster::order)
        .Method<&CameraRaycaster::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&CameraRaycaster::get_sortOrderPriority>("get_sortOrderPriority", kVirtual)
        .Method<&CameraRaycaster::Raycast>("Raycast", kVirtual);
}

namespace
{
namespace ES = TevloEngine::EventSystems;
using ES::CameraRaycaster;
using ES::PointerEventData;
using ES::RaycasterManager;

// Returns a record that nothing holds yet. A caller that goes on to create objects needs a GC
// handle on it first.
PointerEventData* NewPointer()
{
    auto* p = TevloEngine::UI::Support::NewObject<PointerEventData>();
    p->Construct(nullptr);
    return p;
}

std::vector<ES::BaseRaycaster*> Registered()
{
    // A copy, so enabling or disabling a raycaster later does not alter a list that a test has
    // already taken.
    std::vector<ES::BaseRaycaster*> out;
    for (int32_t i = 0; i < RaycasterManager::Count(); ++i)
        out.push_back(RaycasterManager::At(i));
    return out;
}
} // namespace

TEST_F(UILibraryTest, PointerRecordStartsClearedAndKeepsThePreviousPress)
{
    PointerEventData* p = NewPointer();
    const uint32_t keep = ScriptGCHandleNew(p, false);
    EXPECT_EQ(p->get_pointerId(), -1);
    EXPECT_TRUE(p->get_useDragThreshold());
    EXPECT_EQ(p->get_button(), PointerEventData::Left);
    EXPECT_FALSE(p->get_eligibleForClick());
    EXPECT_FALSE(p->get_used());
    EXPECT_FALSE(p->get_pointerCurrentRaycast().get_isValid());
    // The default hit is not all zero: its normal points up, with y = 1.
    EXPECT_EQ(p->get_pointerPressRaycast().worldNormal.y, 1.0f);
    EXPECT_EQ(p->get_enterEventCamera(), nullptr);

    auto* a = Managed<TevloEngine::GameObject>(&MakeUI("a"));
    auto* b = Managed<TevloEngine::GameObject>(&MakeUI("b"));
    // The setter moves the outgoing object into lastPress when the value changes: null to a leaves
    // null, a to b leaves a, b to null leaves b.
    p->set_pointerPress(a);
    EXPECT_EQ(p->get_lastPress(), nullptr);
    p->set_pointerPress(a); // the same object: no history
    EXPECT_EQ(p->get_lastPress(), nullptr);
    p->set_pointerPress(b);
    EXPECT_EQ(p->get_lastPress(), a);
    p->set_pointerPress(nullptr);
    EXPECT_EQ(p->get_pointerPress(), nullptr);
    EXPECT_EQ(p->get_lastPress(), b);

    p->Use();
    EXPECT_TRUE(p->get_used());
    p->Reset();
    EXPECT_FALSE(p->get_used());

    // Negative zero equals zero and must not count as movement, which a comparison of the raw bits
    // would get wrong. A step of 0.001 on one axis already counts.
    struct Case
    {
        float x, y;
        bool moving;
    } cases[] = {{0.0f, 0.0f, false}, {-0.0f, 0.0f, false}, {0.0f, -0.5f, true}, {1e-3f, 0.0f, true}};
    for (const Case& c : cases)
    {
        p->set_delta(TevloEngine::Vector2{c.x, c.y});
        // The axes are swapped for the scroll, so a row that tests x for movement tests y for
        // scrolling.
        p->set_scrollDelta(TevloEngine::Vector2{c.y, c.x});
        EXPECT_EQ(p->IsPointerMoving(), c.moving) << c.x << ", " << c.y;
        EXPECT_EQ(p->IsScrolling(), c.moving) << c.x << ", " << c.y;
    }
    ScriptGCHandleFree(keep);
}

TEST_F(UILibraryTest, EventCamerasComeFromTheHitsRaycaster)
{
    GameObject& seer = MakeUI("seer");
    // The camera and the world raycaster share one object, so destroying it takes both away.
    auto* camera = Managed<TevloEngine::Camera>(AddNative(seer, "Camera"));
    ASSERT_NE(camera, nullptr);
    GameObject& overlayGo = MakeUI("overlay");
    CameraRaycaster* overlay = Add<CameraRaycaster>(overlayGo);
    CameraRaycaster* world = Add<CameraRaycaster>(seer);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(world, nullptr);
    world->camera = camera;

    PointerEventData* p = NewPointer();
    const uint32_t keep = ScriptGCHandleNew(p, false);
    ES::RaycastResult hit = p->get_pointerCurrentRaycast();
    hit.module = overlay;
    hit.m_GameObject = Managed<TevloEngine::GameObject>(&overlayGo);
    EXPECT_TRUE(hit.get_isValid());
    p->set_pointerCurrentRaycast(hit);
    // Only the module changes; the hit object stays overlayGo, which survives the test's
    // destruction of seer. The press hit therefore turns invalid through its raycaster alone.
    hit.module = world;
    p->set_pointerPressRaycast(hit);
    EXPECT_EQ(p->get_enterEventCamera(), nullptr); // an overlay raycaster has no camera
    EXPECT_EQ(p->get_pressEventCamera(), camera);

    // A raycaster whose engine object is gone gives no camera and no valid hit.
    DestroyObjectChecked(&seer, true);
    EXPECT_EQ(p->get_pressEventCamera(), nullptr);
    EXPECT_FALSE(p->get_pointerPressRaycast().get_isValid());
    ScriptGCHandleFree(keep);
}

TEST_F(UILibraryTest, RaycastersTakePartInEnableOrderWhileEnabled)
{
    // Raycasters present before this test. The same list, in the same order, must be left at the
    // end.
    const std::vector<ES::BaseRaycaster*> before = Registered();
    GameObject& go = MakeUI("casters");
    CameraRaycaster* first = Add<CameraRaycaster>(go);
    CameraRaycaster* second = Add<CameraRaycaster>(go);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Keeps the manager's order but drops raycasters from elsewhere, so the expectations can name
    // just these two.
    auto mine = [&] {
        std::vector<ES::BaseRaycaster*> out;
        for (ES::BaseRaycaster* r : Registered())
            if (r == first || r == second)
                out.push_back(r);
        return out;
    };
    EXPECT_EQ(mine(), (std::vector<ES::BaseRaycaster*>{first, second}));
    first->set_enabled(false);
    EXPECT_EQ(mine(), (std::vector<ES::BaseRaycaster*>{second}));
    first->set_enabled(true); // back in, now after the other
    EXPECT_EQ(mine(), (std::vector<ES::BaseRaycaster*>{second, first}));
    RaycasterManager::AddRaycaster(first); // already there
    EXPECT_EQ(mine(), (std::vector<ES::BaseRaycaster*>{second, first}));

    // Priorities go through the class's override; the base answers the
    // smallest value.
    first->order = 7;
    EXPECT_EQ(first->SortOrderPriority(), 7);
    EXPECT_EQ(first->RenderOrderPriority(), INT32_MIN);

    // Both components are still enabled themselves; the inactive object alone has to take them off
    // the list.
    go.SetActive(false);
    EXPECT_TRUE(mine().empty());
    EXPECT_EQ(Registered(), before);
}
