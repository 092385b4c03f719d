// Members of TevloEngine.Resources and the asynchronous requests; the asset
// bundles' and operations' internal calls are expanded in AssetBindings.cpp.
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/ResourcesBindings.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RESOURCES_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetResourcesBindings, TEVLO_RESOURCES_MEMBERS)

Object* Resources::LoadPath(ScriptString* path) { return Load(path, TypeOf<Object>()); }

void AsyncOperation::Finalize()
{
    // An operation already destroyed holds nothing; the release's exception
    // goes on after the base finalizer, which has nothing to do here.
    if (m_Ptr != nullptr)
        InternalDestroy();
}

Object* ResourceRequest::get_asset() { return Resources::Load(m_Path, m_Type); }

Object* AssetBundleRequest::get_asset() { return ScriptNullCheck(m_AssetBundle)->Load(m_Path, m_Type); }

} // namespace TevloEngine
