#pragma once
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
