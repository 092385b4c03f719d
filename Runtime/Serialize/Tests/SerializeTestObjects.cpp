/*
 * Supplies the tests' sample object with its field transfer, plus a run-once setup that registers
 * its class along with the built-in ones before the class tables are built.
 */
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

template<class T>
void SerializeTestAsset::TransferFields(T& transfer)
{
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    // Pads after the one-byte flag so the array starts aligned.
    transfer.Align();
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Strong, "m_Strong", kStrongPPtrMask);
    // The condition itself is not transferred, so a reading object needs m_WithExtra set to match
    // the data beforehand.
    if (m_WithExtra)
        transfer.Transfer(m_Extra, "m_Extra");
}

TEVLO_IMPLEMENT_TRANSFERS(SerializeTestAsset);

namespace
{
void RegisterSerializeTestAsset()
{
    Object::RegisterClass(SerializeTestAsset::kClassID, 0, "SerializeTestAsset", int(sizeof(SerializeTestAsset)),
        &ProduceObjectOfClass<SerializeTestAsset>, false);
}
}

void EnsureSerializeTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work starts, so later calls return without registering twice.
    s_Done = true;
    RegisterAllClasses();
    ClassID(SerializeTestAsset::kClassID, &RegisterSerializeTestAsset, nullptr, nullptr, nullptr);
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
}
