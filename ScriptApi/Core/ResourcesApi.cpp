// Members of TevloEngine.Resources, the asynchronous requests and
// TevloEngine.AssetBundle.
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/ResourcesBindings.h"
#include "ScriptApi/Core/AssetBindings.h"
#include "ScriptApi/Core/CoreApiSlots.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
ScriptInternalCallSlotT<decltype(::AsyncOperation_CUSTOM_InternalDestroy)> s_InternalDestroy{
    "TevloEngine.AsyncOperation::InternalDestroy()"};
ScriptInternalCallSlotT<decltype(::AssetBundle_CUSTOM_Load)> s_BundleLoad{"TevloEngine.AssetBundle::Load(System.String,System.Type)"};
ScriptInternalCallSlotT<decltype(::AssetBundleCreateRequest_Get_Custom_PropAssetBundle)> s_CreateRequest_assetBundle{
    "TevloEngine.AssetBundleCreateRequest::get_assetBundle()"};
ScriptInternalCallSlotT<decltype(::AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks)> s_CreateRequest_DisableChecks{
    "TevloEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()"};

ScriptInternalCallSlot* const kSlots[] = {
    &s_InternalDestroy, &s_BundleLoad, &s_CreateRequest_assetBundle, &s_CreateRequest_DisableChecks};

Object* AsObject(ScriptObject* o) { return static_cast<Object*>(o); }
} // namespace

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RESOURCES_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetResourcesBindings, TEVLO_RESOURCES_MEMBERS)

Object* Resources::LoadPath(ScriptString* path) { return Load(path, TypeOf<Object>()); }

void AsyncOperation::InternalDestroy() { s_InternalDestroy(this); }

void AsyncOperation::Finalize()
{
    // An operation already destroyed holds nothing; the release's exception
    // goes on after the base finalizer, which has nothing to do here.
    if (m_Ptr != nullptr)
        InternalDestroy();
}

Object* ResourceRequest::get_asset() { return Resources::Load(m_Path, m_Type); }

AssetBundle* AssetBundleCreateRequest::get_assetBundle() { return static_cast<AssetBundle*>(s_CreateRequest_assetBundle(this)); }
void AssetBundleCreateRequest::DisableCompatibilityChecks() { s_CreateRequest_DisableChecks(this); }

Object* AssetBundleRequest::get_asset() { return ScriptNullCheck(m_AssetBundle)->Load(m_Path, m_Type); }

Object* AssetBundle::Load(ScriptString* name, ScriptTypeObject* type) { return AsObject(s_BundleLoad(this, name, type)); }

ScriptInternalCallSlot* const* GetResourcesApiInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
