#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Objects/GameManager.h"

class MonoScript;

// The script manager: the loaded script assemblies, every script asset, the
// managed class of each engine class ID and the common script classes.
//
// A global game manager; its constructor installs it in manager slot 5.
class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    virtual void RebuildClassIDTables();

    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    int ScriptingClassToClassID(ScriptingClassPtr klass) const;
    ScriptingObjectPtr NewObjectOfClass(ScriptingClassPtr klass) const;
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass);
    MonoScript* FindMonoScriptByClassName(const char* name);
    void AddScript(MonoScript& script);
    const std::set<int32_t>& GetScripts() const { return m_Scripts; }

protected:
    // Instance IDs of MonoScript objects, walked in order.
    std::set<int32_t> m_Scripts;
    CommonScriptingClasses m_CommonClasses{};
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    std::vector<std::pair<ScriptingClassPtr, int>> m_ClassToClassID;
};

class MonoManager : public ScriptingManager
{
public:
    TEVLO_CLASS(MonoManager, GlobalGameManager)
    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManager() override;
    void AwakeFromLoad(int awakeMode) override;

    TEVLO_DECLARE_TRANSFERS();

    // The core library first, then each assembly in list order; the assembly
    // name is not used.
    ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* name) const;
    // From the first assembly (the engine image) only.
    ScriptingClassPtr GetEngineClassInNamespace(const char* name, const char* nameSpace, bool quiet = false) const;
    ScriptingClassPtr GetEngineClass(const char* name, bool quiet = false) const;
    int GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int index) const;
    int GetAssemblyCount() const { return int(m_AssemblyNames.size()); }

    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }

private:
    template<class T> void TransferFields(T& transfer);

    std::vector<std::string> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

ScriptingManager* GetScriptingManagerPtr();
// Puts a manager in slot 5 (null empties it).
void SetScriptingManagerPtr(ScriptingManager* manager);
ScriptingManager& GetScriptingManager();
MonoManager* GetMonoManagerPtr();
// Lets the scripting backend below ask the script manager for classes.
void InstallScriptManagerLookups();
MonoManager& GetMonoManager();

MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass);
MonoScript* FindMonoScriptByClassName(const char* name);
