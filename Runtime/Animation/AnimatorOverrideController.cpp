/*
 * Plays a base controller with some of its clips swapped, by forwarding queries to the base and
 * building a binding set of its own from the base's constant and the replaced clips. Queries go
 * through ResolveBase, which refuses chains that are too deep or loop. m_BaseNode sits in the
 * base's user list and m_ClipDependencies in those of the clips, so a change to either arrives at
 * OnBaseChanged, which drops the set and passes the news to this controller's own users. The set
 * is built again at the next GetBindingSet.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
void BaseChanged(Object* receiver, int, MessageData&) { static_cast<AnimatorOverrideController*>(receiver)->OnBaseChanged(); }

// Compares instance IDs, so the original clip need not be loaded to match. The first matching pair
// wins over later duplicates, and a null clip is looked up as ID 0.
const AnimatorOverrideController::AnimationClipOverride* FindPair(const AnimatorOverrideController::ClipOverrides& pairs, const AnimationClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    for (const auto& pair : pairs)
        if (pair.m_OriginalClip.GetInstanceID() == id)
            return &pair;
    return nullptr;
}
} // namespace

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_SetAllocator(label), m_BaseNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearBindingSet();
    m_BaseNode.Clear();
}

void AnimatorOverrideController::InitializeClass()
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (dispatcher != nullptr && !dispatcher->IsInitialized())
    {
        dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyAnimatorController, &BaseChanged, 0);
        dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMotion, &BaseChanged, 0);
    }
}

// Every slot delegates to the base: a loop of override controllers (data
// can name one) would recurse without end, so the chain is walked first.
RuntimeAnimatorController* AnimatorOverrideController::ResolveBase() const
{
    RuntimeAnimatorController* base = m_Controller.Get();
    int depth = 1;
    for (const RuntimeAnimatorController* link = base; link != nullptr && link->GetClassID() == kClassID; ++depth)
    {
        // Depth starts at 1 for this controller, so with a limit of 8 it may have seven override
        // controllers below it; the eighth is refused. The test against this ends a loop through
        // this controller early, and the depth limit ends a loop further down.
        if (depth >= kMaxChainDepth || link == this)
        {
            if (!m_ReportedChain)
                ErrorStringObject("AnimatorOverrideController '" + std::string(GetName()) + "' overrides a chain of more than " +
                        std::to_string(kMaxChainDepth) + " override controllers or a loop of them; it plays nothing",
                    GetInstanceID());
            m_ReportedChain = true;
            return nullptr;
        }
        link = static_cast<const AnimatorOverrideController*>(link)->m_Controller.Get();
    }
    // Returns the direct base, not the end of the chain; a base that is itself an override
    // controller resolves its own base in turn.
    return base;
}

RuntimeAnimatorController* AnimatorOverrideController::GetController() const { return m_Controller.Get(); }

void AnimatorOverrideController::SetController(RuntimeAnimatorController* controller)
{
    m_Controller = controller;
    // Reset before ResolveBase, so that a bad new chain is reported even if the former one was.
    m_ReportedChain = false;
    // Unlinked first, so a null or refused base leaves no link to the former one.
    m_BaseNode.Clear();
    if (RuntimeAnimatorController* base = ResolveBase())
        m_BaseNode.SetTarget(base->GetUsers());
    OnBaseChanged();
}

void AnimatorOverrideController::AwakeFromLoad(int awakeMode)
{
    // Loading fills only the reference and the pairs, so the link to the base's users is made
    // here. The set waits for the first GetBindingSet.
    RuntimeAnimatorController::AwakeFromLoad(awakeMode);
    m_ReportedChain = false;
    if (RuntimeAnimatorController* base = ResolveBase())
        m_BaseNode.SetTarget(base->GetUsers());
    NotifyUsers(kOnDidModifyAnimatorController);
}

const kinetra::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->GetControllerConstant() : nullptr;
}

std::string AnimatorOverrideController::LookupName(uint32_t id) const
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->LookupName(id) : std::string();
}

std::vector<AnimationClip*> AnimatorOverrideController::GetEffectiveClips()
{
    RuntimeAnimatorController* base = ResolveBase();
    std::vector<AnimationClip*> clips;
    if (base == nullptr)
        return clips;
    // One entry per base clip, so the base constant's clip indices hold.
    clips = base->GetEffectiveClips();
    // The base has already applied its own pairs, so pairs here must name the clips it yields. If
    // the base turns A into B, a pair from B to C gives C, while a pair from A to C finds nothing.
    // An override that does not resolve leaves the base's clip in place.
    for (AnimationClip*& clip : clips)
        if (const AnimationClipOverride* pair = FindPair(m_Clips, clip))
            if (AnimationClip* replacement = pair->m_OverrideClip.Get())
                clip = replacement;
    return clips;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetDependencyClips()
{
    std::vector<PPtr<AnimationClip>> references;
    RuntimeAnimatorController* base = ResolveBase();
    if (base == nullptr)
        return references;
    for (AnimationClip* clip : base->GetEffectiveClips())
    {
        const AnimationClipOverride* pair = FindPair(m_Clips, clip);
        references.push_back(pair != nullptr ? pair->m_OverrideClip : PPtr<AnimationClip>(clip));
    }
    return references;
}

void AnimatorOverrideController::RebuildDependencies()
{
    const std::vector<PPtr<AnimationClip>> clips = GetDependencyClips();
    m_ClipDependencies.Clear();
    m_ClipDependencies.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Get())
            clip->AddObjectUser(m_ClipDependencies);
}

const ControllerBindingSet* AnimatorOverrideController::GetBindingSet()
{
    // A cached set is returned without looking at the base again, so whatever changes the base or
    // the pairs must go through OnBaseChanged.
    if (m_BindingSet != nullptr)
        return m_BindingSet;
    RuntimeAnimatorController* base = ResolveBase();
    const kinetra::ControllerConstant* constant = base != nullptr ? base->GetControllerConstant() : nullptr;
    // A base that is missing for a while keeps the pairs: they apply again
    // once it is back.
    if (constant == nullptr)
        return nullptr;
    RebuildDependencies();
    std::vector<AnimationClip*> clips = GetEffectiveClips();
    m_BindingSet = BuildControllerBindingSet(constant, clips.data(), uint32_t(clips.size()), m_SetAllocator);
    return m_BindingSet;
}

void AnimatorOverrideController::ClearBindingSet()
{
    DestroyControllerBindingSet(m_BindingSet, m_SetAllocator);
    m_BindingSet = nullptr;
}

// Override controllers stacked on this one are among its users and react in the same way, so a
// change at the bottom climbs the whole stack.
void AnimatorOverrideController::OnBaseChanged()
{
    ClearBindingSet();
    m_ReportedChain = false;
    NotifyUsers(kOnDidModifyAnimatorController);
}

// The binding set is not stored, as it can be derived from these two fields and the base.
template<class TransferFunction>
void AnimatorOverrideController::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

TEVLO_IMPLEMENT_TRANSFERS(AnimatorOverrideController);
