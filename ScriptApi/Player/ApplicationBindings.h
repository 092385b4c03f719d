#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"




// The internal calls of TevloEngine.Application, Debug, Screen and Gizmos,
// declared once: ApplicationBindings.cpp defines and registers them, and
// the managed callers take their slot types from these declarations.

// What Application.platform answers: the target platform the game expects
// (the iPhone player, 8) unless the host chooses another; a negative value
// restores the default.
void SetApplicationPlatformOverride(int platform);
int GetApplicationPlatform();

// ---- Internal calls (registered in ApplicationBindings.cpp)
int Application_Get_Custom_PropPlatform();
ScriptingStringPtr Application_Get_Custom_PropLoadedLevelName();
ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ScriptingStringPtr monoLevelName, int index, bool additive,
    bool mustCompleteNextFrame);
bool Application_Get_Custom_PropIsPlaying();
bool Application_Get_Custom_PropIsEditor();
bool Application_Get_Custom_PropIsWebPlayer();
ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath();
ScriptingStringPtr Application_Get_Custom_PropTevloVersion();
void Application_Set_Custom_PropTargetFrameRate(int value);
int Application_Get_Custom_PropInternetReachability();
void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded);
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool reply, bool remember);
int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal();

void Debug_CUSTOM_Internal_Log(int level, ScriptingStringPtr msg, ScriptingObjectPtr obj);
void Debug_CUSTOM_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr obj);
bool Debug_Get_Custom_PropIsDebugBuild();
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(void* start, void* end, void* color, float duration, bool depthTest);
void Debug_CUSTOM_Break();

int Screen_Get_Custom_PropWidth();
int Screen_Get_Custom_PropHeight();
float Screen_Get_Custom_PropDpi();

void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(void* from, void* to);
void Gizmos_CUSTOM_INTERNAL_set_color(void* value);

InternalCallGroup GetApplicationBindings();

// The forwarder the log callback installs: hands each log entry to the
// managed Application.CallLogCallback. Exposed for tests.
void ForwardLogEntryToScripts(const std::string& condition, const std::string& stackTrace, int type);
