// Serialized form of a game object: its component list, layer, name, tag and
// own active flag.
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NameTransfer.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kGameObjectTransferVersion = 4;
// Valid layers are 0 to 31, one for each bit of a 32-bit mask.
constexpr unsigned kLayerCount = 32;
}

template<class TransferFunction>
void GameObject::ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classID, "first");
    transfer.Transfer(component, "second");
}

// One function serves reading and writing, so the order of the calls is the order of the
// serialized fields; moving one changes the format.
template<class TransferFunction>
void GameObject::TransferFields(TransferFunction& transfer)
{
    // Resolved at compile time, so only the type tree transfer needs to offer SetVersion.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(kGameObjectTransferVersion);
    EditorExtension::Transfer(transfer);
    // With this flag the list is not transferred at all, and a read leaves the present components
    // untouched.
    if ((transfer.GetFlags() & kOmitHierarchyLinks) == 0)
        transfer.Transfer(m_Components, "m_Component", kHideInEditorMask | kStrongPPtrMask | kIgnoreInUndoMask);
    transfer.Transfer(m_Layer, "m_Layer");
    TransferName(transfer, m_Name, "m_Name", GetMemoryLabel());
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Layers index 32-bit masks everywhere; a corrupt layer must not reach them.
    if (transfer.IsReading() && m_Layer >= kLayerCount)
    {
        LogMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0, "", __LINE__,
            kLogModeError, GetInstanceID(), 0);
        // Layer 31 is kept and 32 becomes 0. The field is unsigned, so a stored -1 is also caught
        // as a huge value.
        m_Layer = 0;
    }
}

TEVLO_IMPLEMENT_TRANSFERS(GameObject);
