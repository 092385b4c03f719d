#pragma once
#include <cstdint>
#include "Runtime/Objects/ImmediatePtr.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Transfer/SerializeTraits.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

// "PPtr<" + class name + ">": built once per class when the class tables
// exist, then kept.
const char* GetPPtrTypeString(int classID);

// Whether the instance ID that TransferPPtrID leaves behind goes back into
// the reference: always when reading, when remapping only if the remap
// stores its results, never when writing or describing.
bool TransferStoresReference(const BinaryWriteTransfer& transfer);
bool TransferStoresReference(const BinaryReadTransfer& transfer);
bool TransferStoresReference(const ReferenceRemapTransfer& transfer);
bool TransferStoresReference(const TypeTreeTransfer& transfer);

// Both reference kinds are stored as a serialized PPtr (m_FileID, m_PathID);
// a stored result becomes the unresolved instance-ID form.
template<class T>
struct SerializeTraits<ImmediatePtr<T>>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return GetPPtrTypeString(T::kClassID); }
    template<class TransferFunction>
    static void Transfer(ImmediatePtr<T>& data, TransferFunction& transfer)
    {
        int32_t instanceID = data.GetInstanceID();
        transfer.TransferPPtrID(instanceID);
        if (TransferStoresReference(transfer))
            data.SetInstanceID(instanceID);
    }
};

template<class T>
struct SerializeTraits<PPtr<T>>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return GetPPtrTypeString(T::kClassID); }
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        int32_t instanceID = data.GetInstanceID();
        transfer.TransferPPtrID(instanceID);
        if (TransferStoresReference(transfer))
            data.SetInstanceID(instanceID);
    }
};
