#include "Runtime/Objects/NameTransfer.h"
#include <string>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/RefCountedString.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
using NameText = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemTempAlloc>>;
}

void TransferName(BinaryWriteTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel, uint32_t metaFlags)
{
    NameText text(name.c_str());
    transfer.Transfer(text, fieldName, metaFlags);
}

void TransferName(BinaryReadTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel label, uint32_t metaFlags)
{
    NameText text;
    transfer.Transfer(text, fieldName, metaFlags);
    // The stored length may include zero bytes; the name ends at the first.
    name.Assign(text.c_str(), label);
}

void TransferName(ReferenceRemapTransfer&, RefCountedString&, const char*, MemoryLabel, uint32_t)
{
}

void TransferName(TypeTreeTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel, uint32_t metaFlags)
{
    // The node points at the name itself, so that its byte offset lies
    // inside the described object.
    transfer.BeginField(fieldName, "string", &name, metaFlags);
    NameText text;
    transfer.TransferString(text);
    transfer.EndField();
}
