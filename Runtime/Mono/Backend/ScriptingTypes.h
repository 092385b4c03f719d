#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

// Opaque handles of the script runtime as engine code sees them. The runtime
// owns them; the engine never frees them.
struct ScriptImage;
struct ScriptMethod;
struct ScriptField;
struct ScriptType;
struct ScriptDomain;
struct ScriptThread;

using ScriptingClassPtr = ScriptClass*;
using ScriptingMethodPtr = ScriptMethod*;
using ScriptingFieldPtr = ScriptField*;
using ScriptingTypePtr = const ScriptType*;
using ScriptingImagePtr = ScriptImage*;
using ScriptingObjectPtr = ScriptObject*;
using ScriptingStringPtr = ScriptString*;
using ScriptingArrayPtr = ScriptArray*;
using ScriptingDomainPtr = ScriptDomain*;
using ScriptingThreadPtr = ScriptThread*;
using ScriptingGCHandle = uint32_t;
// A native function in the erased form the internal-call table stores.
using ScriptingNativeFunction = void (*)();

inline constexpr ScriptingObjectPtr ScriptingNullObject() { return nullptr; }
