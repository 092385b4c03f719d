#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The engine side of the asset bundles' and asynchronous operations'
// internal calls (declared in their member lists,
// ScriptApi/Core/TevloEngineObjects.h), over the player's bundles and
// operations.
// The bundle's object of that name and class.
ScriptingObjectPtr NativeAssetBundleLoad(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type);
// Drops the operation's reference once and clears the field.
void NativeAsyncOperationInternalDestroy(ScriptingObjectPtr self);
ScriptingObjectPtr NativeAssetBundleCreateRequestGetAssetBundle(ScriptingObjectPtr self);
void NativeAssetBundleCreateRequestDisableCompatibilityChecks(ScriptingObjectPtr self);

// The internal calls of TevloEngine.Event, declared once: AssetBindings.cpp
// defines and registers them, and managed callers take their slot types from
// these declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).
// They reach the player's input-event queue, so the player adds their group.

// ---- Internal calls (registered in AssetBindings.cpp)
void Event_CUSTOM_Init(ScriptingObjectPtr self);
void Event_CUSTOM_Cleanup(ScriptingObjectPtr self);
int Event_Get_Custom_PropRawType(ScriptingObjectPtr self);
void Event_CUSTOM_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value);
int Event_Get_Custom_PropModifiers(ScriptingObjectPtr self);
uint16_t Event_Get_Custom_PropCharacter(ScriptingObjectPtr self);
int Event_Get_Custom_PropKeyCode(ScriptingObjectPtr self);
ScriptingStringPtr Event_Get_Custom_PropCommandName(ScriptingObjectPtr self);
bool Event_CUSTOM_PopEvent(ScriptingObjectPtr outEvent);
int Event_Get_Custom_PropType(ScriptingObjectPtr self);
void Event_CUSTOM_Internal_SetNativeEvent(void* ptr);

struct InternalCallGroup;
InternalCallGroup GetEventBindings();
