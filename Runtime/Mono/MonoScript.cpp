#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Meta flag of the class-naming strings in the type tree.
constexpr uint32_t kClassNameMetaFlag = 16;
constexpr int kMonoScriptVersion = 4;
}

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript()
{
    m_Class = nullptr;
    if (!CurrentThreadIsMainThread())
        return;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoScript::AwakeFromLoad(int awakeMode)
{
    TextAsset::AwakeFromLoad(awakeMode);
    // Objects read on the loading thread resolved their class there.
    if ((awakeMode & 2) == 0)
        Rebuild();
    else
        SetClass(m_Class);
}

void MonoScript::AwakeOnLoadingThread()
{
    TextAsset::AwakeOnLoadingThread();
    Rebuild();
}

template<class T>
void MonoScript::TransferFields(T& transfer)
{
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(kMonoScriptVersion);
    // The named-object part only: the text fields are not serialized here.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kClassNameMetaFlag);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kClassNameMetaFlag);
    transfer.Transfer(m_ClassName, "m_ClassName", kClassNameMetaFlag);
    transfer.Transfer(m_Namespace, "m_Namespace", kClassNameMetaFlag);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kClassNameMetaFlag);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
}

TEVLO_IMPLEMENT_TRANSFERS(MonoScript);

void MonoScript::Init(const std::string& name, const std::string& className, const std::string& nameSpace,
    const std::string& assemblyName, bool isEditorScript)
{
    SetName(name.c_str());
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_ExecutionOrder = 0;
    m_IsEditorScript = isEditorScript;
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->AddScript(*this);
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    const char* name = ScriptingClassGetName(klass);
    Init(name, name, ScriptingClassGetNamespace(klass), AppendPathExtension(ScriptingClassGetImageName(klass), "dll"), false);
}

MonoScript* MonoScript::CreateForClass(ScriptingClassPtr klass)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->InitFromClass(klass);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

void MonoScript::Rebuild()
{
    SetClass(FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void MonoScript::SetClass(ScriptingClassPtr klass)
{
    m_Class = klass;
    if (!CurrentThreadIsMainThread())
        return;
    MonoScriptCache* old = m_ScriptCache;
    // A missing class holds the shared "no class" cache, so the asset answers
    // that status like the components that use it.
    m_ScriptCache = BuildMonoScriptCache(klass, nullptr);
    MonoScriptCache::AddRef(m_ScriptCache);
    MonoScriptCache::Release(old);
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->status : -1;
}

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

