#pragma once
#include <cstddef>
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// Shared between the runtime's own files only.
struct ScriptImage;
void ScriptForEachImage(void (*fn)(ScriptImage* image, void* userData), void* userData);
// Zeroed managed memory; `references` says whether the collector must scan it.
void* ScriptAllocateManaged(size_t size, bool references);
// Records the current stack trace in an exception that has none.
void ScriptExceptionCaptureStackTrace(ScriptObject* exception);
// Resolves the class's types and facts if its image was not finished yet;
// allocation must know whether the collector has to scan the object.
bool ScriptClassEnsureFinished(ScriptClass* klass);
// The exception raised when no other can be allocated; made at start-up.
void ScriptPreallocateExceptions();

// Hands an exception nobody catches (a finalizer's, an asynchronous call's
// callback's) to the handler the engine set, if any.
void ScriptReportUnhandledException(ScriptObject* exception);
