// Layout through the canvas update: sizes combined by priority, the
// horizontal and vertical groups' shares and placements, and the rebuild's
// root at the outermost group.
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptFuncDelegate.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine::UI
{
// A change the next FixedElement to calculate makes, once.
std::function<void()>& LayoutChange()
{
    static std::function<void()> change;
    return change;
}

// A change the next recording controller to set its vertical layout makes,
// once.
std::function<void()>& PlacementChange()
{
    static std::function<void()> change;
    return change;
}

// A layout element of priority 0 with the sizes a test gives it.
struct FixedElement : EventSystems::UIBehaviour
{
    float minWidth, preferredWidth, flexibleWidth;
    void CalculateLayoutInputHorizontal()
    {
        if (auto change = std::exchange(LayoutChange(), {}))
            change();
    }
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return minWidth; }
    float get_preferredWidth() { return preferredWidth; }
    float get_flexibleWidth() { return flexibleWidth; }
    float get_minHeight() { return minWidth; }
    float get_preferredHeight() { return preferredWidth; }
    float get_flexibleHeight() { return flexibleWidth; }
    int32_t get_layoutPriority() { return 0; }
};

// Every call the layout makes on a user's element or controller, as short
// tokens: "<tag>.<call>" with the call cH/cV (calculate), sH/sV (set), p
// (priority) and mw, pw, fw, mh, ph, fh (the size getters).
std::string& LayoutCalls()
{
    static std::string calls;
    return calls;
}

// A layout element and controller (a self controller when `self` is set)
// that records what it is asked. Asked for its priority, it disables
// `disableWhenAsked` once.
struct RecordingElementBase : EventSystems::UIBehaviour
{
    int32_t tag;
    float size;
    Behaviour* disableWhenAsked;
    void Record(const char* call)
    {
        LayoutCalls() += char(tag);
        LayoutCalls() += '.';
        LayoutCalls() += call;
        LayoutCalls() += ' ';
    }
    void CalculateLayoutInputHorizontal() { Record("cH"); }
    void CalculateLayoutInputVertical() { Record("cV"); }
    void SetLayoutHorizontal() { Record("sH"); }
    // Then the change LayoutChange holds, once.
    void SetLayoutVertical()
    {
        Record("sV");
        if (auto change = std::exchange(PlacementChange(), {}))
            change();
    }
    float get_minWidth() { return Record("mw"), size; }
    float get_preferredWidth() { return Record("pw"), size; }
    float get_flexibleWidth() { return Record("fw"), -1.0f; }
    float get_minHeight() { return Record("mh"), size; }
    float get_preferredHeight() { return Record("ph"), size; }
    float get_flexibleHeight() { return Record("fh"), -1.0f; }
    int32_t get_layoutPriority()
    {
        Record("p");
        if (Behaviour* b = std::exchange(disableWhenAsked, nullptr))
            b->set_enabled(false);
        return 1;
    }
};
struct RecordingElement : RecordingElementBase
{
};
struct RecordingFitter : RecordingElementBase
{
};

// Library elements whose class overrides one getter: the override is what
// the layout reads.
struct WiderElement : LayoutElement
{
    float get_preferredWidth() { return 99.0f; }
};
struct FirstElement : LayoutElement
{
    int32_t get_layoutPriority() { return 2; }
};

// A script's reading of one layout property, for GetLayoutProperty.
struct LayoutReaders : ScriptObject
{
    static float PreferredWidthOf(ILayoutElement* e)
    {
        static const ScriptMethod* getter =
            ScriptClassFindMethod(ScriptClassSlot<ILayoutElement>::klass, "get_preferredWidth", 0, kScriptFindThisClassOnly);
        return Support::CallOverride<float>(reinterpret_cast<Component*>(ScriptNullCheck(e)), getter);
    }
};
} // namespace TevloEngine::UI

void RegisterLayoutTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<RecordingElementBase>(image, "UITests", "RecordingElementBase", ScriptClassSlot<TevloEngine::EventSystems::UIBehaviour>::klass)
        .Field("tag", &RecordingElementBase::tag)
        .Field("size", &RecordingElementBase::size)
        .Field("disableWhenAsked", &RecordingElementBase::disableWhenAsked)
        .Method<&RecordingElementBase::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal")
        .Method<&RecordingElementBase::CalculateLayoutInputVertical>("CalculateLayoutInputVertical")
        .Method<&RecordingElementBase::SetLayoutHorizontal>("SetLayoutHorizontal")
        .Method<&RecordingElementBase::SetLayoutVertical>("SetLayoutVertical")
        .Method<&RecordingElementBase::get_minWidth>("get_minWidth")
        .Method<&RecordingElementBase::get_preferredWidth>("get_preferredWidth")
        .Method<&RecordingElementBase::get_flexibleWidth>("get_flexibleWidth")
        .Method<&RecordingElementBase::get_minHeight>("get_minHeight")
        .Method<&RecordingElementBase::get_preferredHeight>("get_preferredHeight")
        .Method<&RecordingElementBase::get_flexibleHeight>("get_flexibleHeight")
        .Method<&RecordingElementBase::get_layoutPriority>("get_layoutPriority");
    ScriptClassBuilder<WiderElement>(image, "UITests", "WiderElement", ScriptClassSlot<LayoutElement>::klass)
        .Method<&WiderElement::get_preferredWidth>("get_preferredWidth", kScriptMethodPublic | kScriptMethodVirtual);
    ScriptClassBuilder<LayoutReaders>(image, "UITests", "LayoutReaders", ScriptGetCorlib().objectClass)
        .Method<&LayoutReaders::PreferredWidthOf>("PreferredWidthOf");
    ScriptClassBuilder<FirstElement>(image, "UITests", "FirstElement", ScriptClassSlot<LayoutElement>::klass)
        .Method<&FirstElement::get_layoutPriority>("get_layoutPriority", kScriptMethodPublic | kScriptMethodVirtual);
    ScriptClassBuilder<RecordingElement>(image, "UITests", "RecordingElement", ScriptClassSlot<RecordingElementBase>::klass)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Interface(ScriptClassSlot<ILayoutController>::klass);
    ScriptClassBuilder<RecordingFitter>(image, "UITests", "RecordingFitter", ScriptClassSlot<RecordingElementBase>::klass)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Interface(ScriptClassSlot<ILayoutController>::klass)
        .Interface(ScriptClassSlot<ILayoutSelfController>::klass);
    ScriptClassBuilder<FixedElement>(image, "UITests", "FixedElement", ScriptClassSlot<TevloEngine::EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Field("minWidth", &FixedElement::minWidth)
        .Field("preferredWidth", &FixedElement::preferredWidth)
        .Field("flexibleWidth", &FixedElement::flexibleWidth)
        .Method<&FixedElement::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal")
        .Method<&FixedElement::CalculateLayoutInputVertical>("CalculateLayoutInputVertical")
        .Method<&FixedElement::get_minWidth>("get_minWidth")
        .Method<&FixedElement::get_preferredWidth>("get_preferredWidth")
        .Method<&FixedElement::get_flexibleWidth>("get_flexibleWidth")
        .Method<&FixedElement::get_minHeight>("get_minHeight")
        .Method<&FixedElement::get_preferredHeight>("get_preferredHeight")
        .Method<&FixedElement::get_flexibleHeight>("get_flexibleHeight")
        .Method<&FixedElement::get_layoutPriority>("get_layoutPriority");
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::FixedElement;
using TE::UI::LayoutUtility;

class LayoutTest : public UILibraryTest
{
protected:
    FixedElement* Element(GameObject& go, float min, float preferred, float flexible)
    {
        FixedElement* e = Add<FixedElement>(go);
        e->minWidth = min;
        e->preferredWidth = preferred;
        e->flexibleWidth = flexible;
        return e;
    }
    // Left edge and width of a child the group placed.
    static std::pair<float, float> Placed(GameObject& child)
    {
        const Vector2f pos = Rect(child).GetAnchoredPosition(), size = Rect(child).GetSizeDelta();
        const float pivot = Rect(child).GetPivot().x;
        return {pos.x - size.x * pivot, size.x};
    }
    static void Update() { TE::Canvas::SendWillRenderCanvases(); }
    TE::RectTransform* ScriptRect(GameObject& go) { return Managed<TE::RectTransform>(go.QueryTransform()); }
};
} // namespace

TEST_F(LayoutTest, SizesCombineByPriorityAndPreferredIsNeverBelowMinimum)
{
    GameObject& go = MakeUI("element");
    Element(go, 50, 30, -1);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ScriptRect(go)), 50);
    EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(ScriptRect(go)), 0); // unspecified: the default
    // Priority 1 with -1 keeps the priority-0 value; with 200 it wins.
    auto* override = Add<TE::UI::LayoutElement>(go);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(ScriptRect(go)), 50);
    override->set_minWidth(20);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(ScriptRect(go)), 20);
    override->set_enabled(false);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(ScriptRect(go)), 50);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(nullptr), 0);
}

TEST_F(LayoutTest, AHorizontalGroupSharesItsWidth)
{
    struct Case
    {
        float width;
        bool expand;
        int alignment;
        float x[3];
        float w;
    } cases[] = {
        {55, false, 0, {0, 20, 40}, 15},
        {100, true, 0, {0, 35, 70}, 30},
        {100, false, 4, {15, 40, 65}, 20},
        {30, false, 0, {0, 15, 30}, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        GameObject& group = MakeUI("group");
        Size(group, c.width, 50);
        auto* h = Add<TE::UI::HorizontalLayoutGroup>(group);
        h->set_spacing(5);
        h->set_childForceExpandWidth(c.expand);
        h->set_childAlignment(TE::TextAnchor(c.alignment));
        std::vector<GameObject*> children;
        for (int i = 0; i < 3; ++i)
        {
            GameObject& child = MakeUI("child", &group);
            Element(child, 10, 20, 0);
            children.push_back(&child);
        }
        Update();
        EXPECT_FLOAT_EQ(h->get_minWidth(), 40);
        EXPECT_FLOAT_EQ(h->get_preferredWidth(), 70);
        for (int i = 0; i < 3; ++i)
        {
            const auto [x, w] = Placed(*children[size_t(i)]);
            EXPECT_FLOAT_EQ(x, c.x[i]) << i;
            EXPECT_FLOAT_EQ(w, c.w) << i;
        }
        // An inactive child takes no part.
        children[1]->SetActive(false);
        h->SetDirty();
        Update();
        EXPECT_FLOAT_EQ(h->get_minWidth(), 25);
    }
}

TEST_F(LayoutTest, AVerticalGroupStacksDownFromItsPaddingAndTheRebuildStartsAtTheOutermostGroup)
{
    GameObject& outer = MakeUI("outer");
    Size(outer, 100, 200);
    auto* v = Add<TE::UI::VerticalLayoutGroup>(outer);
    v->get_padding()->set_top(7);
    v->set_childForceExpandHeight(false);
    GameObject& middle = MakeUI("middle", &outer);
    Add<TE::UI::VerticalLayoutGroup>(middle);
    GameObject& inner = MakeUI("inner", &middle);
    Add<TE::UI::VerticalLayoutGroup>(inner);
    GameObject& leaf = MakeUI("leaf", &inner);
    Element(leaf, 10, 20, 0);
    Update();
    // The middle group's top edge lies 7 below the outer group's top.
    const Vector2f pos = Rect(middle).GetAnchoredPosition(), size = Rect(middle).GetSizeDelta();
    const float top = -(pos.y + size.y * (1.0f - Rect(middle).GetPivot().y)); // anchored to the top edge
    EXPECT_FLOAT_EQ(top, 7);
    // The nested groups force-expand their children, so the middle group is
    // flexible and takes the surplus: 200 - 7 padding.
    EXPECT_FLOAT_EQ(size.y, 193);
    // Marking the leaf queues the outermost group's rect.
    TE::UI::LayoutRebuilder::MarkLayoutForRebuild(ScriptRect(leaf));
    TE::RectTransform* root = ScriptRect(outer);
    EXPECT_GE(ScriptHashedFind(TE::UI::LayoutRebuilder::s_Queued, &root), 0);
    TE::RectTransform* inside = ScriptRect(inner);
    EXPECT_LT(ScriptHashedFind(TE::UI::LayoutRebuilder::s_Queued, &inside), 0);
    Update();
}

TEST_F(LayoutTest, EveryChangeToTheLayoutComponentsIsSeenByTheNextRebuild)
{
    // A vertical group of two children with elements of preferred height 20
    // each, and `spare` (30) outside it. Each change is made between two
    // rebuilds, or by an element during the first rebuild's calculation; the
    // group's preferred height after the next rebuild must follow it.
    struct Scene
    {
        GameObject *group, *a, *b, *spare;
        FixedElement *elementA, *elementB;
    };
    struct Case
    {
        const char* name;
        bool bStartsDisabled;
        std::function<void(Scene&)> change;
        float before, after;
    } cases[] = {
        {"add", false, [this](Scene& s) { Element(*s.a, 0, 50, 0); }, 40, 70},
        {"remove", false, [](Scene& s) { TE::Object::DestroyImmediate(s.elementB, false); }, 40, 20},
        {"destroy", false, [this](Scene& s) { TE::Object::DestroyImmediate(Managed<TE::GameObject>(s.b), false); }, 40, 20},
        {"disable", false, [](Scene& s) { s.elementB->set_enabled(false); }, 40, 20},
        {"enable", true, [](Scene& s) { s.elementB->set_enabled(true); }, 20, 40},
        {"deactivate", false, [](Scene& s) { s.b->SetActive(false); }, 40, 20},
        {"reparent", false, [](Scene& s) { s.spare->QueryTransform()->SetParent(s.group->QueryTransform()); }, 40, 70},
        // Values are read afresh whatever the components.
        {"value", false, [](Scene& s) { s.elementA->preferredWidth = 35; }, 40, 55},
    };
    for (const Case& c : cases)
        for (const bool midPass : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (midPass ? " during a rebuild" : " between rebuilds"));
            Scene s{};
            s.group = &MakeUI("group");
            Size(*s.group, 100, 200);
            auto* v = Add<TE::UI::VerticalLayoutGroup>(*s.group);
            v->set_childForceExpandHeight(false);
            s.a = &MakeUI("a", s.group);
            s.b = &MakeUI("b", s.group);
            s.spare = &MakeUI("spare");
            s.elementA = Element(*s.a, 0, 20, 0);
            s.elementB = Element(*s.b, 0, 20, 0);
            Element(*s.spare, 0, 30, 0);
            if (c.bStartsDisabled)
                s.elementB->set_enabled(false);
            Update();
            EXPECT_FLOAT_EQ(v->get_preferredHeight(), c.before);
            if (midPass)
            {
                TE::UI::LayoutChange() = [&] { c.change(s); };
                v->SetDirty();
                Update();
                EXPECT_FALSE(TE::UI::LayoutChange());
            }
            else
                c.change(s);
            v->SetDirty();
            Update();
            EXPECT_FLOAT_EQ(v->get_preferredHeight(), c.after);
        }
}

TEST_F(LayoutTest, AChangeAfterTheGroupsSizesAndBeforeItPlacesItsChildrenIsSeenByThePlacement)
{
    // A vertical group of children a and b (elements of preferred height
    // 20) with a self controller that makes each change after the group
    // summed its children's heights and before it places them: the totals
    // stay those summed (40, all children at their preferred height), each
    // child's own height follows the change.
    struct Scene
    {
        GameObject *a, *b;
        FixedElement *elementA, *elementB;
    };
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> change;
        float heightA, heightB;
    } cases[] = {
        {"nothing", [](Scene&) {}, 20, 20},
        {"add", [this](Scene& s) { Element(*s.a, 0, 50, 0); }, 50, 20},
        {"remove", [](Scene& s) { TE::Object::DestroyImmediate(s.elementB, false); }, 20, 0},
        {"disable", [](Scene& s) { s.elementB->set_enabled(false); }, 20, 0},
        {"deactivate", [](Scene& s) { s.b->SetActive(false); }, 20, 0},
        {"value", [](Scene& s) { s.elementA->preferredWidth = 35; }, 35, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& group = MakeUI("group");
        Size(group, 100, 200);
        auto* v = Add<TE::UI::VerticalLayoutGroup>(group);
        v->set_childForceExpandHeight(false);
        Add<TE::UI::RecordingFitter>(group)->tag = 'F';
        Scene s{&MakeUI("a", &group), &MakeUI("b", &group), nullptr, nullptr};
        s.elementA = Element(*s.a, 0, 20, 0);
        s.elementB = Element(*s.b, 0, 20, 0);
        Update();
        TE::UI::PlacementChange() = [&] { c.change(s); };
        v->SetDirty();
        Update();
        EXPECT_FALSE(TE::UI::PlacementChange());
        EXPECT_FLOAT_EQ(v->get_preferredHeight(), 40);
        EXPECT_FLOAT_EQ(Rect(*s.a).GetSizeDelta().y, c.heightA);
        EXPECT_FLOAT_EQ(Rect(*s.b).GetSizeDelta().y, c.heightB);
        // b follows a, from the top edge down.
        const Vector2f pos = Rect(*s.b).GetAnchoredPosition(), size = Rect(*s.b).GetSizeDelta();
        EXPECT_FLOAT_EQ(-(pos.y + size.y * (1.0f - Rect(*s.b).GetPivot().y)), c.heightA);
        TE::Object::DestroyImmediate(Managed<TE::GameObject>(&group), false);
    }
    TE::UI::LayoutCalls().clear();
}

TEST_F(LayoutTest, UserElementsAndControllersSeeTheWalksCallsInOrder)
{
    // A vertical group (no forced expansion) over: `a` with user elements A
    // and B around a library element; `b` with a user self controller F
    // listed after a user element C; `c` with ten user elements D0..D9, more
    // than fit in the walks' own room; `d` with only a library element.
    GameObject& group = MakeUI("group");
    Size(group, 100, 400);
    auto* v = Add<TE::UI::VerticalLayoutGroup>(group);
    v->set_childForceExpandHeight(false);
    v->set_childForceExpandWidth(false);
    auto recording = [this](GameObject& go, bool fitter, char tag, float size) {
        TE::UI::RecordingElementBase* r = fitter ? static_cast<TE::UI::RecordingElementBase*>(Add<TE::UI::RecordingFitter>(go))
                                                 : Add<TE::UI::RecordingElement>(go);
        r->tag = tag;
        r->size = size;
        return r;
    };
    GameObject& a = MakeUI("a", &group);
    recording(a, false, 'A', 10);
    Add<TE::UI::LayoutElement>(a)->set_preferredHeight(30);
    recording(a, false, 'B', 12);
    GameObject& b = MakeUI("b", &group);
    recording(b, false, 'C', 20);
    recording(b, true, 'F', 5);
    GameObject& c = MakeUI("c", &group);
    for (int i = 0; i < 10; ++i)
        recording(c, false, char('0' + i), float(i));
    GameObject& d = MakeUI("d", &group);
    Add<TE::UI::LayoutElement>(d)->set_preferredHeight(15);
    Update();
    TE::UI::LayoutCalls().clear();
    v->SetDirty();
    Update();
    // Per child along one axis, each element is asked for its priority,
    // then its min, preferred and flexible size.
    auto axis = [](const std::string& tags, char a) {
        std::string out;
        for (char t : tags)
        {
            out += std::string(1, t) + ".p ";
            out += std::string(1, t) + ".m" + a + " ";
            out += std::string(1, t) + ".p" + a + " ";
            out += std::string(1, t) + ".f" + a + " ";
        }
        return out;
    };
    const std::string all = "ABCF0123456789";
    auto calculate = [&](const char* call) {
        std::string out;
        for (char t : all)
            out += std::string(1, t) + "." + call + " ";
        return out;
    };
    auto set = [](const char* call) {
        // The self controller before the other controllers of its rect.
        std::string out = std::string("A.") + call + " B." + call + " F." + call + " C." + call + " ";
        for (char t : std::string("0123456789"))
            out += std::string(1, t) + "." + call + " ";
        return out;
    };
    // Calculation: the children's elements, then the group over them; control:
    // the group placing its children, then the children's controllers.
    const std::string expected = calculate("cH") + axis(all, 'w') + axis(all, 'w') + set("sH") + calculate("cV") +
        axis(all, 'h') + axis(all, 'h') + set("sV");
    EXPECT_EQ(TE::UI::LayoutCalls(), expected);
    // The group's sizes take the highest priority per child: a 30 (the
    // library element, also priority 1, is larger), b 20, c 9, d 15.
    EXPECT_FLOAT_EQ(v->get_preferredHeight(), 74);
    TE::UI::LayoutCalls().clear();
}

TEST_F(LayoutTest, AnElementDisabledByAnEarlierOnesGetterIsPassedOver)
{
    // On one rect: a library element, a user element whose priority getter
    // disables the next one, and that next one (a library element of the
    // same priority with a larger size).
    GameObject& go = MakeUI("element");
    Add<TE::UI::LayoutElement>(go)->set_preferredWidth(10);
    auto* user = Add<TE::UI::RecordingElement>(go);
    user->tag = 'U';
    user->size = 20;
    auto* later = Add<TE::UI::LayoutElement>(go);
    later->set_preferredWidth(50);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ScriptRect(go)), 50);
    user->disableWhenAsked = later;
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ScriptRect(go)), 20);
    EXPECT_FALSE(later->get_enabled());
    TE::UI::LayoutCalls().clear();
}

TEST_F(LayoutTest, ARootDestroyedByAnElementDuringItsRebuildEndsTheWalk)
{
    // The first child's element destroys the whole group while the walk is
    // between the group's children: the walk must not read the destroyed
    // transform (it ends with an exception, which the update logs), and the
    // next updates run on.
    GameObject& group = MakeUI("group");
    Size(group, 100, 200);
    auto* v = Add<TE::UI::VerticalLayoutGroup>(group);
    GameObject& a = MakeUI("a", &group);
    GameObject& b = MakeUI("b", &group);
    Element(a, 0, 20, 0);
    Element(b, 0, 20, 0);
    Update();
    const int groupID = group.GetInstanceID();
    TE::GameObject* managed = Managed<TE::GameObject>(&group);
    TE::UI::LayoutChange() = [managed] { TE::Object::DestroyImmediate(managed, false); };
    v->SetDirty();
    Update();
    EXPECT_FALSE(TE::UI::LayoutChange());
    EXPECT_EQ(Object::FindObjectByInstanceID(groupID), nullptr);
    Update();
}

TEST_F(LayoutTest, AnOverriddenGetterOfALibraryElementIsTheOneRead)
{
    GameObject& go = MakeUI("element");
    Add<TE::UI::LayoutElement>(go)->set_preferredWidth(50);
    auto* wider = Add<TE::UI::WiderElement>(go);
    wider->set_preferredWidth(10);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ScriptRect(go)), 99);
    // Priority 2 wins over the others' 1, whatever their sizes.
    auto* first = Add<TE::UI::FirstElement>(go);
    first->set_preferredWidth(7);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ScriptRect(go)), 7);
    first->set_preferredWidth(-1);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(ScriptRect(go)), 99);
}

// Each of the six sizes of a library element comes from its own field: read
// alone through LayoutUtility, by a group that sums its children, and by
// the placement of the child; on the library's class and on a subclass
// that overrides another getter.
TEST_F(LayoutTest, EachSizeOfALayoutElementIsTheOneItsFieldHolds)
{
    struct Case
    {
        const char* size;
        float (*utility)(TE::RectTransform*);
        float (TE::UI::LayoutGroup::*group)();
        float expected;
    } cases[] = {
        {"min width", &LayoutUtility::GetMinWidth, &TE::UI::LayoutGroup::get_minWidth, 11},
        {"preferred width", &LayoutUtility::GetPreferredWidth, &TE::UI::LayoutGroup::get_preferredWidth, 22},
        {"flexible width", &LayoutUtility::GetFlexibleWidth, &TE::UI::LayoutGroup::get_flexibleWidth, 3},
        {"min height", &LayoutUtility::GetMinHeight, &TE::UI::LayoutGroup::get_minHeight, 44},
        {"preferred height", &LayoutUtility::GetPreferredHeight, &TE::UI::LayoutGroup::get_preferredHeight, 55},
        {"flexible height", &LayoutUtility::GetFlexibleHeight, &TE::UI::LayoutGroup::get_flexibleHeight, 0.5f},
    };
    for (bool subclass : {false, true})
    {
        SCOPED_TRACE(subclass ? "subclass" : "library element");
        GameObject& group = MakeUI("group");
        Size(group, 100, 300);
        auto* v = Add<TE::UI::VerticalLayoutGroup>(group);
        v->set_childForceExpandWidth(false);
        v->set_childForceExpandHeight(false);
        GameObject& child = MakeUI("child", &group);
        TE::UI::LayoutElement* e = subclass ? Add<TE::UI::FirstElement>(child) : Add<TE::UI::LayoutElement>(child);
        e->set_minWidth(11);
        e->set_preferredWidth(22);
        e->set_flexibleWidth(3);
        e->set_minHeight(44);
        e->set_preferredHeight(55);
        e->set_flexibleHeight(0.5f);
        Update();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.size);
            EXPECT_FLOAT_EQ(c.utility(ScriptRect(child)), c.expected);
            EXPECT_FLOAT_EQ((v->*c.group)(), c.expected);
        }
        // Flexible on both axes: the full width, and all the height the
        // group has.
        EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().x, 100);
        EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().y, 300);
        // Without flexible sizes: the preferred ones.
        e->set_flexibleWidth(-1);
        e->set_flexibleHeight(0);
        Update();
        EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().x, 22);
        EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().y, 55);
        // Below the minimum total the minimum.
        Size(group, 5, 30);
        Update();
        EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().x, 11);
        EXPECT_FLOAT_EQ(Rect(child).GetSizeDelta().y, 44);
    }
}

// A script's own property reader, through GetLayoutProperty found by name:
// the highest priority that gives a value wins and is named as the source.
TEST_F(LayoutTest, GetLayoutPropertyFoundByNameCombinesAScriptsReadingAndNamesItsSource)
{
    GameObject& go = MakeUI("element");
    FixedElement* fixed = Element(go, 50, 30, -1);
    auto* over = Add<TE::UI::LayoutElement>(go);
    ScriptClass* utility = ScriptClassSlot<LayoutUtility>::klass;
    ScriptClass* element = ScriptClassSlot<TE::UI::ILayoutElement>::klass;
    ScriptClass* func = ScriptGetFuncClass(element, ScriptGetCorlib().singleClass);
    ASSERT_NE(func, nullptr);
    const ScriptMethod* withSource = nullptr;
    for (const ScriptMethod* m : utility->methods)
        if (m->name == "GetLayoutProperty" && m->parameters.size() == 4 && m->parameters[1].klass == func && m->parameters[3].byRef &&
            m->parameters[3].klass == element)
            withSource = m;
    ASSERT_NE(withSource, nullptr);
    const ScriptMethod* reader = ScriptClassFindMethod(ScriptClassSlot<TE::UI::LayoutReaders>::klass, "PreferredWidthOf", 1, 0);
    ASSERT_NE(reader, nullptr);
    ScriptMulticastDelegate* read = ScriptDelegateNew(func, nullptr, reader);
    ASSERT_NE(read, nullptr);
    auto call = [&](TE::RectTransform* rect, float fallback, ScriptObject*& source) {
        void* args[] = {rect, read, &fallback, &source};
        ScriptObject* exception = nullptr;
        ScriptObject* boxed = ScriptRuntimeInvoke(withSource, nullptr, args, &exception);
        EXPECT_EQ(exception, nullptr);
        return boxed != nullptr ? *static_cast<const float*>(ScriptObjectUnbox(boxed)) : -100.0f;
    };
    ScriptObject* source = nullptr;
    // The priority-1 element reads -1 (unspecified): the priority-0 one stands.
    EXPECT_FLOAT_EQ(call(ScriptRect(go), 0, source), 30);
    EXPECT_EQ(source, static_cast<ScriptObject*>(fixed));
    over->set_preferredWidth(70);
    EXPECT_FLOAT_EQ(call(ScriptRect(go), 0, source), 70);
    EXPECT_EQ(source, static_cast<ScriptObject*>(over));
    // Nothing specified keeps the default and names no source.
    over->set_enabled(false);
    fixed->preferredWidth = -1;
    EXPECT_FLOAT_EQ(call(ScriptRect(go), 12, source), 12);
    EXPECT_EQ(source, nullptr);
    EXPECT_FLOAT_EQ(call(nullptr, 12, source), 0);
}

// The rebuilder is a value type: two made by name for one root are equal,
// hash as the root and name it; a destroyed root leaves a destroyed one.
TEST_F(LayoutTest, RebuildersMadeByNameForOneRootAreEqualValues)
{
    GameObject& go = MakeUI("root");
    ScriptClass* klass = ScriptClassSlot<TE::UI::LayoutRebuilder>::klass;
    ASSERT_NE(klass, nullptr);
    EXPECT_TRUE(klass->valueType);
    const ScriptMethod* ctor = ScriptClassFindMethod(klass, ".ctor", 1, 0);
    ASSERT_NE(ctor, nullptr);
    TE::RectTransform* root = ScriptRect(go);
    auto make = [&] {
        const TE::UI::LayoutRebuilder zero{};
        ScriptObject* box = ScriptValueBox(klass, &zero);
        void* args[] = {root};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(ctor, box, args, &exception);
        EXPECT_EQ(exception, nullptr);
        return box;
    };
    ScriptObject* a = make();
    ScriptObject* b = make();
    ASSERT_NE(a, b);
    auto& first = *static_cast<TE::UI::LayoutRebuilder*>(ScriptObjectUnbox(a));
    EXPECT_TRUE(first.Equals(b));
    EXPECT_FALSE(first.Equals(nullptr));
    EXPECT_FALSE(first.Equals(root));
    EXPECT_EQ(first.GetHashCode(), root->GetHashCode());
    EXPECT_EQ(first.get_transform(), static_cast<TE::Transform*>(root));
    EXPECT_NE(std::string(ScriptStringToUtf8(first.ToString()).c_str()).find("(Layout Rebuilder for) root"), std::string::npos);
    EXPECT_FALSE(first.IsDestroyed());
    DestroyObjectChecked(&go, true);
    EXPECT_TRUE(first.IsDestroyed());
}

// A rect whose size a group drives, written over by a script and then
// restored by the engine (an undo or an animation's write-back reloads it),
// is laid out again by the next canvas update: the rebuilder listens to the
// engine's notification, and nothing else marks the group.
TEST_F(LayoutTest, ADrivenRectWhoseValuesTheEngineReappliesIsLaidOutAgain)
{
    GameObject& group = MakeUI("group");
    Size(group, 100, 40);
    auto* h = Add<TE::UI::HorizontalLayoutGroup>(group);
    h->set_childForceExpandWidth(true);
    GameObject& child = MakeUI("child", &group);
    Element(child, 10, 20, 0);
    Update();
    ASSERT_FLOAT_EQ(Placed(child).second, 100);

    // The script's own write, through the setter found by name.
    ScriptClass* rectClass = ScriptClassSlot<TE::RectTransform>::klass;
    const ScriptMethod* setSize = ScriptClassFindMethod(rectClass, "set_sizeDelta", 1, kScriptFindInstance);
    ASSERT_NE(setSize, nullptr);
    Vector2f written(30.0f, 40.0f);
    void* args[] = {&written};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(setSize, ScriptRect(child), args, &exception);
    ASSERT_EQ(exception, nullptr);
    Update();
    ASSERT_FLOAT_EQ(Placed(child).second, 30); // nothing marked the layout

    Rect(child).AwakeFromLoad(kDefaultAwakeFromLoad);
    Update();
    EXPECT_FLOAT_EQ(Placed(child).second, 100);
    TE::RectTransform* root = ScriptRect(group);
    EXPECT_LT(ScriptHashedFind(TE::UI::LayoutRebuilder::s_Queued, &root), 0); // done, not still waiting
}
