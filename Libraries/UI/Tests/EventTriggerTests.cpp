// The event trigger: stored entries per kind, in list order, and the
// handler searches that stop at its object.
#include <string>
#include <vector>
#include "Libraries/UI/EventTrigger.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"

namespace TevloEngine::EventSystems
{
// Checks that an EventTrigger runs the callbacks of its entries of the sent kind, in list order,
// and that a handler search stops at its object whatever entries it holds. A listener with its own
// number is bound into each entry's callback and adds that number to one static list, so the list
// shows which entries ran and in what order. The fixture builds entries, listeners and pointer
// events as script objects, holds each through a GC handle until TearDown, and empties the static
// list before each test.
struct TriggerListener : ScriptObject
{
    int32_t tag;
    static std::vector<int>& Heard()
    {
        static std::vector<int> heard;
        return heard;
    }
    void OnEvent(BaseEventData*) { Heard().push_back(tag); }
};
} // namespace TevloEngine::EventSystems

// Entry() finds OnEvent by this name and by its one parameter, so a change of either here must be
// made there too.
void RegisterEventTriggerTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    ScriptClassBuilder<TriggerListener>(image, "UITests", "TriggerListener", ScriptGetCorlib().objectClass)
        .Field("tag", &TriggerListener::tag)
        .Method<&TriggerListener::OnEvent>("OnEvent");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;

class UIEventTriggerTest : public UILibraryTest
{
protected:
    void SetUp() override { ES::TriggerListener::Heard().clear(); }
    void TearDown() override
    {
        for (uint32_t h : m_Handles)
            ScriptGCHandleFree(h);
        UILibraryTest::TearDown();
    }
    template<class T>
    T* Keep(T* o)
    {
        // A native local alone may not keep a script object alive through a collection; the handle
        // does, until TearDown frees it.
        m_Handles.push_back(ScriptGCHandleNew(o, false));
        return o;
    }
    // An entry of `id` whose list calls a listener with `tag`.
    ES::EventTriggerEntry* Entry(int32_t id, int tag)
    {
        auto* entry = Keep(TE::UI::Support::NewObject<ES::EventTriggerEntry>());
        entry->Construct();
        entry->eventID = ES::EventTriggerType(id);
        auto* listener = Keep(TE::UI::Support::NewObject<ES::TriggerListener>());
        listener->tag = tag;
        ScriptClass* data = ScriptClassSlot<ES::BaseEventData>::klass;
        // The action class is closed over BaseEventData to match the one parameter of OnEvent. The
        // listener is the delegate's target, so a call records that listener's tag.
        entry->callback->AddAction(ScriptDelegateNew(TE::Events::GetTevloActionClass(&data, 1), listener,
            ScriptClassFindMethod(ScriptClassSlot<ES::TriggerListener>::klass, "OnEvent", 1, 0)));
        return entry;
    }
    void Append(ES::EventTrigger* trigger, ES::EventTriggerEntry* entry)
    {
        // The list is made on the first append, so a trigger that gets no entry keeps a null list,
        // the case the first test starts with.
        if (trigger->delegates == nullptr)
            trigger->delegates = static_cast<ScriptListOf<ES::EventTriggerEntry*>*>(
                ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<ES::EventTriggerEntry>::klass)));
        void* args[] = {entry};
        ScriptMethod* add = ScriptClassFindMethod(trigger->delegates->klass, "Add", 1, kScriptFindInstance);
        add->thunk(add, trigger->delegates, args);
    }
    ES::PointerEventData* Pointer()
    {
        auto* p = Keep(TE::UI::Support::NewObject<ES::PointerEventData>());
        p->Construct(nullptr);
        return p;
    }
    std::vector<uint32_t> m_Handles;
};
} // namespace

TEST_F(UIEventTriggerTest, EntriesOfTheKindRunInListOrder)
{
    GameObject& go = MakeUI("trigger");
    auto* trigger = Add<ES::EventTrigger>(go);
    ASSERT_NE(trigger, nullptr);
    TE::GameObject* target = Managed<TE::GameObject>(&go);
    // No list: every event is ignored, and the trigger still takes it.
    EXPECT_TRUE(ES::ExecuteEvents::Execute(target, Pointer(), ES::EventKind::PointerClick));

    EXPECT_EQ(Entry(ES::TriggerPointerClick, 0)->eventID, ES::TriggerPointerClick); // a new entry's kind
    ES::TriggerListener::Heard().clear();
    Append(trigger, Entry(ES::TriggerPointerClick, 1));
    Append(trigger, Entry(ES::TriggerPointerDown, 2));
    Append(trigger, Entry(ES::TriggerPointerClick, 3));
    // Ids loaded from outside the kinds: entries that no event runs.
    Append(trigger, Entry(99, 4));
    Append(trigger, Entry(-1, 5));
    ES::ExecuteEvents::Execute(target, Pointer(), ES::EventKind::PointerClick);
    EXPECT_EQ(ES::TriggerListener::Heard(), (std::vector<int>{1, 3}));
    ES::TriggerListener::Heard().clear();
    ES::ExecuteEvents::Execute(target, Pointer(), ES::EventKind::PointerDown);
    EXPECT_EQ(ES::TriggerListener::Heard(), (std::vector<int>{2}));
    ES::TriggerListener::Heard().clear();
    // Each kind is sent once, so tags 1 to 3 may turn up here; 4 and 5 belong to the ids 99 and -1
    // and must not.
    for (int kind = 0; kind < int(ES::EventKind::Count); ++kind)
        ES::ExecuteEvents::Execute(target, Pointer(), ES::EventKind(kind));
    for (int tag : ES::TriggerListener::Heard())
        EXPECT_LT(tag, 4) << "an entry of an unknown id ran";
}

TEST_F(UIEventTriggerTest, AClickOnlyTriggerStillTakesEveryKindFromItsAncestors)
{
    GameObject& parent = MakeUI("parent");
    GameObject& child = MakeUI("child", &parent);
    auto* trigger = Add<ES::EventTrigger>(child);
    Append(trigger, Entry(ES::TriggerPointerClick, 1));
    TE::GameObject* c = Managed<TE::GameObject>(&child);
    EXPECT_EQ(ES::ExecuteEvents::GetEventHandler<ES::IDragHandler>(c), c);
    EXPECT_EQ(ES::ExecuteEvents::GetEventHandler<ES::IScrollHandler>(c), c);
    EXPECT_EQ(ES::ExecuteEvents::GetEventHandler<ES::IDropHandler>(c), c);
    // There is no entry for Drag, yet the walk up ends at the child: having the component is
    // enough to take the event, and the empty list below shows that no callback ran.
    EXPECT_EQ(ES::ExecuteEvents::ExecuteHierarchy(c, Pointer(), ES::EventKind::Drag), c);
    EXPECT_TRUE(ES::TriggerListener::Heard().empty());
}
