#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The engine side of the internal calls of TevloEngine.Resources and
// TevloEngine.SystemInfo (declared in their member lists,
// ScriptApi/Core/TevloEngineObjects.h and ScriptApi/Services/PlatformServicesApi.h).

// The first object at a resources path that is of the requested class, or
// the game object's component of that class there; null when none is.
ScriptingObjectPtr NativeResourcesLoad(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
// The built-in resource of that class and name.
ScriptingObjectPtr NativeResourcesGetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path);

// The system's name and version joined by a blank ("Linux 6.1.0").
ScriptingStringPtr NativeSystemInfoGetOperatingSystem();
