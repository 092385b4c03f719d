// The native side of the internal calls of TevloEngine.AssetBundle,
// AssetBundleCreateRequest and AsyncOperation, which are declared in the
// script classes' member lists and expanded here.
#include "ScriptApi/Core/AssetBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AsyncOperation.h"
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
