#pragma once
#include <string>
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/TransferFlags.h"

// An object reference field for the test classes: an instance ID.
struct TestRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class T> void Transfer(T& transfer) { transfer.TransferPPtrID(instanceID); }
};

// A serializable engine object of the tests (class ID 7, otherwise unused).
class SerializeTestAsset : public Object
{
public:
    static constexpr int kClassID = 7;
    SerializeTestAsset(MemoryLabel label, ObjectCreationMode mode) : Object(label) {}
    int GetClassID() const override { return kClassID; }
    bool HasInstanceSpecificLayout() const override { return m_InstanceLayout; }
    void AwakeFromLoad(int mode) override { m_LastAwakeMode = mode; }

    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    std::string m_Text;
    float m_Speed = 0;
    bool m_Flag = false;
    std::vector<int32_t> m_Values;
    TestRef m_Other;
    TestRef m_Strong;
    // Extra field only when set: a different layout per instance.
    bool m_WithExtra = false;
    int32_t m_Extra = 0;
    bool m_InstanceLayout = false;
    int m_LastAwakeMode = -1;
};

// Registers the test class with the built-in classes and builds the tables,
// once per test binary.
void EnsureSerializeTestClasses();
