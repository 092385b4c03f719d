#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"

class PersistentManager;
class DataFolderBuilder;

// Test objects that record when they are awoken, in one class of each awake
// group the tests can register: a manager, an asset and a component.
class AwakeProbe : public Object
{
public:
    AwakeProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label) {}
    void AwakeFromLoad(int mode) override;
    void AwakeOnLoadingThread() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    int32_t m_Value = 0;
    TestRef m_Ref;
    int m_AwakeMode = -1;
    int m_AwakeCount = 0;
    bool m_AwokeOnLoadingThread = false;
};

template<int ID>
class AwakeProbeOf : public AwakeProbe
{
public:
    static constexpr int kClassID = ID;
    using AwakeProbe::AwakeProbe;
    int GetClassID() const override { return ID; }
};

using ManagerProbe = AwakeProbeOf<200>;   // derived from GameManager
using AssetProbe = AwakeProbeOf<201>;     // derived from Object
using ComponentProbe = AwakeProbeOf<202>; // derived from Component

// Instance IDs in the order AwakeFromLoad reached them (main thread only).
std::vector<int>& AwakeLog();
// When set, AwakeFromLoad dereferences m_Ref, as awake code that reaches
// for its assets does.
void SetProbesDereferenceOnAwake(bool dereference);
// Runs inside AwakeOnLoadingThread, on the loading thread (null for none).
using LoadingThreadAwakeHook = void (*)(AwakeProbe& probe);
void SetLoadingThreadAwakeHook(LoadingThreadAwakeHook hook);
// Runs as a probe read on the loading thread has read its m_Ref, before its
// read is over (as a script component's reference field is resolved).
void SetLoadingThreadReadHook(LoadingThreadAwakeHook hook);

void EnsurePersistentManagerTestClasses();

// A fresh persistent manager over a fresh data folder, which is also the
// base of relative paths. Objects loaded during the test are destroyed
// before the manager.
class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string DataPath(const std::string& name) const { return m_Folder + "/" + name; }
    // Builds files into the data folder; the builder's own objects are gone
    // again when this returns.
    void WriteData(const std::function<void(DataFolderBuilder&)>& fill);

    std::string m_Folder;
    PersistentManager* m_Manager = nullptr;

private:
    std::set<int> m_ExistingIDs;
};
