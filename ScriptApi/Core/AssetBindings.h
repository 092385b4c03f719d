#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of AssetBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h). They
// reach the player's asset bundles, quality settings, asynchronous
// operations and input-event queue, so the player adds their group.

// ---- Internal calls (registered in AssetBindings.cpp)
ScriptingObjectPtr AssetBundle_CUSTOM_Load(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type);
int QualitySettings_Get_Custom_PropVSyncCount();
void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self);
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
ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self);
void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self);

struct InternalCallGroup;
InternalCallGroup GetAssetBindings();
