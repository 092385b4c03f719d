#pragma once
#include <cstdint>
#include "Runtime/Core/MemoryLabels.h"

class RefCountedString;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

// An object's name as the serialized field `fieldName` of type "string". A
// name read back is assigned under `label`, the owning object's own label.
void TransferName(BinaryWriteTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel label, uint32_t metaFlags = 0);
void TransferName(BinaryReadTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel label, uint32_t metaFlags = 0);
void TransferName(ReferenceRemapTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel label, uint32_t metaFlags = 0);
void TransferName(TypeTreeTransfer& transfer, RefCountedString& name, const char* fieldName, MemoryLabel label, uint32_t metaFlags = 0);
