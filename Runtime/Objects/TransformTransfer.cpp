// Serialized form of a transform: the three local values, then the
// hierarchy links (children in sibling order, then the parent).
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

template<class TransferFunction>
void Transform::TransferFields(TransferFunction& transfer)
{
    CountChange();
    Component::Transfer(transfer);
    // Reads and remaps may rewrite the hierarchy links.
    if (transfer.IsReading() || transfer.IsRemapping())
        ForgetSettledSubtree(kSettledInvalidated);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kSimpleEditorValueMask);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kSimpleEditorValueMask);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kSimpleEditorValueMask);
    if (transfer.IsReading())
        RecomputeScaleClass();
    if ((transfer.GetFlags() & kOmitHierarchyLinks) == 0)
    {
        transfer.Transfer(m_Children, "m_Children", kHideInEditorMask | kStrongPPtrMask | kIgnoreInUndoMask);
        transfer.Transfer(m_Father, "m_Father", kHideInEditorMask | kIgnoreInUndoMask);
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Transform);
