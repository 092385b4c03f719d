/*
 * Tracks the meta flags in force as a walk enters and leaves nested fields, and passes them with
 * each reference to the functor.
 */
#include "Runtime/Transfer/ReferenceRemapTransfer.h"

ReferenceRemapTransfer::ReferenceRemapTransfer(uint32_t flags, bool storeResults)
    : m_Flags(flags), m_StoreResults(storeResults)
{
    m_MetaFlags.reserve(4);
    m_MetaFlags.push_back(0);
}

void ReferenceRemapTransfer::PushMetaFlag(uint32_t flags)
{
    // Flags accumulate, so a nested field keeps those of the fields around it until its own pop.
    m_CurrentMetaFlags = flags | m_CurrentMetaFlags;
    m_MetaFlags.push_back(m_CurrentMetaFlags);
}

void ReferenceRemapTransfer::PopMetaFlag()
{
    // The bottom entry stays: an unbalanced pop never empties the stack.
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
    m_CurrentMetaFlags = m_MetaFlags.back();
}

void ReferenceRemapTransfer::TransferPPtrID(int32_t& instanceID)
{
    if (m_Functor == nullptr)
        return;
    int32_t result = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    // The functor is asked either way, so a walk can also just collect references.
    if (m_StoreResults)
        instanceID = result;
}
