/*
 * Serialises the preload list through one field template, used by the transfers included here.
 */
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

PreloadData::PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
PreloadData::~PreloadData() = default;

template<class T>
void PreloadData::TransferFields(T& transfer)
{
    // Base fields go first: the call order is the stored order, so existing data depends on it.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

TEVLO_IMPLEMENT_TRANSFERS(PreloadData);
