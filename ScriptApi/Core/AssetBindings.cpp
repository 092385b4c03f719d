// The native side of the internal calls of TevloEngine.AssetBundle,
// AssetBundleCreateRequest and AsyncOperation, which are declared in the
// script classes' member lists and expanded here, and the internal calls of
// TevloEngine.Event, still written out by hand.
#include "ScriptApi/Core/AssetBindings.h"
#include <cstring>
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/InputEvent.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

ScriptingObjectPtr NativeAssetBundleLoad(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    ScriptingNullCheck(type);
    AssetBundle& bundle = ScriptingObjectToObject<AssetBundle>(self);
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(type, GetScriptingDomain());
    return ObjectToScriptingObject(bundle.Load(ScriptingStringArgToCpp(name), klass));
}

void NativeAsyncOperationInternalDestroy(ScriptingObjectPtr self)
{
    auto* operation = static_cast<AsyncOperation*>(GetScriptingPointerFieldChecked(self, "GetRef"));
    // The field is cleared with the release: a second call (or the finalizer
    // after an explicit one) must not drop a reference this object no
    // longer holds.
    SetScriptingPointerField(self, nullptr);
    operation->Release();
}

static InputEvent& EventOf(ScriptingObjectPtr self)
{
    return *static_cast<InputEvent*>(GetScriptingPointerFieldChecked(self, "GetRef"));
}

void Event_CUSTOM_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    // A second Init replaces the event without leaking the first.
    if (auto* old = static_cast<InputEvent*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemInput);
    SetScriptingPointerField(self, TEVLO_NEW(InputEvent, kMemInput)());
}

void Event_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    auto* event = static_cast<InputEvent*>(GetScriptingPointerField(self));
    if (event == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(event, kMemInput);
}

int Event_Get_Custom_PropRawType(ScriptingObjectPtr self) { return EventOf(self).type; }
void Event_CUSTOM_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value)
{
    *ScriptingNullCheck(value) = EventOf(self).mousePosition;
}
int Event_Get_Custom_PropModifiers(ScriptingObjectPtr self) { return EventOf(self).modifiers; }
uint16_t Event_Get_Custom_PropCharacter(ScriptingObjectPtr self) { return EventOf(self).character; }
int Event_Get_Custom_PropKeyCode(ScriptingObjectPtr self) { return EventOf(self).keyCode; }

ScriptingStringPtr Event_Get_Custom_PropCommandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).commandName;
    return ScriptingStringNewWithLength(name != nullptr ? name : "", name != nullptr ? int(std::strlen(name)) : 0);
}

bool Event_CUSTOM_PopEvent(ScriptingObjectPtr outEvent)
{
    InputEvent& event = EventOf(outEvent);
    InputEventQueue* queue = GetInputEventQueue();
    return queue != nullptr && queue->Pop(event);
}

// The type as the GUI state lets scripts see it (enabled flag and clip).
int Event_Get_Custom_PropType(ScriptingObjectPtr self) { return GetGUIState().GetEventType(EventOf(self)); }
void Event_CUSTOM_Internal_SetNativeEvent(void* ptr) { GetGUIState().SetCurrentEvent(static_cast<InputEvent*>(ptr)); }

// No engine operation creates bundles from memory in this build, so a
// request has no bundle to hand out and no check to switch off.
ScriptingObjectPtr NativeAssetBundleCreateRequestGetAssetBundle(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    return ScriptingNullObject();
}
void NativeAssetBundleCreateRequestDisableCompatibilityChecks(ScriptingObjectPtr self) { ScriptingNullCheck(self); }

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ASYNC_OPERATION_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ASSET_BUNDLE_CREATE_REQUEST_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ASSET_BUNDLE_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetAssetBindings, TEVLO_ASSET_BUNDLE_MEMBERS, TEVLO_ASYNC_OPERATION_MEMBERS, TEVLO_ASSET_BUNDLE_CREATE_REQUEST_MEMBERS)
} // namespace TevloEngine

static const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Event::Init", &Event_CUSTOM_Init),
    BindInternalCall("TevloEngine.Event::Cleanup", &Event_CUSTOM_Cleanup),
    BindInternalCall("TevloEngine.Event::get_rawType", &Event_Get_Custom_PropRawType),
    BindInternalCall("TevloEngine.Event::Internal_GetMousePosition", &Event_CUSTOM_Internal_GetMousePosition),
    BindInternalCall("TevloEngine.Event::get_modifiers", &Event_Get_Custom_PropModifiers),
    BindInternalCall("TevloEngine.Event::get_character", &Event_Get_Custom_PropCharacter),
    BindInternalCall("TevloEngine.Event::get_keyCode", &Event_Get_Custom_PropKeyCode),
    BindInternalCall("TevloEngine.Event::get_commandName", &Event_Get_Custom_PropCommandName),
    BindInternalCall("TevloEngine.Event::PopEvent", &Event_CUSTOM_PopEvent),
    BindInternalCall("TevloEngine.Event::get_type", &Event_Get_Custom_PropType),
    BindInternalCall("TevloEngine.Event::Internal_SetNativeEvent", &Event_CUSTOM_Internal_SetNativeEvent),
};

InternalCallGroup GetEventBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
