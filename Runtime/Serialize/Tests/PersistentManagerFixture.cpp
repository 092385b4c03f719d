/*
 * Supports the persistent manager tests with probe objects that record how they are awoken and a
 * fixture that sets up a folder and a manager around each test. SetUp registers the probe classes,
 * empties the folder and notes which objects already exist. TearDown destroys the objects that
 * came later and then the manager. The hooks and the awake log are globals, so a test can steer
 * and observe probes that the manager creates itself.
 */
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include <atomic>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
std::atomic<LoadingThreadAwakeHook> g_LoadingThreadReadHook{nullptr};
void RunLoadingThreadReadHook(AwakeProbe& probe)
{
    // The hook is loaded once into a local, so the null test and the call use the same pointer
    // even if another thread stores a new one in between.
    if (LoadingThreadAwakeHook hook = g_LoadingThreadReadHook.load())
        hook(probe);
}
}

void SetLoadingThreadReadHook(LoadingThreadAwakeHook hook) { g_LoadingThreadReadHook.store(hook); }

template<class T>
void AwakeProbe::TransferFields(T& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref");
    // Only the binary read instantiation contains this branch. The hook runs after both fields are
    // read, so it sees their final values.
    if constexpr (std::is_same_v<T, BinaryReadTransfer>)
        if ((transfer.GetFlags() & kLoadingOnNonMainThread) != 0)
            RunLoadingThreadReadHook(*this);
}

TEVLO_IMPLEMENT_TRANSFERS(AwakeProbe);

namespace
{
std::atomic<bool> g_DereferenceOnAwake{false};
std::atomic<LoadingThreadAwakeHook> g_LoadingThreadHook{nullptr};
}

void SetProbesDereferenceOnAwake(bool dereference) { g_DereferenceOnAwake.store(dereference); }
void SetLoadingThreadAwakeHook(LoadingThreadAwakeHook hook) { g_LoadingThreadHook.store(hook); }

void AwakeProbe::AwakeFromLoad(int mode)
{
    m_AwakeMode = mode;
    ++m_AwakeCount;
    // Logged before the dereference below, so an object awoken by that dereference comes after
    // this one in the log.
    AwakeLog().push_back(GetInstanceID());
    if (g_DereferenceOnAwake.load() && m_Ref.instanceID != 0)
        InstanceIDToObject(m_Ref.instanceID);
}

void AwakeProbe::AwakeOnLoadingThread()
{
    // Set before the hook runs, so the hook already sees the flag.
    m_AwokeOnLoadingThread = true;
    if (LoadingThreadAwakeHook hook = g_LoadingThreadHook.load())
        hook(*this);
}

std::vector<int>& AwakeLog()
{
    static std::vector<int> s_Log;
    return s_Log;
}

namespace
{
template<class T>
void RegisterProbe(int baseClassID, const char* name)
{
    Object::RegisterClass(T::kClassID, baseClassID, name, int(sizeof(T)), &ProduceObjectOfClass<T>, false);
}
// The number is the base class ID in the class table. It decides the probe's place there, although
// all three C++ types derive from AwakeProbe.
void RegisterManagerProbe() { RegisterProbe<ManagerProbe>(9, "ManagerProbe"); }
void RegisterAssetProbe() { RegisterProbe<AssetProbe>(0, "AssetProbe"); }
void RegisterComponentProbe() { RegisterProbe<ComponentProbe>(2, "ComponentProbe"); }
}

void EnsurePersistentManagerTestClasses()
{
    EnsureSerializeTestClasses();
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ClassID(ManagerProbe::kClassID, &RegisterManagerProbe, nullptr, nullptr, nullptr);
    ClassID(AssetProbe::kClassID, &RegisterAssetProbe, nullptr, nullptr, nullptr);
    ClassID(ComponentProbe::kClassID, &RegisterComponentProbe, nullptr, nullptr, nullptr);
    // Registration runs again for the new classes; known ones are skipped.
    Object::RegisterClassesAndBuildTables();
}

void PersistentManagerTest::SetUp()
{
    EnsurePersistentManagerTestClasses();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Folder = TestTempFolder() + "/" + info->test_suite_name() + "." + info->name();
    DeleteFileOrDirectory(m_Folder);
    CreateDirectoryRecursive(m_Folder);
    SetBaseDirectoryForRelativePaths(m_Folder);
    std::vector<int> ids;
    // Snapshot of the objects alive before the test; TearDown spares these IDs.
    Object::FindAllDerivedObjectIDs(0, &ids, false);
    m_ExistingIDs.insert(ids.begin(), ids.end());
    AwakeLog().clear();
    m_Manager = CreatePersistentManager();
}

void PersistentManagerTest::TearDown()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(0, &ids, false);
    for (int id : ids)
        if (m_ExistingIDs.count(id) == 0)
            Object::DestroyImmediate(Object::FindObjectByInstanceID(id));
    DestroyPersistentManager();
    m_Manager = nullptr;
    PersistentManager::SetTimeFunction(nullptr);
    SetProbesDereferenceOnAwake(false);
    SetLoadingThreadAwakeHook(nullptr);
    ResetBaseDirectoryForRelativePaths();
    AwakeLog().clear();
}

void PersistentManagerTest::WriteData(const std::function<void(DataFolderBuilder&)>& fill)
{
    DataFolderBuilder builder;
    fill(builder);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(builder.WriteFolder(m_Folder));
}
