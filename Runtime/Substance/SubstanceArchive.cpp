/*
 * Stores linked graphs by name in blocks that the package owns until it is destroyed. Saving
 * copies the caller's bytes, while a lookup returns the block itself, so such a pointer must not
 * outlive the package. The class also creates and deletes the global system, which the destructor
 * calls before it frees any block.
 */
#include "Runtime/Substance/SubstanceArchive.h"
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

SubstanceArchive::SubstanceArchive(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SubstanceArchive::~SubstanceArchive()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        Object::UnlockObjectCreation();
        // Comes before the blocks are freed, since materials of this package may still use linked
        // data stored in them.
        system->RemoveArchiveMaterials(this);
        Object::LockObjectCreation();
    }
    for (auto& entry : m_LinkedBinaryData)
        TEVLO_FREE(kMemSubstance, entry.second);
    m_LinkedBinaryData.clear();
    m_BatchGraphNames.clear();
}

uint8_t* SubstanceArchive::GetLinkedBinaryData(const std::string& name) const
{
    auto found = m_LinkedBinaryData.find(name);
    return found != m_LinkedBinaryData.end() ? found->second : nullptr;
}

bool SubstanceArchive::SaveLinkedBinaryData(const std::string& name, const uint8_t* bytes, size_t count)
{
    // An existing entry is refused, not replaced, because its block may already have been handed
    // out.
    if (m_LinkedBinaryData.count(name) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // An empty graph still gets one byte, so a null block can only mean that allocation failed.
    uint8_t* block = static_cast<uint8_t*>(
        AllocateWithLabel(count > 0 ? count : 1, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    if (count > 0)
        std::memcpy(block, bytes, count);
    m_LinkedBinaryData[name] = block;
    return true;
}

void SubstanceArchive::CreateSystem()
{
    if (GetSubstanceSystem() == nullptr)
        SetSubstanceSystem(new SubstanceSystem());
}

void SubstanceArchive::DestroySystem()
{
    SubstanceSystem* system = GetSubstanceSystem();
    // The global pointer is cleared first, so code running during the deletion finds no system.
    SetSubstanceSystem(nullptr);
    delete system;
}

template<class TransferFunction>
void SubstanceArchive::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.Align();
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(SubstanceArchive);
