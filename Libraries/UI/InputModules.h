/*
 * Declares the objects that carry pointer input through the input modules. A MouseState lists
 * ButtonState entries, each tying a button to a MouseButtonEventData, which pairs the frame's
 * press state with the pointer's event data. Both concrete modules derive from PointerInputModule
 * and so share its id-keyed dictionary of event data and its press, move and drag steps. Both also
 * end in ClearSelection when they are deactivated.
 */
#pragma once
#include <cstdint>
#include "Libraries/UI/EventSystem.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

// Only a pointer to it is used here, by RegisterInputModuleClasses, so the header needs no
// definition.
struct ScriptImage;

// The pointer-driven input modules: the pointer base with its cache of one
// record per pointer, the mouse-and-keys module and the touch module.
namespace TevloEngine::EventSystems
{
struct MouseButtonEventData : ScriptObject
{
    PointerEventData::FramePressState buttonState;
    PointerEventData* buttonData;
    // PressedAndReleased counts as a press here and as a release in ReleasedThisFrame. A click
    // that begins and ends within one frame therefore answers true to both, and neither half of it
    // is lost.
    bool PressedThisFrame() { return buttonState == PointerEventData::Pressed || buttonState == PointerEventData::PressedAndReleased; }
    bool ReleasedThisFrame() { return buttonState == PointerEventData::Released || buttonState == PointerEventData::PressedAndReleased; }
};

// The event data is held by pointer: whoever gets it through GetButtonData and whoever holds the
// ButtonState see the same object, and so each other's changes.
struct ButtonState : ScriptObject
{
    PointerEventData::InputButton m_Button;
    MouseButtonEventData* m_EventData;
    PointerEventData::InputButton get_button() { return m_Button; }
    void set_button(PointerEventData::InputButton value) { m_Button = value; }
    MouseButtonEventData* get_eventData() { return m_EventData; }
    void set_eventData(MouseButtonEventData* value) { m_EventData = value; }
};

struct MouseState : ScriptObject
{
    ScriptListOf<ButtonState*>* m_TrackedButtons;
    void Construct();
    ButtonState* GetButtonState(PointerEventData::InputButton button);
    void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton, PointerEventData* data);
    bool AnyPressesThisFrame();
    bool AnyReleasesThisFrame();
    // Relies on GetButtonState giving an entry for the button, since the result is dereferenced at
    // once.
    MouseButtonEventData* GetButtonData(PointerEventData::InputButton button) { return GetButtonState(button)->m_EventData; }
};

struct PointerInputModule : BaseInputModule
{
    // The negative ids keep the three mouse buttons apart from each other and from any pointer id
    // of zero or more.
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    // A dictionary holds one value per key, so two pointers with the same id would share one event
    // data object.
    ScriptDictionaryOf<int32_t, PointerEventData*>* m_PointerData;
    MouseState* m_MouseState;

    void Construct();
    bool GetPointerData(int32_t id, PointerEventData** data, bool create);
    void RemovePointerData(PointerEventData* data);
    PointerEventData* GetTouchPointerEventData(Touch input, bool* pressed, bool* released);
    static void CopyFromTo(PointerEventData* from, PointerEventData* to);
    static PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
    MouseState* GetMousePointerEventData();
    PointerEventData* GetLastPointerEventData(int32_t id);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    void ProcessMove(PointerEventData* pointerEvent);
    void ProcessDrag(PointerEventData* pointerEvent);
    bool IsPointerOverGameObject(int32_t pointerId);
    void ClearSelection();
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent);
    ScriptString* ToString();

    // The press and release steps both concrete modules share; `touch`
    // selects the touch module's differences.
    void ProcessPress(PointerEventData* pointerEvent, bool pressed, bool released, bool touch);

    MouseState* CallGetMousePointerEventData();
    void CallProcessMove(PointerEventData* pointerEvent);
    void CallProcessDrag(PointerEventData* pointerEvent);
};

struct StandaloneInputModule : PointerInputModule
{
    enum InputMode : int32_t
    {
        Mouse = 0,
        Buttons = 1,
    };
    float m_NextAction;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    ScriptString* m_HorizontalAxis;
    ScriptString* m_VerticalAxis;
    ScriptString* m_SubmitButton;
    ScriptString* m_CancelButton;
    float m_InputActionsPerSecond;
    bool m_AllowActivationOnMobileDevice;

    void Construct();
    // Answers Mouse whatever input was last handled: no field stands behind it, and Buttons is not
    // returned here.
    InputMode get_inputMode() { return Mouse; }
    ScriptString* get_horizontalAxis() { return m_HorizontalAxis; }
    // Like the other name setters, this only stores the reference; the string is not checked here.
    void set_horizontalAxis(ScriptString* v) { m_HorizontalAxis = v; }
    ScriptString* get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(ScriptString* v) { m_VerticalAxis = v; }
    ScriptString* get_submitButton() { return m_SubmitButton; }
    void set_submitButton(ScriptString* v) { m_SubmitButton = v; }
    ScriptString* get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(ScriptString* v) { m_CancelButton = v; }
    float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
    // Any value is kept as given, zero and negative ones included.
    void set_inputActionsPerSecond(float v) { m_InputActionsPerSecond = v; }
    bool get_allowActivationOnMobileDevice() { return m_AllowActivationOnMobileDevice; }
    void set_allowActivationOnMobileDevice(bool v) { m_AllowActivationOnMobileDevice = v; }

    void UpdateModule();
    bool IsModuleSupported();
    bool ShouldActivateModule();
    void ActivateModule();
    // Adds nothing of its own to ClearSelection: m_NextAction and the recorded mouse positions are
    // not reset in this body.
    void DeactivateModule() { ClearSelection(); }
    void Process();

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    bool AllowMoveEventProcessing(float time);
    Vector2 GetRawMoveVector();
    static bool UseMouse(bool pressed, bool released, PointerEventData* pointerData);
    void ProcessMouseEvent();
    void ProcessMousePress(MouseButtonEventData* data);
};

struct TouchInputModule : PointerInputModule
{
    // Not the fields of the same names in StandaloneInputModule: the two modules are siblings, so
    // neither sees the positions the other recorded.
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_AllowActivationOnStandalone;

    bool get_allowActivationOnStandalone() { return m_AllowActivationOnStandalone; }
    void set_allowActivationOnStandalone(bool v) { m_AllowActivationOnStandalone = v; }
    void UpdateModule();
    bool IsModuleSupported();
    bool ShouldActivateModule();
    void DeactivateModule() { ClearSelection(); }
    void Process();
    ScriptString* ToString();

    // Static and without parameters: it is handed no module, so m_AllowActivationOnStandalone has
    // to be weighed by the caller.
    static bool UseFakeInput();
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
};

void RegisterInputModuleClasses(ScriptImage* image);
} // namespace TevloEngine::EventSystems
