// Scripts reach rect transforms, canvases, canvas groups and canvas
// renderers through their internal calls, and the canvas layer calls back
// into scripts by name.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "ScriptApi/UI/UIScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Exercises the script-side UI classes against the native objects behind them: a test typically
// makes game objects through the fixture, takes the script wrapper of a native component, acts on
// one side and checks the other. A probe class, registered as a script assembly of its own,
// supplies static listeners whose counters outlive a single test, so SetUp resets them and
// TearDown drops the listeners. The comma expression runs InstallUIModule during static
// initialisation, ahead of the tests that add UI components by name.
const bool g_Installed = (InstallUIModule(), true);
namespace TE = TevloEngine;

// Listeners of the two notifications: static methods, so the delegates need no target.
struct UIProbe : ScriptObject
{
    static inline int s_WillRender = 0;
    static inline std::vector<TE::RectTransform*> s_Driven;
    static void WillRender() { ++s_WillRender; }
    static void Reapply(TE::RectTransform* driven) { s_Driven.push_back(driven); }
    // Raises a script exception, not a plain test failure, so that the caller of the notification
    // has to deal with it.
    static void Throw() { ScriptRaiseCorlib("System", "InvalidOperationException", "listener failed"); }
};

// The strings are what Listener looks the methods up by, so a renamed method must be changed in
// the tests' calls too.
void RegisterUIProbe(ScriptImage* image)
{
    ScriptClassBuilder<UIProbe>(image, "Game", "UIProbe", ScriptGetCorlib().objectClass)
        .Method<&UIProbe::WillRender>("WillRender")
        .Method<&UIProbe::Reapply>("Reapply")
        .Method<&UIProbe::Throw>("Throw");
}

// Makes a new delegate on each call. Two calls with the same name give two distinct objects for
// the same method, which the removal test relies on.
template<class D>
D* Listener(const char* method)
{
    // The static local registers the assembly once, on first use, and must stay ahead of the
    // return, which reads the class slot of UIProbe.
    static ScriptImage* image = [] {
        RtString error;
        ScriptImage* made = ScriptRegisterAssembly("UIBindingTests.dll", &RegisterUIProbe, &error);
        EXPECT_NE(made, nullptr) << error.c_str();
        return made;
    }();
    (void)image;
    // The null target fits static methods. The same lookup arguments serve WillRender, which takes
    // no parameter, and Reapply, which takes one.
    return static_cast<D*>(ScriptDelegateNew(ScriptClassSlot<D>::klass, nullptr, ScriptClassFindMethod(ScriptClassSlot<UIProbe>::klass, method, -1, 0)));
}

class UIBindingTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_Installed);
        UIProbe::s_WillRender = 0;
        UIProbe::s_Driven.clear();
    }
    void TearDown() override
    {
        // The events are static and would carry their listeners into the next test, so they are
        // emptied before the fixture goes down.
        TE::Canvas::willRenderCanvases = nullptr;
        TE::RectTransform::reapplyDrivenProperties = nullptr;
        ScriptComponentFixture::TearDown();
    }
    // Adds the RectTransform before the optional component. A failed step is reported but does not
    // stop the test, and the object is returned all the same.
    GameObject& MakeUI(const char* name, const char* component = nullptr)
    {
        GameObject& go = Make(name);
        std::string error;
        EXPECT_NE(AddComponentFromName(go, "RectTransform", &error), nullptr) << error;
        if (component != nullptr)
        {
            EXPECT_NE(AddComponentFromName(go, component, &error), nullptr) << error;
        }
        return go;
    }
    // The cast is unchecked: the caller must name the script class that belongs to the native
    // object.
    template<class Managed>
    static Managed* W(Object* o)
    {
        return reinterpret_cast<Managed*>(ObjectToScriptingObject(o));
    }
    // Dereferences the conversion without a test, so the object must have come from MakeUI and not
    // from Make.
    static UI::RectTransform& Rect(GameObject& go) { return *UI::AsRectTransform(go.QueryTransform()); }
};
} // namespace

TEST_F(UIBindingTest, TheClassesSitUnderTheirEngineBases)
{
    const struct
    {
        const char* name;
        const char* base;
    } rows[] = {{"RectTransform", "Transform"}, {"Canvas", "Behaviour"}, {"CanvasGroup", "Component"}, {"CanvasRenderer", "Component"}};
    for (const auto& row : rows)
    {
        ScriptingClassPtr klass = GetTestClass("TevloEngine", row.name);
        // Stops the test here, since the next check would work on a null class.
        ASSERT_NE(klass, nullptr) << row.name;
        EXPECT_TRUE(ScriptClassIsSubclassOf(klass, GetTestClass("TevloEngine", row.base))) << row.name;
    }
    for (const char* name : {"RectTransformUtility", "RenderMode", "DrivenTransformProperties", "DrivenRectTransformTracker", "UIVertex"})
        EXPECT_NE(GetTestClass("TevloEngine", name), nullptr) << name;
    // Canvas groups are raycast filters.
    EXPECT_TRUE(ScriptClassIsSubclassOf(GetTestClass("TevloEngine", "CanvasGroup"), GetTestClass("TevloEngine", "ICanvasRaycastFilter")));
    // The wrapper of an engine rect transform is of the script class.
    GameObject& go = MakeUI("panel");
    auto* wrapper = W<ScriptObject>(go.QueryTransform());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->klass, GetTestClass("TevloEngine", "RectTransform"));
    // simpleVert faces back with the default colour and tangent.
    EXPECT_EQ(TE::UIVertex::simpleVert.normal.z, -1.0f);
    EXPECT_EQ(TE::UIVertex::simpleVert.color.a, 255);
    EXPECT_EQ(TE::UIVertex::simpleVert.tangent.w, -1.0f);
}

TEST_F(UIBindingTest, RectTransformValuesGoThroughTheNativeSetters)
{
    GameObject& parent = MakeUI("parent");
    GameObject& child = MakeUI("child");
    child.QueryTransform()->SetParent(parent.QueryTransform(), 0);
    TE::RectTransform* rect = W<TE::RectTransform>(child.QueryTransform());
    rect->set_anchorMin({0.0f, 0.0f});
    rect->set_anchorMax({1.0f, 1.0f});
    rect->set_sizeDelta({0.0f, 0.0f});
    rect->set_pivot({0.5f, 0.5f});
    rect->set_anchoredPosition({3.0f, 4.0f});
    // With anchors from 0 to 1 and no size delta the child fills its parent, which is 100 wide.
    // The pivot of 0.5 puts the left edge at -0.5 * 100 = -50; the anchored position does not
    // enter into it.
    const TE::Rect r = rect->get_rect();
    EXPECT_FLOAT_EQ(r.m_XMin, -50.0f);
    EXPECT_FLOAT_EQ(r.m_Width, 100.0f);
    EXPECT_EQ(Rect(child).GetAnchoredPosition(), Vector2f(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 3.0f);
    // A value that is not finite is refused once and stores nothing.
    LogCapture log;
    // The zero delta from above must survive, and the capture, opened just before, must hold one
    // message and no more.
    rect->set_sizeDelta({std::numeric_limits<float>::quiet_NaN(), 0.0f});
    EXPECT_EQ(Rect(child).GetSizeDelta(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(log.Messages().size(), 1u);

    // The script-side members over them.
    ScriptArrayOf<TE::Vector3>* corners = static_cast<ScriptArrayOf<TE::Vector3>*>(ScriptArrayNew(ScriptClassSlot<TE::Vector3>::klass, 4));
    rect->GetLocalCorners(corners);
    // Corner 2 is the one at the maximum of both axes: -50 + 100 = 50.
    EXPECT_FLOAT_EQ(corners->Data()[2].x, 50.0f);
    EXPECT_FLOAT_EQ(corners->Data()[2].y, 50.0f);
    // Empties the capture so that the refusal of the NaN cannot be mixed up with the message
    // expected next.
    log.Clear();
    rect->GetWorldCorners(nullptr);
    EXPECT_TRUE(log.Contains("Calling GetWorldCorners with an array that is null or has less than 4 elements."));
    rect->SetInsetAndSizeFromParentEdge(TE::RectTransformEdge::Right, 10.0f, 30.0f);
    EXPECT_EQ(Rect(child).GetAnchorMin().x, 1.0f);
    // The right edge puts both horizontal anchors at 1. The pivot then lies the inset plus half
    // the size to the left: -(10 + 15) = -25.
    EXPECT_FLOAT_EQ(Rect(child).GetAnchoredPosition().x, -10.0f - 30.0f * 0.5f);
    rect->SetSizeWithCurrentAnchors(TE::RectTransformAxis::Vertical, 40.0f);
    // The vertical anchors still span the parent, as the inset call changed only the horizontal
    // axis. The delta is therefore the wanted size less the parent's: 40 - 100 = -60.
    EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().y, 40.0f - 100.0f);
}

TEST_F(UIBindingTest, CanvasCallsReadTheRoot)
{
    GameObject& rootObject = MakeUI("root", "Canvas");
    auto& root = *static_cast<UI::Canvas*>(rootObject.QueryComponent(UI::Canvas::kClassID));
    root.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    GameObject& nestedObject = MakeUI("nested", "Canvas");
    // From here on the second canvas is nested, and its render mode is expected to be that of the
    // root, where alone it was set.
    nestedObject.QueryTransform()->SetParent(rootObject.QueryTransform(), 0);
    auto& nested = *static_cast<UI::Canvas*>(nestedObject.QueryComponent(UI::Canvas::kClassID));
    TE::Canvas* managed = W<TE::Canvas>(&nested);
    EXPECT_EQ(managed->get_renderMode(), TE::RenderMode::ScreenSpaceOverlay);
    EXPECT_FALSE(managed->get_isRootCanvas());
    EXPECT_TRUE(W<TE::Canvas>(&root)->get_isRootCanvas());
    EXPECT_EQ(managed->get_worldCamera(), nullptr);
    managed->set_scaleFactor(2.0f);
    // The scale was written through the nested wrapper but must arrive at the root, and reading it
    // back through the nested one gives the same 2.
    EXPECT_FLOAT_EQ(root.GetScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(managed->get_scaleFactor(), 2.0f);
    managed->set_referencePixelsPerUnit(0.0f);
    // Zero is raised to a small positive minimum instead of being stored.
    EXPECT_FLOAT_EQ(managed->get_referencePixelsPerUnit(), 0.0001f);
    EXPECT_FALSE(managed->get_pixelPerfect());
    // Compared with the manager's current number of canvas IDs, so the test does not depend on how
    // many canvases are registered.
    EXPECT_EQ(managed->get_renderOrder(), int32_t(UI::GetCanvasManager().GetCanvasIDs().size()));
    nested.SetSortingOrder(-7);
    EXPECT_EQ(managed->get_sortingOrder(), -7);
    EXPECT_EQ(managed->get_cachedSortingLayerValue(), 0);
}

TEST_F(UIBindingTest, CanvasRendererCallsReachTheRenderer)
{
    GameObject& go = MakeUI("image", "CanvasRenderer");
    auto& renderer = *static_cast<UI::CanvasRenderer*>(go.QueryComponent(UI::CanvasRenderer::kClassID));
    TE::CanvasRenderer* managed = W<TE::CanvasRenderer>(&renderer);
    managed->SetColor({0.5f, 0.25f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(managed->GetColor().g, 0.25f);
    managed->set_isMask(true);
    EXPECT_TRUE(renderer.GetIsMask());
    // The image was never put under a canvas, and its depth reads as -1.
    EXPECT_EQ(managed->get_absoluteDepth(), -1);

    // Six elements leave room for a requested size on either side of the length.
    auto* array = static_cast<ScriptArrayOf<TE::UIVertex>*>(ScriptArrayNew(ScriptClassSlot<TE::UIVertex>::klass, 6));
    for (uintptr_t i = 0; i < array->length; ++i)
        array->Data()[i] = TE::UIVertex::simpleVert;
    struct Case
    {
        int32_t size;
        int expected;
    };
    // min(size, length); a negative size and more than 65535 give none.
    const Case cases[] = {{4, 4}, {100, 6}, {-1, 0}, {0, 0}, {65536, 0}};
    for (const Case& c : cases)
    {
        // A capture for each case ties the warning to the size that caused it: it must appear for
        // 65536 and be absent for the other four.
        LogCapture log;
        managed->SetVertices(array, c.size);
        EXPECT_EQ(renderer.GetVertexCount(), c.expected) << c.size;
        EXPECT_EQ(log.Contains("Number of vertices set exceeds 65535, rendering of this element will be skipped"), c.size > 65535);
    }
    // The null array wins over the positive size.
    managed->SetVertices(nullptr, 3);
    EXPECT_EQ(renderer.GetVertexCount(), 0);
    // The list form; a null list raises.
    auto* list = static_cast<ScriptListOf<TE::UIVertex>*>(ScriptObjectNew(ScriptGetGenericListClass(ScriptClassSlot<TE::UIVertex>::klass)));
    list->_items = array;
    // The size is one less than the backing array's length, so the result of 5 shows that the
    // list's count is used and not its capacity.
    list->_size = 5;
    managed->SetVertices(list);
    EXPECT_EQ(renderer.GetVertexCount(), 5);
    // Finding the name at position 0 is a prefix test, which leaves the rest of the exception text
    // free.
    EXPECT_EQ(RaisedBy([&] { managed->SetVertices(static_cast<ScriptListOf<TE::UIVertex>*>(nullptr)); }).rfind("System.NullReferenceException", 0), 0u);
    managed->Clear();
    EXPECT_EQ(renderer.GetVertexCount(), 0);
    // Clear resets the colour along with the vertices: green was set to 0.25 at the start of the
    // test.
    EXPECT_FLOAT_EQ(renderer.GetColor().g, 1.0f);
}

TEST_F(UIBindingTest, GroupsAndTheUtilityAnswerFromTheNativeLayer)
{
    GameObject& go = MakeUI("group", "CanvasGroup");
    auto& group = *static_cast<UI::CanvasGroup*>(go.QueryComponent(UI::CanvasGroup::kClassID));
    TE::CanvasGroup* managed = W<TE::CanvasGroup>(&group);
    EXPECT_TRUE(managed->get_interactable());
    group.SetBlocksRaycasts(false);
    EXPECT_FALSE(managed->get_blocksRaycasts());
    // Once the group stops blocking raycasts it turns the location down, here even without a
    // camera.
    EXPECT_FALSE(managed->IsRaycastLocationValid({0, 0}, nullptr));
    group.SetIgnoreParentGroups(true);
    EXPECT_TRUE(managed->get_ignoreParentGroups());

    Rect(go).SetPivot(Vector2f(0.0f, 0.0f));
    // With the pivot at the lower left corner and no parent, the rectangle runs from (0, 0) to
    // (100, 50). The points below are chosen against these limits.
    Rect(go).SetSizeDelta(Vector2f(100.0f, 50.0f));
    TE::RectTransform* rect = W<TE::RectTransform>(go.QueryTransform());
    // A point exactly on the right edge still counts as inside, while half a unit further does
    // not.
    EXPECT_TRUE(TE::RectTransformUtility::RectangleContainsScreenPoint(rect, {100.0f, 25.0f}, nullptr));
    EXPECT_FALSE(TE::RectTransformUtility::RectangleContainsScreenPoint(rect, {100.5f, 25.0f}, nullptr));
    // A null rectangle sets no limit, so even a point with a negative coordinate is contained.
    EXPECT_TRUE(TE::RectTransformUtility::RectangleContainsScreenPoint(nullptr, {-5.0f, 0.0f}, nullptr));
    const TE::Vector2 same = TE::RectTransformUtility::PixelAdjustPoint({10.4f, 2.0f}, rect, nullptr);
    // Without a canvas there is no pixel grid to adjust to, so 10.4 is not rounded.
    EXPECT_FLOAT_EQ(same.x, 10.4f);
    const TE::Rect adjusted = TE::RectTransformUtility::PixelAdjustRect(rect, nullptr);
    EXPECT_FLOAT_EQ(adjusted.m_Width, 100.0f);
    TE::Vector2 local{};
    EXPECT_TRUE(TE::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {20.0f, 10.0f}, nullptr, &local));
    // The pivot sits at the screen origin, so local and screen coordinates agree.
    EXPECT_FLOAT_EQ(local.x, 20.0f);
    TE::RectTransformUtility::FlipLayoutOnAxis(rect, 0, false, true);
    // Flipping mirrors the pivot on the chosen axis: 1 - 0 = 1.
    EXPECT_FLOAT_EQ(Rect(go).GetPivot().x, 1.0f);
    TE::RectTransformUtility::FlipLayoutAxes(rect, true, false);
    // Width and height change places, from 100 by 50 to 50 by 100.
    EXPECT_EQ(Rect(go).GetSizeDelta(), Vector2f(50.0f, 100.0f));
}

TEST_F(UIBindingTest, AWrongClassOrDestroyedSelfRaisesTheNullReference)
{
    GameObject& plain = Make("plain");
    // The cast gets a plain transform's wrapper past the C++ types, so the refusal has to come
    // from the call's own conversion of self.
    auto* wrongRect = reinterpret_cast<TE::RectTransform*>(ObjectToScriptingObject(plain.QueryTransform()));
    EXPECT_EQ(RaisedBy([&] { wrongRect->get_rect(); }).rfind("System.NullReferenceException", 0), 0u);
    GameObject& go = MakeUI("image", "CanvasRenderer");
    Component* renderer = go.QueryComponent(UI::CanvasRenderer::kClassID);
    TE::CanvasRenderer* managed = W<TE::CanvasRenderer>(renderer);
    auto* wrongCanvas = reinterpret_cast<TE::Canvas*>(managed);
    EXPECT_EQ(RaisedBy([&] { wrongCanvas->get_scaleFactor(); }).rfind("System.NullReferenceException", 0), 0u);
    // Only the native renderer goes; the test still holds the wrapper, and a call through it must
    // raise instead of reaching the destroyed object.
    DestroyObjectChecked(renderer, true);
    EXPECT_EQ(RaisedBy([&] { managed->Clear(); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(UIBindingTest, TheCanvasLayerCallsTheNotificationsByName)
{
    TE::Canvas::add_willRenderCanvases(Listener<TE::WillRenderCanvases>("WillRender"));
    // The same method added a second time is not merged with the first: one run of the hook must
    // count 2.
    TE::Canvas::add_willRenderCanvases(Listener<TE::WillRenderCanvases>("WillRender"));
    // Taking the entry from the player loop's table lets the test run the step of a frame without
    // running the loop.
    PlayerLoopHookFunction hook = GetPlayerLoopHooks()->entries[kHookUIWillRenderCanvases];
    ASSERT_NE(hook, nullptr);
    hook();
    EXPECT_EQ(UIProbe::s_WillRender, 2);
    // The delegate passed here is new, so removal must go by method and target, not by identity.
    // It takes away one of the two listeners, and the next update brings the count from 2 to 3.
    TE::Canvas::remove_willRenderCanvases(Listener<TE::WillRenderCanvases>("WillRender"));
    TE::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(UIProbe::s_WillRender, 3);
    // A listener that throws is logged; the frame goes on.
    TE::Canvas::add_willRenderCanvases(Listener<TE::WillRenderCanvases>("Throw"));
    {
        LogCapture log;
        // The script exception must end inside the hook; were it to escape, the test would not get
        // past this line.
        hook();
        EXPECT_TRUE(log.Contains("listener failed"));
    }

    TE::RectTransform::add_reapplyDrivenProperties(Listener<TE::ReapplyDrivenProperties>("Reapply"));
    GameObject& go = MakeUI("driven");
    // Making the object may already have notified the listener, so the record is emptied to count
    // only the call that AwakeFromLoad causes.
    UIProbe::s_Driven.clear();
    Rect(go).AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(UIProbe::s_Driven.size(), 1u);
    // Pointer equality holds because the listener receives the object's existing wrapper, not a
    // second one.
    EXPECT_EQ(UIProbe::s_Driven[0], W<TE::RectTransform>(go.QueryTransform()));
}
