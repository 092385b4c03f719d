#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The engine side of the internal calls of TevloEngine.Resources and
// TevloEngine.SystemInfo (declared in their member lists,
// ScriptApi/Core/TevloEngineObjects.h and ScriptApi/Services/PlatformServicesApi.h).

// Whether a resources path may be looked up at all: a path that climbs
// ("..") or names a root ("/..." or a drive such as "C:") resolves to
// nothing, so no script can reach outside the resource table by its path.
bool IsLoadableResourcePath(const std::string& path);

// The first object at a resources path that is of the requested class, or
// the game object's component of that class there; null for a path that may
// not be looked up.
ScriptingObjectPtr NativeResourcesLoad(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
// The built-in resource of that class and name.
ScriptingObjectPtr NativeResourcesGetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path);

// The system's name and version joined by a blank ("Linux 6.1.0").
ScriptingStringPtr NativeSystemInfoGetOperatingSystem();
