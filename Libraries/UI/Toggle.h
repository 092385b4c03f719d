#pragma once
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/UIInterfaces.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Core/Events.h"

struct ScriptImage;

// TevloEngine.UI.Toggle and ToggleGroup: an on/off selectable with a check
// mark that fades, and the group that keeps its toggles exclusive.
namespace TevloEngine::UI
{
struct ToggleGroup;

// A callback list with one bool argument.
struct ToggleEvent : Events::TevloEvent
{
};

struct Toggle : Selectable
{
    enum ToggleTransition : int32_t
    {
        ToggleNone = 0,
        Fade = 1,
    };
    ToggleTransition toggleTransition;
    Graphic* graphic;
    ToggleGroup* m_Group;
    ToggleEvent* onValueChanged;
    bool m_IsOn;

    void Construct();
    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    void SetPlain(bool value) { Set(value, true); }
    void Set(bool value, bool sendCallback);
    ToggleGroup* get_group() { return m_Group; }
    void set_group(ToggleGroup* value);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();
    void OnPointerClick(EventSystems::PointerEventData* eventData);
    void OnSubmit(EventSystems::BaseEventData* eventData);
    void Rebuild(CanvasUpdate) {}
    Transform* get_elementTransform() { return get_transform(); }
    bool IsDestroyedElement() { return !Object::op_Implicit(this); }
    void OnEnable();
    void Start() { PlayEffect(true); }
    void OnDisable();
};

struct ToggleGroup;

// The toggles of a group that are on, found as the sequence is walked: each
// walk reads the group's list as it is then.
struct ActiveToggleSequence : ScriptObject
{
    ToggleGroup* m_Group;
    int32_t m_Index;
    Toggle* m_Current;

    ScriptEnumeratorOf<Toggle*>* GetEnumerator();
    bool MoveNext();
    Toggle* get_Current() { return m_Current; }
    void Reset();
    void Dispose() {}
};

struct ToggleGroup : EventSystems::UIBehaviour
{
    bool m_AllowSwitchOff;
    ScriptListOf<Toggle*>* m_Toggles;

    void Construct();
    bool get_allowSwitchOff() { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool v) { m_AllowSwitchOff = v; }
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn();
    // The toggles of the list that are on, as the sequence is walked.
    ScriptEnumerableOf<Toggle*>* ActiveToggles();
    void SetAllTogglesOff();
    bool Contains(Toggle* toggle);
};

void RegisterToggleClasses(ScriptImage* image);
} // namespace TevloEngine::UI
