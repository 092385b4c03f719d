/*
 * Holds the controller that animators play, kept as one constant plus a binding set derived from
 * that constant and its clips. The constant arrives either through TransferFields on load or from
 * code between BeginController and EndController, and both ways validate it against the clip list
 * before it is kept. GetBindingSet then builds the set on demand and links the controller to its
 * clips, so a clip's change message comes back through ClipChanged to OnClipChanged, which drops
 * the set alone. Users are notified before memory they may point into is released. The constant
 * lives in m_Allocator and the set in m_SetAllocator, and the set always goes first.
 */
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/NameTableTransfer.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/Animation/Kinetra/ControllerConstantTransfer.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// These flags each match one exact transfer type. A transfer that is none of the three compiles
// TransferConstant to an empty body.
template<class T>
constexpr bool kReading = std::is_same_v<T, BinaryReadTransfer>;
template<class T>
constexpr bool kWriting = std::is_same_v<T, BinaryWriteTransfer>;
template<class T>
constexpr bool kDescribing = std::is_same_v<T, TypeTreeTransfer>;

// The cast relies on the callback being registered under AnimatorController's own class ID; the
// message data is not used.
void ClipChanged(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->OnClipChanged();
}
} // namespace

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Users(this), m_ClipDependencies(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // For an AnimatorController this is the second notification, because the derived destructor
    // has already sent one while its constant and set still existed.
    m_Users.SendMessage(kOnDidModifyAnimatorController);
    m_ClipDependencies.Clear();
    m_Users.Clear();
}

// Asks the derived class for its clips, so it must not run from this base's constructor or
// destructor, where that virtual is still pure. Null clips are skipped, and a clip that fills two
// slots is passed to AddObjectUser twice.
void RuntimeAnimatorController::RebuildClipDependencies()
{
    const std::vector<AnimationClip*> clips = GetEffectiveClips();
    m_ClipDependencies.Clear();
    m_ClipDependencies.Reserve(clips.size());
    for (AnimationClip* clip : clips)
        if (clip != nullptr)
            clip->AddObjectUser(m_ClipDependencies);
}

AnimatorController::AnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Allocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize), m_SetAllocator(kMemAnimation)
{
}

AnimatorController::~AnimatorController()
{
    // Sent here as well as in the base destructor, since the base runs only after
    // ReleaseController has freed what the users' bindings point into.
    m_Users.SendMessage(kOnDidModifyAnimatorController);
    m_ClipDependencies.Clear();
    ReleaseController();
}

void AnimatorController::InitializeClass()
{
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldNameConversion("StateConstant", "m_ID", "m_PathID");
    RegisterFieldNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    // Tools that make objects without the message system register nothing.
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    // Callbacks are added only while the dispatcher is not yet initialized; a later call registers
    // none.
    if (dispatcher != nullptr && !dispatcher->IsInitialized())
    {
        dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMotion, &ClipChanged, 0);
    }
}

void AnimatorController::ReleaseBindingSet()
{
    DestroyControllerBindingSet(m_BindingSet, m_SetAllocator);
    // Nulling the pointer is what makes the next GetBindingSet build a new set.
    m_BindingSet = nullptr;
}

// The set goes first because it was built from the constant. Releasing the allocator frees the
// constant's memory without running a destructor on it, and m_ControllerSize keeps its old value.
void AnimatorController::ReleaseController()
{
    ReleaseBindingSet();
    m_Controller = nullptr;
    m_Allocator.Release();
}

// The constant handed to EndController must be built in the returned allocator: ReleaseController
// frees only that one, and the stored size is counted from its blocks.
kinetra::memory::ChainedAllocator& AnimatorController::BeginController()
{
    m_Users.SendMessage(kOnDidModifyAnimatorController);
    ReleaseController();
    return m_Allocator;
}

// The clip list must be filled before this call, since the constant is checked against its length.
// A null constant is no error: nothing is logged, the size becomes 0 and the result is false.
bool AnimatorController::EndController(kinetra::ControllerConstant* constant)
{
    m_Controller = constant;
    std::string error;
    if (m_Controller != nullptr && !kinetra::ValidateControllerConstant(*m_Controller, uint32_t(m_AnimationClips.size()), error))
    {
        ErrorStringObject("AnimatorController '" + std::string(GetName()) + "' has an invalid controller: " + error, GetInstanceID());
        ReleaseController();
        return false;
    }
    // The size a reader reserves for this constant in one block.
    size_t used = 0;
    // Adds up whole blocks: two blocks of 4096 and 1024 give 5120. The sum is capped so that it
    // fits the 32-bit field.
    for (const auto* block = m_Allocator.GetFirstBlock(); m_Controller != nullptr && block != nullptr; block = block->next)
        used += block->size;
    m_ControllerSize = uint32_t(std::min<size_t>(used, UINT32_MAX));
    RebuildClipDependencies();
    return m_Controller != nullptr;
}

void AnimatorController::OnClipChanged()
{
    if (m_BindingSet == nullptr)
        return;
    // Animators drop their bindings first; the set is rebuilt on next use.
    m_Users.SendMessage(kOnDidModifyAnimatorController);
    ReleaseBindingSet();
}

const ControllerBindingSet* AnimatorController::GetBindingSet()
{
    if (m_BindingSet == nullptr && m_Controller != nullptr)
    {
        // The clips are linked before the set is built from them, so a later change to one of them
        // reaches OnClipChanged.
        RebuildClipDependencies();
        std::vector<AnimationClip*> clips = GetEffectiveClips();
        m_BindingSet = BuildControllerBindingSet(m_Controller, clips.data(), uint32_t(clips.size()), m_SetAllocator);
    }
    return m_BindingSet;
}

// Clips that do not resolve stay in the list as null, because the constant refers to clips by
// position and leaving one out would shift those after it.
std::vector<AnimationClip*> AnimatorController::GetEffectiveClips()
{
    std::vector<AnimationClip*> clips;
    clips.reserve(m_AnimationClips.size());
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
        clips.push_back(clip.Get());
    return clips;
}

// An unknown ID gives an empty string.
std::string AnimatorController::LookupName(uint32_t id) const
{
    auto found = m_TOS.find(id);
    return found != m_TOS.end() ? std::string(found->second.c_str()) : std::string();
}

void AnimatorController::AwakeFromLoad(int awakeMode)
{
    RuntimeAnimatorController::AwakeFromLoad(awakeMode);
    // The set is built once, here, so the first animator to bind does not
    // pay for it; an existing one is kept.
    if (m_Controller != nullptr && m_BindingSet == nullptr)
        GetBindingSet();
}

template<class TransferFunction>
void AnimatorController::TransferConstant(TransferFunction& transfer)
{
    if constexpr (kWriting<TransferFunction>)
    {
        // A controller never read is given an empty constant, so a complete
        // one is written.
        if (m_Controller == nullptr)
        {
            m_Allocator.Reserve(m_ControllerSize);
            m_Controller = kinetra::memory::Construct<kinetra::ControllerConstant>(m_Allocator);
        }
        if (m_Controller != nullptr)
            kinetra::WriteControllerConstant(*m_Controller, transfer, m_Allocator);
    }
    else if constexpr (kReading<TransferFunction>)
    {
        // Only a load reads a controller, before any animator binds to it:
        // nothing re-reads a live one (no reload from disk or serialized
        // copy reaches this class). A re-read would have to tell the users
        // first, as BeginController does, since their bindings point into
        // the constant and set released here.
        ReleaseController();
        // The stored size is a hint for one exact block; one beyond the file
        // it came from cannot be right and is not reserved.
        CachedReader& reader = transfer.GetCachedReader();
        const size_t fileLength = reader.GetCacher() != nullptr ? reader.GetCacher()->GetFileLength() : 0;
        // Without a cacher the length is 0, so only a size of 0 passes. A stored size of 5000 in a
        // file of 4000 bytes is ignored, and reading goes on without the reservation.
        if (m_ControllerSize <= fileLength)
            m_Allocator.Reserve(m_ControllerSize);
        m_Controller = kinetra::memory::Construct<kinetra::ControllerConstant>(m_Allocator);
        if (m_Controller == nullptr || !kinetra::ReadControllerConstant(*m_Controller, transfer, m_Allocator))
        {
            ErrorStringObject("AnimatorController '" + std::string(GetName()) + "' has a controller that cannot be read; it plays nothing",
                GetInstanceID());
            // Drops whatever was read so far, so m_Controller is either complete or null.
            ReleaseController();
        }
    }
    else if constexpr (kDescribing<TransferFunction>)
    {
        transfer.BeginField("m_Controller", "ControllerConstant", m_Controller, 0);
        kinetra::DescribeControllerConstant(transfer);
        transfer.EndField();
    }
}

// The order of the calls is the layout of the data. The size precedes the constant because the
// read branch reserves memory from it.
template<class TransferFunction>
void AnimatorController::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (kDescribing<TransferFunction>)
        transfer.SetVersion(2);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        TransferConstant(transfer);
    TransferNameTable(transfer, m_TOS);
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    if constexpr (kReading<TransferFunction>)
    {
        // Validation has to wait until here, since it needs the clip count and the clips are read
        // after the constant. Running past the end is tested first, so values from a truncated
        // read are not validated.
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            ErrorStringObject("AnimatorController '" + std::string(GetName()) + "' is cut short or corrupt; it plays nothing", GetInstanceID());
            ReleaseController();
        }
        else if (m_Controller != nullptr)
        {
            std::string error;
            if (!kinetra::ValidateControllerConstant(*m_Controller, uint32_t(m_AnimationClips.size()), error))
            {
                ErrorStringObject("AnimatorController '" + std::string(GetName()) + "' has an invalid controller: " + error, GetInstanceID());
                ReleaseController();
            }
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(AnimatorController);
