#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include <algorithm>
#include <atomic>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kMonoManagerVersion = 2;

// One element of m_Scripts as the transfers see it.
struct MonoScriptReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class T> void Transfer(T& transfer) { transfer.TransferPPtrID(instanceID); }
};

bool ClassLess(const std::pair<ScriptingClassPtr, int>& a, const std::pair<ScriptingClassPtr, int>& b)
{
    return std::less<ScriptingClassPtr>()(a.first, b.first);
}

ScriptingClassPtr FindEngineClassForID(int classID, ScriptingClassPtr engineObject)
{
    const char* name = Object::ClassIDToString(classID);
    for (const char* nameSpace : {"TevloEngine", "TevloEngine.Audio"})
    {
        ScriptingClassPtr klass = FindScriptingClass("TevloEngine.dll", nameSpace, name);
        if (klass != nullptr && engineObject != nullptr && ScriptingClassIsSubclassOf(klass, engineObject))
            return klass;
    }
    return nullptr;
}
} // namespace

// ---- ScriptingManager

namespace
{
// Bumped whenever a manager's class-to-ID table may change, so that the
// lookups remembered per thread never outlive it.
std::atomic<uint32_t> g_ClassIDTableGeneration{1};
} // namespace

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    g_ClassIDTableGeneration.fetch_add(1, std::memory_order_acq_rel);
    GetManagerTable().SetManager(kMonoManagerSlot, this);
}

// The manager base empties the table slot.
ScriptingManager::~ScriptingManager() = default;

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[size_t(classID)];
}

int ScriptingManager::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    // Every component search asks for the class it looks for: the last
    // answers are kept per thread in front of the binary search.
    struct Recent
    {
        const ScriptingManager* manager;
        uint32_t generation;
        ScriptingClassPtr klass;
        int classID;
    };
    thread_local Recent recent[64];
    const uint32_t generation = g_ClassIDTableGeneration.load(std::memory_order_acquire);
    const uintptr_t key = reinterpret_cast<uintptr_t>(klass);
    Recent& r = recent[((key >> 4) ^ (key >> 10)) & 63u];
    if (r.manager == this && r.generation == generation && r.klass == klass)
        return r.classID;
    auto it = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), std::make_pair(klass, 0), ClassLess);
    const int classID = it != m_ClassToClassID.end() && it->first == klass ? it->second : -1;
    r = {this, generation, klass, classID};
    return classID;
}

ScriptingObjectPtr ScriptingManager::NewObjectOfClass(ScriptingClassPtr klass) const
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

void ScriptingManager::RebuildClassIDTables()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(Object::kClassID, classIDs, false);
    int largest = 0;
    for (int id : classIDs)
        largest = std::max(largest, id);
    m_ClassIDToClass.assign(classIDs.empty() ? 1 : size_t(largest) + 1, nullptr);
    m_ClassToClassID.clear();

    for (int id : classIDs)
        if (ScriptingClassPtr klass = FindEngineClassForID(id, m_CommonClasses.engineObject))
        {
            m_ClassIDToClass[size_t(id)] = klass;
            m_ClassToClassID.emplace_back(klass, id);
        }
    // An engine class without a managed class of its own takes that of its
    // nearest base.
    for (int id : classIDs)
    {
        if (m_ClassIDToClass[size_t(id)] != nullptr)
            continue;
        for (int base = Object::GetSuperClassID(id); ; base = Object::GetSuperClassID(base))
        {
            if (base >= 0 && size_t(base) < m_ClassIDToClass.size() && m_ClassIDToClass[size_t(base)] != nullptr)
            {
                m_ClassIDToClass[size_t(id)] = m_ClassIDToClass[size_t(base)];
                break;
            }
            if (base == Object::kClassID)
                break;
        }
    }
    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(), ClassLess);
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
        m_ClassToClassID.end());
    g_ClassIDTableGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void ScriptingManager::AddScript(MonoScript& script) { m_Scripts.insert(script.GetInstanceID()); }

namespace
{
template<class Match>
MonoScript* WalkScripts(std::set<int32_t>& scripts, Match match)
{
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = InstanceIDToObjectOfClass<MonoScript>(*it);
        if (script == nullptr)
        {
            // The asset is gone for good: forget it.
            it = scripts.erase(it);
            continue;
        }
        if (match(*script))
            return script;
        ++it;
    }
    return nullptr;
}
} // namespace

MonoScript* ScriptingManager::FindMonoScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return WalkScripts(m_Scripts, [klass](MonoScript& s) { return s.GetClass() == klass; });
}

MonoScript* ScriptingManager::FindMonoScriptByClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return WalkScripts(m_Scripts, [name](MonoScript& s) { return s.GetScriptClassName() == name; });
}

// ---- MonoManager

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}
MonoManager::~MonoManager()
{
    // The manager in force takes its log preprocessor with it; a second
    // manager made beside it (loaded, then replaced) leaves it in place.
    if (GetScriptingManagerPtr() == this)
        SetLogMessagePreprocessor(nullptr);
}

void MonoManager::AwakeFromLoad(int awakeMode)
{
    ScriptingManager::AwakeFromLoad(awakeMode);
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = ScriptImageFind(m_AssemblyNames[i].c_str());
    InitializeCommonScriptingClasses(m_CommonClasses);
    RebuildClassIDTables();
    // Script-field serialization reads the engine value classes from this table.
    InstallScriptSerializationFromScriptManager();
    SetLogMessagePreprocessor(&ExtractScriptingStacktraceForLog);
}

ScriptingClassPtr MonoManager::FindClass(const char*, const char* nameSpace, const char* name) const
{
    if (ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, name))
        return klass;
    for (ScriptingImagePtr image : m_AssemblyImages)
        if (image != nullptr)
            if (ScriptingClassPtr klass = ScriptingClassFromName(image, nameSpace, name))
                return klass;
    return nullptr;
}

ScriptingClassPtr MonoManager::GetEngineClassInNamespace(const char* name, const char* nameSpace, bool quiet) const
{
    ScriptingClassPtr klass = m_AssemblyImages.empty() ? nullptr : ScriptingClassFromName(m_AssemblyImages[0], nameSpace, name);
    if (klass == nullptr && !quiet)
        ErrorString(std::string("Mono Class ") + (name ? name : "") +
            " couldn't be found! This might lead to random crashes later on!");
    return klass;
}

ScriptingClassPtr MonoManager::GetEngineClass(const char* name, bool quiet) const
{
    return GetEngineClassInNamespace(name, "TevloEngine", quiet);
}

int MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    auto it = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return image != nullptr && it != m_AssemblyImages.end() ? int(it - m_AssemblyImages.begin()) : -1;
}

ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    return index >= 0 && size_t(index) < m_AssemblyImages.size() ? m_AssemblyImages[size_t(index)] : nullptr;
}

template<class T>
void MonoManager::TransferFields(T& transfer)
{
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
    {
        transfer.SetVersion(kMonoManagerVersion);
        transfer.BeginField("m_Scripts", "set", &m_Scripts, kHideInEditorMask);
        transfer.BeginArrayField("Array", "Array", nullptr, 0);
        MonoScriptReference element;
        transfer.Transfer(element, "data");
        transfer.EndArrayField();
        transfer.EndField();
    }
    else
    {
        std::vector<MonoScriptReference> references;
        if (!transfer.IsReading())
            for (int32_t id : m_Scripts)
                references.push_back(MonoScriptReference{id});
        transfer.Transfer(references, "m_Scripts", kHideInEditorMask);
        bool store = transfer.IsReading();
        if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
            store = transfer.GetStoreResults();
        if (store)
        {
            m_Scripts.clear();
            for (const MonoScriptReference& r : references)
                m_Scripts.insert(r.instanceID);
        }
    }
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

TEVLO_IMPLEMENT_TRANSFERS(MonoManager);

// ---- Access

ScriptingManager* GetScriptingManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    if (manager == nullptr)
        return nullptr;
    // Until the manager exists the slot may hold a stand-in of its class.
    // Every component query asks, so the answer is kept for the object
    // last seen, known by its address and its instance ID (which no other
    // object ever takes).
    thread_local const Object* lastObject = nullptr;
    thread_local int lastInstanceID = 0;
    thread_local ScriptingManager* lastManager = nullptr;
    if (manager == lastObject && lastInstanceID != 0 && manager->GetInstanceID() == lastInstanceID)
        return lastManager;
    ScriptingManager* typed = dynamic_cast<ScriptingManager*>(manager);
    lastObject = manager;
    lastInstanceID = manager->GetInstanceID();
    lastManager = typed;
    return typed;
}
void SetScriptingManagerPtr(ScriptingManager* manager) { GetManagerTable().SetManager(kMonoManagerSlot, manager); }
ScriptingManager& GetScriptingManager() { return *GetScriptingManagerPtr(); }
MonoManager* GetMonoManagerPtr() { return static_cast<MonoManager*>(GetScriptingManagerPtr()); }
MonoManager& GetMonoManager() { return *GetMonoManagerPtr(); }

MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->FindMonoScriptForClass(klass) : nullptr;
}

MonoScript* FindMonoScriptByClassName(const char* name)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->FindMonoScriptByClassName(name) : nullptr;
}

// ---- The backend's view of the script manager

namespace
{
bool ManagerFindClass(const char* assemblyName, const char* nameSpace, const char* name, ScriptingClassPtr* out)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    *out = manager->FindClass(assemblyName, nameSpace, name);
    return true;
}

bool ManagerEngineImage(ScriptingImagePtr* out)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    *out = manager->GetAssemblyImage(0);
    return true;
}

bool ManagerEngineClassInNamespace(const char* name, const char* nameSpace, bool quiet, ScriptingClassPtr* out)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    *out = manager->GetEngineClassInNamespace(name, nameSpace, quiet);
    return true;
}

bool ManagerClassIDToScriptingClass(int classID, ScriptingClassPtr* out)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return false;
    *out = manager->ClassIDToScriptingClass(classID);
    return true;
}
} // namespace

void InstallScriptManagerLookups()
{
    ScriptManagerLookups lookups;
    lookups.findClass = &ManagerFindClass;
    lookups.engineImage = &ManagerEngineImage;
    lookups.engineClassInNamespace = &ManagerEngineClassInNamespace;
    lookups.classIDToScriptingClass = &ManagerClassIDToScriptingClass;
    SetScriptManagerLookups(lookups);
}
