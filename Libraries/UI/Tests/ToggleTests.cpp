// Toggles and their group: values, callbacks in order, exclusivity, and a
// callback that changes the group while the group switches toggles off.
#include <string>
#include <vector>
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/Toggle.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
struct ToggleListener : ScriptObject
{
    int32_t tag;
    ToggleGroup* group;
    Toggle* drop; // unregistered from the group when this listener hears false
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    void OnChanged(bool on)
    {
        Heard().push_back(std::to_string(tag) + (on ? ":on" : ":off"));
        if (!on && drop != nullptr)
            group->UnregisterToggle(drop);
    }
};
} // namespace TevloEngine::UI

void RegisterToggleTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<ToggleListener>(image, "UITests", "ToggleListener", ScriptGetCorlib().objectClass)
        .Field("tag", &ToggleListener::tag)
        .Field("group", &ToggleListener::group)
        .Field("drop", &ToggleListener::drop)
        .Method<&ToggleListener::OnChanged>("OnChanged");
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::Toggle;
using TE::UI::ToggleGroup;
using TE::UI::ToggleListener;
using Strings = std::vector<std::string>;

class UIToggleTest : public UILibraryTest
{
protected:
    void SetUp() override { ToggleListener::Heard().clear(); }
    void TearDown() override
    {
        for (uint32_t h : m_Handles)
            ScriptGCHandleFree(h);
        UILibraryTest::TearDown();
    }
    ToggleGroup* Group(bool allowSwitchOff)
    {
        ToggleGroup* g = Add<ToggleGroup>(MakeUI("group"));
        g->set_allowSwitchOff(allowSwitchOff);
        return g;
    }
    Toggle* Make(int tag, ToggleGroup* group, ToggleListener** listenerOut = nullptr)
    {
        Toggle* t = Add<Toggle>(MakeUI(("toggle " + std::to_string(tag)).c_str()));
        auto* listener = TE::UI::Support::NewObject<ToggleListener>();
        m_Handles.push_back(ScriptGCHandleNew(listener, false));
        listener->tag = tag;
        listener->group = group;
        ScriptClass* b = ScriptGetCorlib().booleanClass;
        t->onValueChanged->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(&b, 1), listener,
            ScriptClassFindMethod(ScriptClassSlot<ToggleListener>::klass, "OnChanged", 1, 0)));
        if (group != nullptr)
            t->set_group(group);
        if (listenerOut != nullptr)
            *listenerOut = listener;
        return t;
    }
    static Strings Heard() { return std::exchange(ToggleListener::Heard(), {}); }
    std::vector<uint32_t> m_Handles;
};
} // namespace

TEST_F(UIToggleTest, AGroupKeepsOneOnAndTheOthersHearFalseFirst)
{
    ToggleGroup* group = Group(false);
    Toggle* a = Make(1, group);
    Toggle* b = Make(2, group);
    Toggle* c = Make(3, group);
    a->set_isOn(true);
    EXPECT_EQ(Heard(), (Strings{"1:on"}));
    a->set_isOn(true); // the same value: nothing
    EXPECT_TRUE(Heard().empty());
    b->set_isOn(true);
    EXPECT_EQ(Heard(), (Strings{"1:off", "2:on"}));
    EXPECT_FALSE(a->get_isOn());
    // Switching the only one off is refused, and said with true.
    b->set_isOn(false);
    EXPECT_TRUE(b->get_isOn());
    EXPECT_EQ(Heard(), (Strings{"2:on"}));
    // All off at once, whatever the group allows; the setting stays.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_FALSE(group->get_allowSwitchOff());
    EXPECT_FALSE(c->get_isOn());

    ToggleGroup* loose = Group(true);
    Toggle* d = Make(4, loose);
    d->set_isOn(true);
    d->set_isOn(false);
    EXPECT_FALSE(loose->AnyTogglesOn());
}

TEST_F(UIToggleTest, ATogglesCallbackThatUnregistersAnotherSkipsNoOne)
{
    // Two are on (the second set while it was not active), and the second's
    // off callback unregisters the first: a walk by index would pass over
    // the third one.
    ToggleGroup* group = Group(false);
    ToggleListener* secondListener = nullptr;
    Toggle* first = Make(1, group);
    Toggle* second = Make(2, group, &secondListener);
    Toggle* third = Make(3, group);
    Toggle* fourth = Make(4, group);
    secondListener->drop = first;
    second->m_IsOn = true;
    third->m_IsOn = true;
    fourth->set_isOn(true);
    EXPECT_FALSE(second->get_isOn());
    EXPECT_FALSE(third->get_isOn());
    EXPECT_TRUE(fourth->get_isOn());
    EXPECT_EQ(Heard(), (Strings{"2:off", "3:off", "4:on"}));
}

TEST_F(UIToggleTest, NotifyingAnUnregisteredToggleIsAnArgumentError)
{
    ToggleGroup* group = Group(false);
    Toggle* member = Make(1, group);
    Toggle* stranger = Make(2, nullptr);
    member->set_isOn(true);
    Heard();
    std::string message;
    try
    {
        group->NotifyToggleOn(stranger);
    }
    catch (const ScriptException& e)
    {
        auto* ex = static_cast<ScriptExceptionObject*>(e.Get());
        message = ScriptStringToUtf8(ex->_message).c_str();
    }
    EXPECT_EQ(message.rfind("Toggle toggle 2 (TevloEngine.UI.Toggle) is not part of ToggleGroup group (TevloEngine.UI.ToggleGroup)", 0), 0u)
        << message;
    EXPECT_TRUE(member->get_isOn());
    EXPECT_TRUE(Heard().empty());

    // Joining a group while on switches its other toggles off.
    stranger->m_IsOn = true;
    stranger->set_group(group);
    EXPECT_FALSE(member->get_isOn());
    EXPECT_EQ(Heard(), (Strings{"1:off"}));
}

// ActiveToggles found by name and walked as a script walks a sequence: the
// interface methods, resolved on the object. Each walk reads the group's list
// as it is then, so one sequence follows every later change.
TEST_F(UIToggleTest, ActiveTogglesIsASequenceOverTheLiveList)
{
    ToggleGroup* group = Group(true);
    Toggle* a = Make(1, group);
    Toggle* b = Make(2, group);
    Toggle* c = Make(3, group);
    const ScriptMethod* active = ScriptClassFindMethod(ScriptClassSlot<ToggleGroup>::klass, "ActiveToggles", 0, kScriptFindInstance);
    ASSERT_NE(active, nullptr);
    ScriptClass* toggleClass = ScriptClassSlot<Toggle>::klass;
    ScriptClass* enumerable = ScriptGetGenericEnumerableClass(toggleClass);
    ScriptClass* enumerator = ScriptGetGenericEnumeratorClass(toggleClass);
    ASSERT_EQ(active->returnType.klass, enumerable);
    const ScriptMethod* getEnumerator = ScriptClassFindMethod(enumerable, "GetEnumerator", 0, kScriptFindInstance);
    const ScriptMethod* current = ScriptClassFindMethod(enumerator, "get_Current", 0, kScriptFindInstance);
    const ScriptMethod* moveNext = ScriptClassFindMethod(ScriptGetCorlib().enumeratorInterface, "MoveNext", 0, kScriptFindInstance);
    ASSERT_NE(getEnumerator, nullptr);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(moveNext, nullptr);
    ScriptObject* exception = nullptr;
    ScriptObject* sequence = ScriptRuntimeInvoke(active, group, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(sequence, nullptr);
    const uint32_t keep = ScriptGCHandleNew(sequence, false);
    auto walk = [&] {
        std::vector<Toggle*> seen;
        ScriptObject* e = TE::UI::Support::CallOverride<ScriptObject*>(sequence, getEnumerator);
        while (TE::UI::Support::CallOverride<bool>(e, moveNext))
            seen.push_back(TE::UI::Support::CallOverride<Toggle*>(e, current));
        return seen;
    };
    EXPECT_TRUE(walk().empty());
    a->set_isOn(true);
    EXPECT_EQ(walk(), std::vector<Toggle*>{a});
    c->set_isOn(true); // the group turns a off
    EXPECT_EQ(walk(), std::vector<Toggle*>{c});
    // Values loaded on, which the group has not reconciled: both, in list order.
    b->m_IsOn = true;
    EXPECT_EQ(walk(), (std::vector<Toggle*>{b, c}));
    group->UnregisterToggle(b);
    EXPECT_EQ(walk(), std::vector<Toggle*>{c});
    ScriptGCHandleFree(keep);
}
