#include "Tools/DataBuilder/ScriptTourBuilder.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DefaultScripts/LogTourScripts.h"

namespace
{
MonoBehaviour* AddScriptComponent(DataFolderBuilder& builder, GameObject& owner, const char* className, const char* assembly)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    script->Init(className, className, "", assembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    owner.AppendComponentNoNotify(*behaviour);
    return behaviour;
}
} // namespace

void AddLogTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kLogTourScriptsAssembly);
    AddScriptComponent(builder, main, kLogTourClassName, kLogTourScriptsAssembly);
}
