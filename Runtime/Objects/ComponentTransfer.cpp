// Serialized form of the component, behaviour and named-asset bases.
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NameTransfer.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

template<class TransferFunction>
void Component::TransferFields(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    // A copy of one component's data into another must not move it to the
    // source's game object.
    if ((transfer.GetFlags() & kOmitHierarchyLinks) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kHideInEditorMask | kStrongPPtrMask | kIgnoreInUndoMask);
}

TEVLO_IMPLEMENT_TRANSFERS(Component);

template<class TransferFunction>
void Behaviour::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // Hidden as a field: the inspector shows it as the component's check box.
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | 0x100);
    transfer.Align();
    // Any non-zero byte a file holds means enabled.
    if (transfer.IsReading())
        SetEnabledFlag(m_Enabled != 0);
}

TEVLO_IMPLEMENT_TRANSFERS(Behaviour);

template<class TransferFunction>
void NamedObject::TransferFields(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    TransferName(transfer, m_Name, "m_Name", GetMemoryLabel());
}

TEVLO_IMPLEMENT_TRANSFERS(NamedObject);
