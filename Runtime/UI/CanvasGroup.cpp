/*
 * Stores a group's alpha and flags and sends kOnCanvasGroupChanged down the hierarchy whenever one
 * of them is set. The message carries no value: it only says that earlier results are stale, and
 * receivers call ComputeGroupAlpha to read the alphas again. Setters store first and notify
 * afterwards, so a receiver that reads at once sees the new value. SetAlpha and CheckConsistency
 * both keep m_Alpha a number from 0 to 1.
 */
#include "Runtime/UI/CanvasGroup.h"
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace UI
{
namespace
{
// A group moved under a new parent has other ancestors above it, so everything below must work out
// its alpha again.
void HandleParentChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyHierarchy();
}
} // namespace

CanvasGroup::CanvasGroup(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Alpha(1.0f)
    , m_Interactable(true)
    , m_BlocksRaycasts(true)
    , m_IgnoreParentGroups(false)
{
}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::InitializeClass()
{
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformParentChanged, &HandleParentChanged, 0);
}

template<class TransferFunction>
void CanvasGroup::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(CanvasGroup);

void CanvasGroup::Reset()
{
    Behaviour::Reset();
    m_Alpha = 1.0f;
    m_Interactable = true;
    m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A loaded alpha that is not a number counts as fully visible.
    if (std::isnan(m_Alpha))
        m_Alpha = 1.0f;
    // This clamp alone would let a NaN through, since both comparisons are false for it; hence the
    // test before it.
    m_Alpha = m_Alpha < 0.0f ? 0.0f : (m_Alpha > 1.0f ? 1.0f : m_Alpha);
}

void CanvasGroup::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // Skipped only when both bits of 0x5 are set: mode 0x1 or 0x4 alone still notifies.
    if ((awakeMode & 0x5) != 0x5)
        NotifyHierarchy();
}

// Enabling or disabling changes the result below without changing m_Alpha, because
// ComputeGroupAlpha passes over disabled groups.
void CanvasGroup::AddToManager() { NotifyHierarchy(); }
void CanvasGroup::RemoveFromManager() { NotifyHierarchy(); }

void CanvasGroup::SetAlpha(float alpha)
{
    if (std::isnan(alpha))
    {
        ErrorStringObject("CanvasGroup.alpha was given a value that is not a number; it keeps its value.", GetInstanceID());
        return;
    }
    m_Alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    NotifyHierarchy();
}

void CanvasGroup::SetInteractable(bool value)
{
    m_Interactable = value;
    NotifyHierarchy();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    m_BlocksRaycasts = value;
    NotifyHierarchy();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    m_IgnoreParentGroups = value;
    NotifyHierarchy();
}

void CanvasGroup::NotifyHierarchy()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    if (Transform* transform = go->QueryTransform())
    {
        MessageData data;
        transform->SendMessageToHierarchy(kOnCanvasGroupChanged, data);
    }
}

// Example: alpha 0.5 on `from`, 0.8 on its parent and a starting factor of 0.5 give 0.2. If the
// parent ignores its parents, its own 0.8 still counts but the walk ends there and the starting
// factor is left out, giving 0.4.
float ComputeGroupAlpha(Transform* from, Transform* stop, float startingFactor)
{
    float result = 1.0f;
    for (Transform* t = from; t != nullptr && t != stop; t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        CanvasGroup* group = go != nullptr ? static_cast<CanvasGroup*>(go->QueryComponent(CanvasGroup::kClassID)) : nullptr;
        if (group == nullptr || !group->GetEnabled())
            continue;
        result *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return result;
    }
    return result * startingFactor;
}
} // namespace UI
