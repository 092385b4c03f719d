#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of ResourcesBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// Whether a resources path may be looked up at all: a path that climbs
// ("..") or names a root ("/..." or a drive such as "C:") resolves to
// nothing, so no script can reach outside the resource table by its path.
bool IsLoadableResourcePath(const std::string& path);

// ---- Internal calls (registered in ResourcesBindings.cpp)
ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path);
ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem();
