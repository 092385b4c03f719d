#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/TextAsset.h"

// The asset that names a script class; it resolves the class by assembly,
// namespace and name when it is loaded. Its text fields are not serialized.
struct MonoScriptCache;

class MonoScript : public TextAsset
{
public:
    TEVLO_CLASS(MonoScript, TextAsset)
    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    ~MonoScript() override;
    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    bool IsCollectorLeaf() const override { return true; }

    TEVLO_DECLARE_TRANSFERS();

    const std::string& GetScriptClassName() const override { return m_ClassName; }

    void Init(const std::string& name, const std::string& className, const std::string& nameSpace,
        const std::string& assemblyName, bool isEditorScript);
    void InitFromClass(ScriptingClassPtr klass);
    // A script asset with a run-time instance ID, resolved to the class.
    static MonoScript* CreateForClass(ScriptingClassPtr klass);
    void Rebuild();
    void SetClass(ScriptingClassPtr klass);

    ScriptingClassPtr GetClass() const { return m_Class; }
    // The class cache's status; -1 without a cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptFullClassName() const;
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(uint32_t hash) { m_PropertiesHash = hash; }

private:
    template<class T> void TransferFields(T& transfer);

    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    ScriptingClassPtr m_Class = nullptr;
    // Held while the class is set; the cache registry is main-thread state, so
    // a class resolved on the loading thread gets its cache when it wakes.
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};
