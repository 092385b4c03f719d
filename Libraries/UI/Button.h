#pragma once
#include "Libraries/UI/Selectable.h"
#include "ScriptApi/Core/Events.h"

struct ScriptImage;

// TevloEngine.UI.Button: a selectable that calls its click list on a left
// click or a submit; a submit flashes the Pressed look for the fade time.
namespace TevloEngine::UI
{
struct Button;

struct ButtonClickedEvent : Events::TevloEvent
{
};

// The coroutine of one submit flash.
struct ButtonSubmitFlash : ScriptObject
{
    float fadeTime;
    float elapsedTime;
    int32_t state; // 0 fresh, 1 running, -1 finished
    ScriptObject* current;
    Button* owner;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    void Reset();
    void Dispose() { state = -1; }
};

struct Button : Selectable
{
    ButtonClickedEvent* m_OnClick;

    void Construct();
    ButtonClickedEvent* get_onClick() { return m_OnClick; }
    void set_onClick(ButtonClickedEvent* v) { m_OnClick = v; }
    void Press();
    void OnPointerClick(EventSystems::PointerEventData* eventData);
    void OnSubmit(EventSystems::BaseEventData* eventData);
    ScriptObject* OnFinishSubmit();
};

void RegisterButtonClasses(ScriptImage* image);
} // namespace TevloEngine::UI
