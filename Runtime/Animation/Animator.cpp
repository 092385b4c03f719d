/*
 * Binds an animator controller and an optional avatar to a game object, evaluates them and writes
 * the result to transforms, floats and references. CreateBindings builds the records and sets
 * m_Memory last, so a null m_Memory means unbound. The manager steps a physics list and a normal
 * list, driven by player-loop hooks, in two passes: pass A runs state machines, events and root
 * motion; pass B runs human retargeting, IK and the writes. Jobs do the heavy work, while scripts
 * and change messages run between them on the calling thread and may clear bindings, so pointers
 * are tested again after such calls.
 */
#include "Runtime/Animation/Animator.h"
#include "Runtime/Objects/AnimationInterface.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include "Runtime/Animation/SkeletonMatching.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionRecord.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using namespace kinetra;

namespace
{
// Null before CreateAnimatorManager and after DestroyAnimatorManager, which is why the hooks and
// the animator's own functions test it.
AnimatorManager* g_Manager = nullptr;
constexpr uint32_t kNotEditableFlag = 0x800000u;

// Serves the controller, motion and avatar messages alike. It just clears: the next IsBound builds
// the bindings anew, so a burst of changes need not rebuild each time.
void ControllerChanged(Object* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearBindings(); }

void TransformMoved(Object* receiver, int, MessageData& data) { static_cast<Animator*>(receiver)->TransformChanged(int(data.data)); }

// The message carries the address of the new component. A renderer may have to join the list that
// decides visibility, and InitializeCulling rebuilds that list as a whole; other components do not
// matter here.
void ComponentAdded(Object* receiver, int, MessageData& data)
{
    const Object* added = reinterpret_cast<const Object*>(data.data);
    if (added != nullptr && added->IsDerivedFromClassID(Renderer::kClassID))
        static_cast<Animator*>(receiver)->InitializeCulling();
}

// Animators whose state machines one job updates, one after another.
struct StateMachineRun
{
    // Points into the pass's own list of animators, which is filled before it is cut into runs, so
    // the address holds until the jobs are done.
    Animator* const* animators = nullptr;
    size_t count = 0;
};

void* StateMachineJob(void* run)
{
    const StateMachineRun& animators = *static_cast<const StateMachineRun*>(run);
    Animator::UpdateStateMachines(animators.animators, animators.count);
    return nullptr;
}

// For this job and the next two the data is the animator itself, as runJobs passes pointers
// through unchanged.
void* RetargetJob(void* animator)
{
    static_cast<Animator*>(animator)->RetargetHumanPose();
    return nullptr;
}

void* IKJob(void* animator)
{
    static_cast<Animator*>(animator)->UpdateIK();
    return nullptr;
}

// Runs beside the writes of other animators, so UpdateAnimators hands it just those that share no
// written transform with another animator of the pass.
void* WriteJob(void* animator)
{
    static_cast<Animator*>(animator)->WriteTransforms();
    return nullptr;
}

// The player loop's table holds bare function pointers, so this hook and the three below reach the
// manager through the global.
void FixedFirstPassHook()
{
    if (g_Manager != nullptr)
        g_Manager->FixedUpdateFirstPass();
}
void FixedSecondPassHook()
{
    if (g_Manager != nullptr)
        g_Manager->FixedUpdateSecondPass();
}
void FirstPassHook()
{
    if (g_Manager != nullptr)
        g_Manager->UpdateFirstPass();
}
void SecondPassHook()
{
    if (g_Manager != nullptr)
        g_Manager->UpdateSecondPass();
}
} // namespace

// Nothing is bound yet. Both list nodes carry the animator and get their targets in
// CreateBindings.
Animator::Animator(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Allocator(kMemAnimation), m_ControllerNode(this), m_AvatarNode(this) {}

Animator::~Animator()
{
    // Renderers outlive animators often enough: a listener left on one
    // would call into freed memory on its next visibility change.
    ReleaseCullingRenderers();
    // Done in the destructor's body, while m_Allocator and the records are still alive to take
    // their memory back. Leaving the manager afterwards keeps its lists free of a pointer to a
    // dead object.
    ClearBindings();
    if (g_Manager != nullptr)
        g_Manager->RemoveAnimator(*this);
}

void Animator::InitializeClass()
{
    // Tools that make objects without the message system register nothing.
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    // Once the dispatcher is initialized no callback is registered any more, so a repeated call
    // adds nothing; the manager below is asked for in either case and is created once.
    if (dispatcher != nullptr && !dispatcher->IsInitialized())
    {
        dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &TransformMoved, kMessageParameterInt);
        dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyAnimatorController, &ControllerChanged, 0);
        dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMotion, &ControllerChanged, 0);
        dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyAvatar, &ControllerChanged, 0);
        // The parameter type is a class ID here, since the message carries a component and not a
        // number.
        dispatcher->RegisterMessageCallback(kClassID, kOnDidAddComponent, &ComponentAdded, Component::kClassID);
    }
    CreateAnimatorManager();
}

void Animator::Reset()
{
    Behaviour::Reset();
    // Culling mode 0 keeps the animator visible, since InitializeCulling culls in mode 1 alone;
    // update mode 0 puts it in the manager's normal list and steps it by scaled time.
    m_CullingMode = 0;
    m_UpdateMode = 0;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

// One template serves reading, writing, reference remapping and type trees, so the order of the
// calls is the layout of the stored data. Moving or inserting a field changes what existing data
// means.
template<class TransferFunction>
void Animator::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // The version is declared for the type tree alone; `if constexpr` removes the call from the
    // other transfers, which therefore need no SetVersion.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotEditableFlag);
    // The alignment after the bool is part of the stored layout, as is the one at the end.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotEditableFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(Animator);

void Animator::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // In the list its update mode does not choose: out first, in again below.
    const bool physics = m_UpdateMode == 1;
    // An animator in the normal list whose mode was loaded as 1 has a list index but no physics
    // index, so it leaves here. Without that, UpdateManagerRegistration would find it listed
    // already and keep it in the wrong list. A mode outside 0 to 2 also takes it out; it comes
    // back through the normal list.
    if ((physics && m_PhysicsListIndex == -1 && m_ListIndex != -1) || (!physics && m_PhysicsListIndex != -1) ||
        m_UpdateMode < 0 || m_UpdateMode > 2)
        RemoveFromManager();
    CreateBindings();
    InitializeCulling();
    UpdateManagerRegistration();
}

void Animator::Deactivate(int deactivateMode)
{
    Behaviour::Deactivate(deactivateMode);
    // CreateBindings and InitializeCulling return early for an inactive game object, so neither
    // builds anything again while it stays inactive.
    ClearBindings();
    ReleaseCullingRenderers();
}

void Animator::ReleaseCullingRenderers()
{
    // The function and user data are the pair given to AddEvent in InitializeCulling; together
    // they name the listener to remove.
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&Animator::RendererEvent, this);
    m_CullingRenderers.clear();
}

// An empty list answers false, so the animator counts as hidden once its last renderer is
// destroyed.
bool Animator::AnyCullingRendererVisible() const
{
    for (const Renderer* renderer : m_CullingRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

void Animator::InitializeCulling()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Old listeners go first: a renderer found again in the walk below would otherwise hold this
    // animator twice and report each change twice.
    ReleaseCullingRenderers();
    if (m_CullingMode != 1)
    {
        m_Visible = true;
        return;
    }
    // Depth first from the animator's own transform, children in order;
    // walked with a stack of its own so deep hierarchies need no recursion.
    std::vector<Transform*, StlAllocatorWithLabel<Transform*, kMemTempAlloc>> stack;
    if (Transform* root = gameObject->QueryComponentOfType<Transform>())
        stack.push_back(root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (auto* renderer = static_cast<Renderer*>(owner->QueryComponent(Renderer::kClassID)))
            {
                m_CullingRenderers.push_back(renderer);
                renderer->AddEvent(&Animator::RendererEvent, this);
            }
        // Pushed from last to first because the stack hands back what was pushed last: of the
        // children 0, 1 and 2, child 0 is visited next.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&transform->GetChild(i));
    }
    // Without renderers no event will come to change the flag, so the animator stays hidden until
    // this runs again, for example after a renderer is added.
    if (m_CullingRenderers.empty())
        m_Visible = false;
}

// One renderer coming into view (code 0) is enough to show the animator. One leaving it (code 1)
// decides nothing alone, so the others are asked.
void Animator::RendererEvent(void* userData, Object* sender, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    if (eventCode == 0)
        animator.SetVisible(true);
    else if (eventCode == 1)
        animator.SetVisible(animator.AnyCullingRendererVisible());
    else if (eventCode == kWillDestroyEvent)
    {
        // The dying renderer leaves the list before visibility is worked out, or
        // AnyCullingRendererVisible would still count it. The last entry fills its place, as the
        // order of this list carries no meaning.
        auto& list = animator.m_CullingRenderers;
        auto it = std::find(list.begin(), list.end(), static_cast<Renderer*>(static_cast<Component*>(sender)));
        if (it != list.end())
        {
            *it = list.back();
            list.pop_back();
        }
        animator.SetVisible(animator.AnyCullingRendererVisible());
    }
}

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = !m_Visible && visible;
    m_Visible = visible;
    // Hiding just stores the flag, which pass B and WriteTransforms read. Going from hidden to
    // shown is the one change that continues, and it needs a manager that steps this animator.
    if (!becameVisible || g_Manager == nullptr || !IsInManagerList())
        return;
    // Shown again: write a fresh pose at once so the frame does not show
    // the one from when it was culled. Inside a pass, or from a render or
    // event that forbids destroying objects, nothing runs now: the next
    // pass writes it, as it is visible from here on.
    if (g_Manager->IsInPass() || GetImmediateDestroyForbidden())
        return;
    TimeManager* time = GetTimeManagerPtr();
    // IsBound comes last since it may build all the bindings, which would be wasted while time
    // stands still.
    if (time == nullptr || time->GetDeltaTime() == 0.0f || !IsBound())
        return;
    // UpdateAnimators takes an array of pointers, so the address of this local serves as an array
    // of one.
    Animator* self = this;
    // Pass A only when it never ran since binding, so time advances once.
    g_Manager->UpdateAnimators(&self, 1, time->GetDeltaTime(), m_FirstEval, true, 0.0f);
}

void Animator::AddToManager()
{
    if (g_Manager != nullptr)
        g_Manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (g_Manager != nullptr)
        g_Manager->RemoveAnimator(*this);
}

void Animator::UpdateManagerRegistration()
{
    // The reference's instance ID is tested, not the object behind it. AddAnimator asks for the
    // object itself and may still refuse.
    const bool wanted = m_Controller.GetInstanceID() != 0 && IsAddedToManager();
    if (!wanted && IsInManagerList())
        RemoveFromManager();
    else if (wanted && !IsInManagerList())
        AddToManager();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return m_Controller.Get(); }

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Setting the controller it already has must do nothing, as rebinding would throw away states
    // and parameters. Null counts as ID 0, so null on an empty reference returns here too.
    if (m_Controller.GetInstanceID() == (controller != nullptr ? controller->GetInstanceID() : 0))
        return;
    m_Controller = controller;
    // Bound at once, so that the parameters and states a script sets right
    // after (in Start, say) are kept; CreateBindings clears the old ones.
    ClearBindings();
    CreateBindings();
    // A change to null takes the animator off its list, and a change from null can put it on one.
    UpdateManagerRegistration();
}

// Keeps the avatar's recorded place in step with a transform that something else moved, reading
// just the parts the flags name. An unbound animator can skip this, because CreateBindings reads
// the transform afresh.
void Animator::TransformChanged(int flags)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->QueryComponentOfType<Transform>() : nullptr;
    if (m_Memory == nullptr || own == nullptr)
        return;
    xform& at = m_AvatarMemory.m_AvatarX;
    if ((flags & kPositionChanged) != 0)
    {
        const Vector3f p = own->GetPosition();
        at.t = float4(p.x, p.y, p.z, 0.0f);
    }
    if ((flags & kRotationChanged) != 0)
    {
        const Quaternionf q = own->GetRotation();
        at.q = float4(q.x, q.y, q.z, q.w);
    }
    if ((flags & kScaleChanged) != 0)
    {
        const Vector3f scale = own->GetWorldScaleLossy();
        at.s = float4(scale.x, scale.y, scale.z, 1.0f);
    }
}

// Not a plain query: an unbound animator is bound on the spot if it can be. A false answer, for an
// inactive object or a missing controller for instance, is not remembered, so the next call tries
// again.
bool Animator::IsBound()
{
    if (m_Memory == nullptr)
        CreateBindings();
    return m_Memory != nullptr;
}

// Gives the transform that the curve targets are built from. With an avatar skeleton that is the
// place where the skeleton is found below the object; if it is not found, or there is no skeleton,
// the animator's own transform serves. Null means the object has no transform at all.
Transform* Animator::GetBindingRoot() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->QueryComponentOfType<Transform>() : nullptr;
    const Avatar* avatar = m_Avatar.Get();
    const kinetra::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    if (own == nullptr || constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return own;
    Transform* found = FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.Get(), *own, m_HasTransformHierarchy);
    return found != nullptr ? found : own;
}

// Builds what an update needs in a fixed order: curve targets, the records block, the avatar's
// records and skeleton binding, and m_Memory at the end. Calling it on a bound animator starts
// over and loses the playing states and parameters. An early return leaves the animator unbound,
// except that an inactive object returns before anything is cleared.
void Animator::CreateBindings()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ClearBindings();
    RuntimeAnimatorController* controller = m_Controller.Get();
    Transform* root = GetBindingRoot();
    if (controller == nullptr || root == nullptr)
        return;
    // Joined before the constants are tested, so the animator is listed with its controller even
    // when that cannot be bound yet.
    m_ControllerNode.SetTarget(controller->GetUsers());
    const ControllerConstant* constant = controller->GetControllerConstant();
    const ControllerBindingSet* set = controller->GetBindingSet();
    if (constant == nullptr || set == nullptr || set->animationSet == nullptr)
        return;
    m_BoundController = controller;
    m_Constant = constant;
    m_BindingSet = set;
    Avatar* avatar = m_Avatar.Get();
    const AvatarConstant* avatarConstant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    // With a hierarchy the targets are looked up among the scene's transforms. Without one the
    // skeleton's nodes need not exist as transforms, so the avatar constant is handed over as
    // well; it may be null.
    m_Targets = m_HasTransformHierarchy
        ? CreateAnimatorCurveTargets(*set, *root, *constant, m_AllowConstantClipSamplingOptimization, m_Allocator)
        : CreateAnimatorCurveTargetsOptimized(*set, *root, avatarConstant, *constant, m_AllowConstantClipSamplingOptimization, m_Allocator);
    // The records an update reads and writes lie together in one block, as
    // large as a dry run of their creation takes: one update touches
    // neighbouring lines, and a run of updates fetches the next animators'
    // blocks ahead. The memory is made last (below), as it marks the
    // animator as bound.
    ControllerMemory* controllerMemory = nullptr;
    // Runs twice, first against the sizing allocator and then against the reserved block. Both
    // runs must ask for the same memory in the same order, so a record added here may not depend
    // on what the first run returned. The second run overwrites the members the first one set.
    auto createRecords = [&](memory::Allocator& allocator) {
        m_Defaults = CreateValueArray(*m_Targets->valueBinding.valueConstant, allocator);
        m_Workspace = CreateControllerWorkspace(*constant, set->animationSet->m_ClipSlotCount, allocator);
        m_Layers = CreateLayerWorkspace(*constant, *set->animationSet, allocator, avatarConstant, m_Targets->constantChannelsSkipped);
        // One slot for a requested state change per layer. With no layers null is the right
        // result, and the test before m_Memory is set allows for it.
        m_Requests = constant->m_LayerCount != 0 ? memory::AllocateArray<GotoStateRequest>(allocator, constant->m_LayerCount) : nullptr;
        controllerMemory = CreateControllerMemory(*constant, allocator);
    };
    if (m_Targets != nullptr)
    {
        {
            // Scoped so that the sizing allocator is gone before the real records are made.
            memory::SizingAllocator sizing;
            createRecords(sizing);
            m_Records.Reserve(sizing.GetSize());
        }
        createRecords(m_Records);
        // The defaults start as the values the targets were created with.
        if (m_Defaults != nullptr)
            ValueArrayCopy(*m_Targets->valueBinding.values, *m_Defaults);
    }
    if (avatar != nullptr)
        m_AvatarNode.SetTarget(avatar->GetUsers());
    // Stays true without an avatar, since an animator can run on its controller alone. Each later
    // step runs just when the earlier ones succeeded, so this one flag reports a failure of any of
    // them.
    bool avatarReady = true;
    if (avatarConstant != nullptr)
    {
        m_AvatarConstant = avatarConstant;
        avatarReady = CreateAvatarRecords(*avatarConstant, m_Allocator, m_AvatarOutput, m_AvatarWorkspace);
        if (avatarReady && m_Targets != nullptr && !avatarConstant->m_AvatarSkeleton.IsNull() && avatarConstant->m_AvatarSkeleton->m_Count != 0)
            avatarReady = (m_NodeBindings = CreateSkeletonNodeBindings(*set, *m_Targets, *avatarConstant, m_Allocator)) != nullptr;
        // A human avatar with a hierarchy binds its skeleton to the scene's transforms; without a
        // hierarchy the exposed transforms are bound instead. A generic avatar with a hierarchy
        // gets no skeleton binding: its bones are written through the curve targets.
        if (avatarReady && IsHumanAvatar(avatarConstant) && m_HasTransformHierarchy)
            avatarReady = (m_SkeletonBinding = BindSkeletonToHierarchy(*root, *avatarConstant, m_Allocator)) != nullptr;
        else if (avatarReady && !m_HasTransformHierarchy && !avatarConstant->m_AvatarSkeleton.IsNull() &&
                 avatarConstant->m_AvatarSkeleton->m_Count != 0)
            avatarReady = (m_SkeletonBinding = BindSkeletonToExposedTransforms(*root, *avatarConstant, m_Allocator)) != nullptr;
        // The avatar starts where the animator stands.
        m_AvatarMemory = AvatarMemory();
        if (Transform* own = gameObject->QueryComponentOfType<Transform>())
        {
            const Vector3f p = own->GetPosition();
            const Quaternionf q = own->GetRotation();
            const Vector3f scale = own->GetWorldScaleLossy();
            m_AvatarMemory.m_AvatarX.t = float4(p.x, p.y, p.z, 0.0f);
            m_AvatarMemory.m_AvatarX.q = float4(q.x, q.y, q.z, q.w);
            m_AvatarMemory.m_AvatarX.s = float4(scale.x, scale.y, scale.z, 1.0f);
        }
        // Results of an earlier binding are reset, and with the ready flag down
        // GetEvaluatedSkeletonPose answers null until a pose has been made.
        m_AvatarOutput.m_MotionOutput = MotionOutput();
        m_AvatarOutput.m_HumanPose = HumanPose();
        m_AvatarOutput.m_HumanPoseBase = HumanPose();
        m_SkeletonPoseOutputReady = false;
        m_IKPending = false;
    }
    // The memory is set last: it is what marks the animator as bound, so
    // a failed step leaves it unbound as a whole.
    if (m_Targets != nullptr && m_Defaults != nullptr && m_Workspace != nullptr && m_Layers != nullptr && avatarReady &&
        (constant->m_LayerCount == 0 || m_Requests != nullptr))
        m_Memory = controllerMemory;
    // Frees whatever the successful steps had made and also takes the animator out of the
    // controller's and the avatar's user lists.
    if (m_Memory == nullptr)
        ClearBindings();
}

// Returns the animator to the unbound state. It also runs when nothing is bound, at the start of
// CreateBindings, so each step here has to accept members that are null already.
void Animator::ClearBindings()
{
    // Skinned meshes bound to the skeleton learn first that it goes away.
    InvokeEvent(kAnimatorBindingsClearedEvent);
    // A compacted memory is a block of its own; the separate records go
    // with the records block.
    if (m_MemoryBlockSize != 0 && m_Memory != nullptr)
        m_Allocator.Deallocate(m_Memory);
    m_Memory = nullptr;
    m_MemoryBlockSize = 0;
    // These four point into the records block and are not freed one by one. They are dropped
    // first, so none of them outlives the Release below.
    m_Requests = nullptr;
    m_Layers = nullptr;
    m_Workspace = nullptr;
    m_Defaults = nullptr;
    m_Records.Release();
    DestroyAnimatorCurveTargets(m_Targets, m_Allocator);
    m_Targets = nullptr;
    DestroyAvatarRecords(m_Allocator, m_AvatarOutput, m_AvatarWorkspace);
    if (m_NodeBindings != nullptr)
        m_Allocator.Deallocate(m_NodeBindings);
    m_NodeBindings = nullptr;
    DestroySkeletonTransformBinding(m_SkeletonBinding, m_Allocator);
    m_SkeletonBinding = nullptr;
    m_AvatarConstant = nullptr;
    m_SkeletonPoseOutputReady = false;
    m_ExposedTransformsPending = false;
    m_IKPending = false;
    m_AvatarNode.Clear();
    m_Constant = nullptr;
    m_BindingSet = nullptr;
    m_BoundController = nullptr;
    // The next evaluation counts as a first one again, which also makes SetVisible run pass A
    // before it writes.
    m_FirstEval = true;
    m_ControllerNode.Clear();
}

// Gathers what the free control functions work on. Unbound, the pointers keep their defaults and
// those functions decide the answer. m_BindingSet and its animation set need no test, because
// m_Memory is not set unless both were found.
AnimatorControlView Animator::View()
{
    AnimatorControlView view;
    if (m_Memory != nullptr)
    {
        view.constant = m_Constant;
        view.memory = m_Memory;
        view.set = m_BindingSet->animationSet;
        view.requests = m_Requests;
    }
    view.playingBack = IsPlayingBack();
    return view;
}

// The view carries the address of the controller memory and not a copy, so a value set through it
// lands in this animator.
ParameterResult Animator::SetBool(uint32_t id, bool value)
{
    AnimatorControlView view = View();
    return SetParameterBool(view, id, value);
}

ParameterResult Animator::SetFloat(uint32_t id, float value)
{
    AnimatorControlView view = View();
    return SetParameterFloat(view, id, value);
}

ParameterResult Animator::SetInteger(uint32_t id, int32_t value)
{
    AnimatorControlView view = View();
    return SetParameterInteger(view, id, value);
}

ParameterResult Animator::GetBool(uint32_t id, bool& value)
{
    return GetParameterBool(View(), id, value);
}

ParameterResult Animator::GetFloat(uint32_t id, float& value)
{
    return GetParameterFloat(View(), id, value);
}

void Animator::GotoState(int layer, uint32_t stateID, float normalizedTime, float transitionDuration, float transitionTime)
{
    AnimatorControlView view = View();
    ::GotoState(view, layer, stateID, normalizedTime, transitionDuration, transitionTime, GetInstanceID());
}

bool Animator::GetAnimatorStateInfo(int layer, bool next, AnimatorStateInfo& info)
{
    return ::GetAnimatorStateInfo(View(), layer, next, info, GetInstanceID());
}

bool Animator::IsInTransition(int layer) { return ::IsInTransition(View(), layer); }

void Animator::PrepareStep(float deltaTime)
{
    // Recording with a negative speed turns into a rewind: with the cursor at 3.0, a step of 0.02
    // and speed -1, playback seeks to 2.98.
    if (m_RecorderMode == 2 && m_Speed < 0.0f)
        SeekPlayback(m_Recorder.CursorTime() + deltaTime * m_Speed);
    else
        m_DeltaTime = deltaTime * m_Speed;
    // In playback the step is what SeekPlayback left over, and it is spent once: a frame without a
    // new seek steps by 0 and the picture stands still.
    if (IsPlayingBack())
    {
        m_DeltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0.0f;
    }
}

// Called at the end of WriteBack, so the snapshot holds the state after the whole frame. The
// length stored is the scaled one: a step of 0.02 at speed 0.5 is recorded as 0.01. With a
// negative speed nothing is recorded, as PrepareStep is then moving back through the frames.
void Animator::RecordFrame(float deltaTime)
{
    if (m_RecorderMode == 2 && m_Speed >= 0.0f && m_Memory != nullptr)
    {
        AnimatorFrameState state;
        state.avatar = m_AvatarMemory;
        state.firstEvaluation = m_FirstEval;
        state.skeletonPoseOutputReady = m_SkeletonPoseOutputReady;
        state.layers = m_Layers;
        state.values = m_BindingSet != nullptr && m_BindingSet->animationSet != nullptr ? m_BindingSet->animationSet->m_ValueConstant : nullptr;
        m_Recorder.RecordFrame(deltaTime * m_Speed, *m_Memory, *m_Constant, &state);
    }
}

// Moves the controller memory into a single block of known size, which SeekPlayback can then
// overwrite in place. A non-zero m_MemoryBlockSize marks this state and tells ClearBindings to
// free the block by itself. If the clone fails, the old memory stays in use.
void Animator::CompactMemory()
{
    if (m_Memory == nullptr || m_MemoryBlockSize != 0)
        return;
    size_t size = 0;
    ControllerMemory* block = kinetra::CloneControllerMemory(*m_Memory, *m_Constant, m_Allocator, size);
    if (block == nullptr)
        return;
    // The separate records stay in the records block until it goes.
    m_Memory = block;
    m_MemoryBlockSize = size;
}

void Animator::SeekPlayback(float time)
{
    // Unbound, or without a frame for this time, nothing is restored; just the playback time and
    // the pending step go to zero.
    const AvatarPlayback::Frame* frame = m_Memory != nullptr ? m_Recorder.PlayFrame(time) : nullptr;
    if (frame == nullptr)
    {
        m_PendingPlaybackDelta = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    CompactMemory();
    m_PlaybackTime = time;
    // Overwriting the existing block is tried first and saves an allocation on every seek. A size
    // of 0 means that compaction failed and there is no block of its own to overwrite, so a new
    // one is made at once.
    if (m_MemoryBlockSize == 0 || kinetra::CloneControllerMemoryInPlace(*frame->snapshot, *m_Constant, m_Memory, m_MemoryBlockSize) == nullptr)
    {
        // The new block is made before the old one goes, so a failure
        // leaves the memory as it was.
        size_t size = 0;
        ControllerMemory* fresh = kinetra::CloneControllerMemory(*frame->snapshot, *m_Constant, m_Allocator, size);
        if (fresh == nullptr)
        {
            m_PendingPlaybackDelta = 0.0f;
            m_PlaybackTime = 0.0f;
            return;
        }
        // With size 0 the old memory is part of the records block and must not be freed on its
        // own.
        if (m_MemoryBlockSize != 0)
            m_Allocator.Deallocate(m_Memory);
        m_Memory = fresh;
        m_MemoryBlockSize = size;
    }
    // The avatar stands where it stood, and an interrupted transition blends
    // from the pose it blended from then.
    AnimatorFrameState state;
    // Filled with the present values first, and copied back just when RestoreState succeeds, so a
    // frame it cannot restore leaves the members as they were.
    state.avatar = m_AvatarMemory;
    state.firstEvaluation = m_FirstEval;
    state.skeletonPoseOutputReady = m_SkeletonPoseOutputReady;
    if (AvatarPlayback::RestoreState(*frame, state, m_Layers))
    {
        m_AvatarMemory = state.avatar;
        m_FirstEval = state.firstEvaluation;
        m_SkeletonPoseOutputReady = state.skeletonPoseOutputReady;
    }
    // The snapshot belongs to the frame's own time, so the rest is left for the next step: a seek
    // to 2.5 that finds a frame at 2.4 leaves 0.1 for PrepareStep.
    m_PendingPlaybackDelta = time - frame->time;
}

void Animator::UpdateStateMachines()
{
    Animator* self = this;
    UpdateStateMachines(&self, 1);
}

void Animator::UpdateStateMachines(Animator* const* animators, size_t count)
{
    // A part of the run at a time: its evaluations and avatar contexts lie
    // on the stack.
    constexpr size_t kPart = 32;
    // A run of 70 animators goes through in parts of 32, 32 and 6, so the stack use stays the same
    // however long the run is.
    ControllerEvaluation evaluations[kPart];
    LayerAvatarContext avatars[kPart];
    Animator* evaluated[kPart];
    for (size_t start = 0; start < count; start += kPart)
    {
        const size_t end = std::min(count, start + kPart);
        size_t bound = 0;
        // An unbound animator answers false and its slot is used for the next one, so the first
        // `bound` entries have no gaps. An evaluation may point at the avatar context of the same
        // index, so the two arrays are filled in step and must both live until EvaluateControllers
        // returns.
        for (size_t i = start; i < end; ++i)
            if (animators[i]->BeginStateMachines(evaluations[bound], avatars[bound]))
                evaluated[bound++] = animators[i];
        EvaluateControllers(evaluations, bound);
        for (size_t i = 0; i < bound; ++i)
            evaluated[i]->EndStateMachines();
    }
}

bool Animator::BeginStateMachines(ControllerEvaluation& evaluation, LayerAvatarContext& avatar)
{
    // Cleared before the test for being bound, so that the motion of an earlier frame is not
    // applied a second time.
    m_RootDeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_RootDeltaRotation = Quaternionf();
    if (m_Memory == nullptr)
        return false;
    evaluation = ControllerEvaluation();
    evaluation.constant = m_Constant;
    evaluation.set = m_BindingSet->animationSet;
    evaluation.defaults = m_Defaults;
    evaluation.deltaTime = m_DeltaTime;
    evaluation.requests = m_Requests;
    evaluation.memory = m_Memory;
    evaluation.workspace = m_Workspace;
    evaluation.layers = m_Layers;
    // The evaluation writes straight into the values that WriteTransforms and WriteBack later put
    // on the targets.
    evaluation.output = m_Targets->valueBinding.values;
    if (const memory::ChainedAllocator::BlockHeader* block = m_Records.GetFirstBlock())
    {
        evaluation.records = block->data;
        evaluation.recordsSize = block->size;
    }
    // Without an avatar, or when the layers produce no motion, the evaluation gets no avatar
    // context. EndStateMachines makes the same test, and the two must agree: it reads output that
    // would not have been filled.
    if (m_AvatarConstant == nullptr || !m_Layers->m_Motion)
        return true;
    avatar = LayerAvatarContext();
    avatar.avatar = m_AvatarConstant;
    avatar.nodeBindings = m_NodeBindings;
    avatar.deltaTime = m_DeltaTime;
    avatar.firstEvaluation = m_FirstEval;
    avatar.output = &m_AvatarOutput;
    avatar.memory = &m_AvatarMemory;
    avatar.workspace = &m_AvatarWorkspace;
    evaluation.avatar = &avatar;
    return true;
}

void Animator::EndStateMachines()
{
    if (m_AvatarConstant == nullptr || !m_Layers->m_Motion)
        return;
    // The frame's motion in the world: the avatar's rotation and scale
    // applied to the clip's delta (scaled to the body for a human).
    MotionOutput& motion = m_AvatarOutput.m_MotionOutput;
    const bool human = IsHumanAvatar(m_AvatarConstant);
    const float scale = human ? m_AvatarConstant->m_Human->m_Scale : 1.0f;
    // The target's translation is scaled in place, so this may run just once per evaluation.
    if (human)
        motion.m_TargetX.t = motion.m_TargetX.t * scale;
    const xform& at = m_AvatarMemory.m_AvatarX;
    // For a clip delta of 1 along an axis, an object scale of 2 and a human scale of 0.9, the
    // object moves 1.8, turned by the avatar's rotation.
    const float4 moved = QuatRotate(QuatNormalizeEstimated(at.q), (motion.m_DX.t * at.s) * scale);
    m_RootDeltaPosition = Vector3f(moved.x, moved.y, moved.z);
    const float4 turn = QuatNormalizeEstimated(motion.m_DX.q);
    m_RootDeltaRotation = Quaternionf(turn.x, turn.y, turn.z, turn.w);
    m_GravityWeight = motion.m_GravityWeight;
    // Comes last because `at` refers to the avatar memory handed over here, and the delta above is
    // meant to be turned by the rotation from before this step.
    IntegrateRootMotion(*m_AvatarConstant, m_AvatarOutput, m_AvatarMemory);
}

// A human body is a root source by itself; a generic avatar is one if it names a root motion bone,
// with index 0 counting as a bone. Otherwise MoveRoot falls back to writing the root's own
// channels.
bool Animator::HasRootSource() const
{
    return m_Memory != nullptr && m_AvatarConstant != nullptr && (IsHumanAvatar(m_AvatarConstant) || m_AvatarConstant->m_RootMotionBoneIndex >= 0);
}

bool Animator::IsHuman() const { return m_Memory != nullptr && IsHumanAvatar(m_AvatarConstant); }

void Animator::RetargetHumanPose()
{
    if (!IsHuman())
        return;
    kinetra::RetargetHumanPose(*m_AvatarConstant, m_AvatarOutput, m_AvatarMemory, m_AvatarWorkspace, m_Constant);
    // UpdateIK does nothing until this is set, so each solve follows a fresh retarget or an
    // explicit SetIKPending.
    m_IKPending = true;
}

void Animator::SetIKPending(bool pending) { m_IKPending = pending; }

void Animator::UpdateIK()
{
    if (!m_IKPending || !IsHuman())
        return;
    // Taken down before solving, so one request gives one solve; the IK layers raise it again for
    // each layer.
    m_IKPending = false;
    SolveHumanIK(*m_AvatarConstant, m_AvatarOutput, m_AvatarMemory, m_AvatarWorkspace, m_Constant);
    FinishHumanIK(*m_AvatarConstant, m_AvatarOutput, m_AvatarMemory, m_AvatarWorkspace);
}

// The ready flag goes up in WriteTransforms once the pose has been made global, so callers do not
// get one that is still local to its parents.
const SkeletonPose* Animator::GetEvaluatedSkeletonPose() const
{
    return m_Memory != nullptr && m_AvatarConstant != nullptr && m_SkeletonPoseOutputReady ? m_AvatarOutput.m_SkeletonPose : nullptr;
}

void Animator::FireAnimationEvents()
{
    if (m_Memory == nullptr || m_BoundController == nullptr)
        return;
    // Held as a copy, as a handler may change the controller while the loop is still running over
    // the clips.
    const std::vector<AnimationClip*> clips = m_BoundController->GetEffectiveClips();
    // Handlers may clear the bindings (or ask to destroy this animator,
    // which is deferred to the end of the frame): the records are looked
    // at afresh after every call.
    for (uint32_t i = 0; m_Memory != nullptr && m_Layers != nullptr && i < m_Layers->m_PlayedCount; ++i)
    {
        const PlayedClip played = m_Layers->m_Played[i];
        if (played.m_ClipIndex < 0 || size_t(played.m_ClipIndex) >= clips.size())
            continue;
        AnimationClip* clip = clips[size_t(played.m_ClipIndex)];
        if (clip == nullptr || !clip->HasEvents())
            continue;
        // Played backwards from 0.8 to 0.6, the clip is asked for 0.6 to 0.8, so the lower time
        // still comes first.
        if (played.m_Reverse)
            clip->FireAnimationEvents(played.m_Time, played.m_PreviousTime, *this);
        else
            clip->FireAnimationEvents(played.m_PreviousTime, played.m_Time, *this);
    }
}

void Animator::ApplyRootMotion()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Targets == nullptr || gameObject == nullptr)
        return;
    MoveRoot(*gameObject);
    // Whoever moved the object, the avatar stands where it now is. The
    // bindings are looked at again: a script may have cleared them.
    if (m_Memory == nullptr || m_AvatarConstant == nullptr || IsPlayingBack())
        return;
    // Position and rotation are read back, so the next evaluation starts from where a script or a
    // collision really left the object. Playback is excluded above, because there the avatar must
    // keep its recorded place.
    if (Transform* transform = gameObject->QueryComponentOfType<Transform>())
    {
        const Vector3f p = transform->GetPosition();
        const Quaternionf q = transform->GetRotation();
        m_AvatarMemory.m_AvatarX.t = float4(p.x, p.y, p.z, 0.0f);
        m_AvatarMemory.m_AvatarX.q = float4(q.x, q.y, q.z, q.w);
    }
}

// The first way that fits moves the object: a script that handles the move message, the built-in
// motion, the recorded place in playback, or the root's evaluated channels. Playback skips the
// first two, so neither scripts nor a built-in handler act on old frames.
void Animator::MoveRoot(GameObject& object)
{
    GameObject* gameObject = &object;
    // Without an avatar there is no root source: the root's own channels
    // are written as evaluated, unless a script moves the object itself.
    if (!IsPlayingBack() && gameObject->WillHandleMessage(kOnAnimatorMove))
    {
        MessageData data;
        gameObject->SendMessageToComponents(kOnAnimatorMove, data);
        return;
    }
    if (!IsPlayingBack() && m_ApplyRootMotion && HasRootSource())
    {
        ApplyBuiltinRootMotion(m_RootDeltaPosition, m_RootDeltaRotation, m_GravityWeight);
        return;
    }
    // Reached in playback, with root motion switched off, or without a root source.
    Transform* root = gameObject->QueryComponentOfType<Transform>();
    if (root == nullptr)
        return;
    // A played-back frame puts the object where its avatar stood then.
    if (IsPlayingBack() && m_ApplyRootMotion && HasRootSource())
    {
        const xform& at = m_AvatarMemory.m_AvatarX;
        const Vector3f position(at.t.x, at.t.y, at.t.z);
        const Quaternionf rotation(at.q.x, at.q.y, at.q.z, at.q.w);
        // A recorded position that is not finite leaves the object where it is.
        if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
            root->SetPositionAndRotation(position, rotation);
        return;
    }
    // m_Targets was tested by ApplyRootMotion and no message was sent on this path, so it still
    // holds.
    WriteRootTransform(*m_Targets, *m_Targets->valueBinding.values, *root);
}

namespace
{
// A zero or non-finite quaternion turns nothing.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // This is the squared length, so the limit of 1e-12 stands for a length of 1e-6. The
    // comparison is written in the negative so that NaN fails it too.
    const float length = SqrMagnitude(q);
    if (!(length >= 1e-12f) || !std::isfinite(length))
        return Quaternionf();
    return q / std::sqrt(length);
}
} // namespace

void Animator::ApplyBuiltinRootMotion(const Vector3f& deltaPosition, const Quaternionf& deltaRotation, float gravityWeight)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentOfType<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    // The ID is kept because the pointer may no longer be good after the messages below.
    const int transformID = transform->GetInstanceID();
    RootMotionRecord record;
    record.deltaPosition = deltaPosition;
    // The delta stands on the right and so turns the object in its own frame. The product is
    // normalised again, which keeps rounding errors from growing over many frames.
    record.targetRotation = NormalizedOrIdentity(transform->GetRotation() * NormalizedOrIdentity(deltaRotation));
    record.gravityWeight = gravityWeight;
    // Worked out before the message goes out, so a handler that moves the object without marking
    // the record as handled has its move overwritten.
    const Vector3f target = transform->GetPosition() + deltaPosition;
    // The handlers get the address of the local record and answer through its `handled` field; the
    // address is good for the length of the send.
    MessageData data(kMessageParameterAnimationInternal, reinterpret_cast<intptr_t>(&record));
    // A controller's move calls scripts (its hit reports): nothing they
    // destroy goes before the motion is done with.
    const bool wasForbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    gameObject->SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
    // Put back to what it was and not simply to false: inside a pass destruction is already
    // forbidden and has to stay so.
    SetImmediateDestroyForbidden(wasForbidden);
    if (record.handled)
        return;
    // The transform is looked up again: a handler may have removed it.
    auto* moved = dynamic_cast<Transform*>(Object::FindObjectByInstanceID(transformID));
    if (moved != nullptr && std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z))
        moved->SetPositionAndRotation(target, record.targetRotation);
}

uint32_t Animator::GetLayerCount() const { return m_Memory != nullptr && m_Constant != nullptr ? m_Constant->m_LayerCount : 0; }

// An unbound animator has a layer count of 0, so this test also covers the missing constant.
bool Animator::HasIKPass(uint32_t layer) const
{
    if (layer >= GetLayerCount())
        return false;
    const LayerConstant* constant = m_Constant->m_LayerArray.Get()[layer].Get();
    return constant != nullptr && constant->m_IKPass;
}

void Animator::SendOnAnimatorIK(int layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnAnimatorIK))
        return;
    MessageData data(kMessageParameterInt, layer);
    gameObject->SendMessageToComponents(kOnAnimatorIK, data);
}

// Runs on a worker or on the main thread and changes transforms without telling their listeners;
// WriteBack does that afterwards. Visibility is tested again here, because a script may have
// hidden the animator after the pass made its list.
void Animator::WriteTransforms()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Targets == nullptr || gameObject == nullptr || !m_Visible)
        return;
    ValueArray& values = *m_Targets->valueBinding.values;
    SkeletonPose* pose = m_AvatarOutput.m_SkeletonPose;
    const Skeleton* skeleton = m_AvatarConstant != nullptr ? m_AvatarConstant->m_AvatarSkeleton.Get() : nullptr;
    if (m_HasTransformHierarchy)
    {
        // The bones take the humanoid pose; channels the clips also hold
        // on those bones follow it, so both writes agree.
        if (IsHuman() && pose != nullptr && skeleton != nullptr)
        {
            if (m_NodeBindings != nullptr)
                SkeletonPoseToValues(*skeleton, *pose, m_NodeBindings, values);
            if (m_SkeletonBinding != nullptr)
                WriteSkeletonPoseToTransforms(*m_SkeletonBinding, *pose);
        }
        if (Transform* root = gameObject->QueryComponentOfType<Transform>())
            WriteTransformValues(*m_Targets, values, *root);
    }
    else if (pose != nullptr && skeleton != nullptr && skeleton->m_Count != 0 && m_NodeBindings != nullptr &&
             !m_AvatarConstant->m_DefaultPose.IsNull())
    {
        // Without transforms the pose itself is the result: the human nodes
        // come from IK, the others from the values, all made global.
        const bool human = IsHuman();
        const int32_t* humanNodes = human ? m_AvatarConstant->m_HumanSkeletonReverseIndexArray.Get() : nullptr;
        // The table is indexed by skeleton node, so one shorter than the skeleton cannot be used.
        // Without it the nodes are all taken from the values.
        if (human && m_AvatarConstant->m_HumanSkeletonReverseIndexCount < skeleton->m_Count)
            humanNodes = nullptr;
        ValuesToSkeletonPose(*skeleton, *m_AvatarConstant->m_DefaultPose, values, m_NodeBindings, *pose, humanNodes, 0);
        // The first node of a generic avatar takes the avatar's place in the world before the
        // poses are combined, so the nodes below it come out in world space too.
        if (!human)
            pose->m_X[0] = m_AvatarMemory.m_AvatarX;
        ComputeGlobalPose(*skeleton, *pose, *pose);
        m_SkeletonPoseOutputReady = true;
        // Just noted here: WriteBack places the exposed transforms.
        m_ExposedTransformsPending = m_SkeletonBinding != nullptr && m_SkeletonBinding->exposedTransformCount != 0;
    }
}

// The bound for GetWrittenTransform: curve targets come first, the skeleton's node transforms
// after them. The same transform may occur in both parts.
uint32_t Animator::GetWrittenTransformCount() const
{
    if (m_Targets == nullptr)
        return 0;
    return m_Targets->transformTargetCount + (m_SkeletonBinding != nullptr ? m_SkeletonBinding->nodeTransformCount : 0);
}

// The index must be below GetWrittenTransformCount; nothing is tested here. With 3 curve targets,
// index 4 gives node transform 1. The result may be null, which UpdateAnimators skips.
const Transform* Animator::GetWrittenTransform(uint32_t index) const
{
    if (index < m_Targets->transformTargetCount)
        return m_Targets->transformTargets[index].transform;
    return m_SkeletonBinding->nodeTransforms[index - m_Targets->transformTargetCount];
}

// Compares pair by pair, so 100 targets against 80 can take 8000 steps. Null targets do not count
// as shared. A pass over many animators uses a map instead.
bool Animator::SharesTransformsWith(const Animator& other) const
{
    if (m_Targets == nullptr || other.m_Targets == nullptr)
        return false;
    for (uint32_t i = 0; i < m_Targets->transformTargetCount; ++i)
        for (uint32_t j = 0; j < other.m_Targets->transformTargetCount; ++j)
            if (m_Targets->transformTargets[i].transform != nullptr &&
                m_Targets->transformTargets[i].transform == other.m_Targets->transformTargets[j].transform)
                return true;
    return false;
}

void Animator::WriteBack(float deltaTime)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Targets == nullptr || gameObject == nullptr || !gameObject->IsActive())
        return;
    if (!m_HasTransformHierarchy)
    {
        // The pose was made on a worker; placing the exposed transforms
        // notifies their listeners, which only the main thread may do.
        const bool exposed = m_ExposedTransformsPending && m_SkeletonBinding != nullptr && m_AvatarOutput.m_SkeletonPose != nullptr;
        // Lowered whether or not the write happens, so a pose that could not be placed is not
        // placed in a later frame.
        m_ExposedTransformsPending = false;
        if (exposed)
        {
            WriteExposedTransforms(*m_SkeletonBinding, *m_AvatarOutput.m_SkeletonPose);
            if (Transform* own = gameObject->QueryComponentOfType<Transform>())
                Transform::NotifyChangedIfDirty(*own);
        }
    }
    else if (Transform* root = gameObject->QueryComponentOfType<Transform>())
    {
        // The jobs changed these transforms silently; their listeners hear of it here.
        NotifyTransformChanges(*root, *m_Targets);
        if (m_SkeletonBinding != nullptr && m_SkeletonBinding->changeFlags != 0)
            Transform::NotifyChangedIfDirty(*root);
    }
    // A component hearing of a moved transform may have cleared the bindings.
    if (m_Targets == nullptr)
        return;
    const ValueArray& values = *m_Targets->valueBinding.values;
    WriteFloatValues(*m_Targets, values);
    // A float write may switch game objects off, which clears bindings.
    if (m_Targets != nullptr)
        WriteReferenceValues(*m_Targets, values);
    // Last, so that the frame is recorded with everything written. If the float or reference
    // writes cleared the bindings, RecordFrame sees the null memory and records nothing.
    RecordFrame(deltaTime);
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() || animator.GetRuntimeAnimatorController() == nullptr ||
        animator.IsInManagerList())
        return;
    const bool physics = animator.GetUpdateMode() == 1;
    // Update modes 0 and 2 share the normal list and differ only in the step they get. The index
    // is taken before the push, so the fourth animator gets 3, the slot it is about to fill.
    List& list = physics ? m_PhysicsAnimators : m_Animators;
    (physics ? animator.PhysicsListIndex() : animator.ListIndex()) = int(list.size());
    list.push_back(&animator);
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    // Removes without shifting the others: taking A out of A, B, C moves C into slot 0, gives C
    // index 0 and leaves C, B. When the animator is itself the last entry, it is first given its
    // own index again, so the -1 has to be written at the end. An animator that is in neither list
    // has index -1 and is left alone.
    auto remove = [](List& list, Animator& a, int& (Animator::*index)()) {
        const int i = (a.*index)();
        if (i < 0 || size_t(i) >= list.size())
            return;
        Animator* last = list.back();
        list[size_t(i)] = last;
        (last->*index)() = i;
        list.pop_back();
        (a.*index)() = -1;
    };
    remove(m_Animators, animator, &Animator::ListIndex);
    remove(m_PhysicsAnimators, animator, &Animator::PhysicsListIndex);
}

// With a time scale of 0 the scaled delta is 0, yet an unscaled delta of 0.016 still counts as
// advancing, so animators on unscaled time go on during a pause. A zero delta at time scale 1 does
// not count.
bool AnimatorManager::IsTimeAdvancing(float deltaTime, float timeScale, double unscaledDeltaTime)
{
    if (deltaTime > 0.0f)
        return true;
    return std::fabs(timeScale) < 1e-6f && unscaledDeltaTime > 0.0;
}

void AnimatorManager::RunPass(const List& list, float deltaTime, bool passA, bool passB, float unscaledDeltaTime)
{
    if (list.empty())
        return;
    // A copy: scripts called during the passes may add or remove animators.
    std::vector<Animator*, StlAllocatorWithLabel<Animator*, kMemTempAlloc>> animators(list.begin(), list.end());
    UpdateAnimators(animators.data(), animators.size(), deltaTime, passA, passB, unscaledDeltaTime);
}

// Runs both passes in one call and passes the same step as scaled and unscaled, so update mode 2
// makes no difference here.
void AnimatorManager::Update(float deltaTime) { RunPass(m_Animators, deltaTime, true, true, deltaTime); }

void AnimatorManager::FixedUpdateFirstPass()
{
    TimeManager* time = GetTimeManagerPtr();
    // Animators join this list with update mode 1, for which the step is the fixed delta, so the 0
    // given as unscaled delta goes unused.
    if (time != nullptr && time->GetFixedDeltaTime() != 0.0f)
        RunPass(m_PhysicsAnimators, time->GetFixedDeltaTime(), true, false, 0.0f);
}

void AnimatorManager::FixedUpdateSecondPass()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && time->GetFixedDeltaTime() != 0.0f)
        RunPass(m_PhysicsAnimators, time->GetFixedDeltaTime(), false, true, 0.0f);
}

void AnimatorManager::UpdateFirstPass()
{
    TimeManager* time = GetTimeManagerPtr();
    // The test is the same as in the second pass, so a frame in which time stands still skips
    // both.
    if (time != nullptr && IsTimeAdvancing(time->GetDeltaTime(), time->GetTimeScale(), time->GetUnscaledDeltaTime()))
        RunPass(m_Animators, time->GetDeltaTime(), true, false, float(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateSecondPass()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && IsTimeAdvancing(time->GetDeltaTime(), time->GetTimeScale(), time->GetUnscaledDeltaTime()))
        RunPass(m_Animators, time->GetDeltaTime(), false, true, float(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool passA, bool passB, float unscaledDeltaTime)
{
    auto stepDelta = [&](const Animator& a) { return a.GetUpdateMode() == 2 ? unscaledDeltaTime : deltaTime; };
    // Kept as instance IDs, and each step below looks the animators up again, as the scripts
    // called in between may do away with some.
    std::vector<int, StlAllocatorWithLabel<int, kMemTempAlloc>> bound;
    bound.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (animators[i]->IsBound())
            bound.push_back(animators[i]->GetInstanceID());
    // Scripts run inside the passes; objects they destroy go at the end of
    // the frame, so the animators of this pass stay valid throughout.
    const bool wasForbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    // SetVisible asks for this depth: an animator shown from inside a pass must not start a nested
    // update.
    ++m_PassDepth;
    auto each = [&](auto step) {
        for (int id : bound)
            if (auto* animator = dynamic_cast<Animator*>(Object::FindObjectByInstanceID(id)))
                step(*animator);
    };
    using AnimatorList = std::vector<Animator*, StlAllocatorWithLabel<Animator*, kMemTempAlloc>>;
    // A scheduler set on the manager goes before the global one.
    auto getScheduler = [&] { return m_Scheduler != nullptr ? m_Scheduler : GetJobScheduler(); };
    auto runJobs = [&](JobScheduler::JobFunction function, const auto& inJobs) {
        JobScheduler* scheduler = getScheduler();
        // A job's data: the animator itself, or the address of a run.
        auto data = [](const auto& job) -> void* {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(job)>>)
                return job;
            else
                return const_cast<void*>(static_cast<const void*>(&job));
        };
        // Without a scheduler, without jobs, or when no group can be opened, the work is done
        // right here, so callers get the same result with or without workers.
        const int group = scheduler != nullptr && !inJobs.empty() ? scheduler->BeginGroup(int(inJobs.size())) : -1;
        if (group < 0)
        {
            for (const auto& job : inJobs)
                function(data(job));
            return;
        }
        for (const auto& job : inJobs)
            if (!scheduler->SubmitJob(group, function, data(job), nullptr))
                function(data(job));
        // Waits before returning, because the jobs' data lies in vectors of the calling pass.
        scheduler->WaitForGroup(group);
    };
    if (passA)
    {
        AnimatorList inJobs;
        // Every step length is set before the first job starts, and the list is complete before
        // runs take addresses inside it.
        each([&](Animator& a) {
            a.PrepareStep(stepDelta(a));
            inJobs.push_back(&a);
        });
        // Runs of up to 32 animators per job, each run fetching the records
        // of the animators ahead while one is updated; a crowd too small to
        // give every thread two runs of that length is shared out in
        // shorter ones.
        JobScheduler* scheduler = getScheduler();
        const size_t threads = size_t(scheduler != nullptr ? scheduler->GetWorkerCount() : 0) + 1;
        // With 3 workers there are 4 threads, so 100 animators give 100 / 8 = 12 per run: 8 full
        // runs and one of 4. For 1000 the quotient 125 is cut to 32; for 5 it is 0 and is raised
        // to 1.
        const size_t runLength = std::clamp<size_t>(inJobs.size() / (2 * threads), 1, 32);
        std::vector<StateMachineRun, StlAllocatorWithLabel<StateMachineRun, kMemTempAlloc>> runs;
        runs.reserve((inJobs.size() + runLength - 1) / runLength);
        for (size_t i = 0; i < inJobs.size(); i += runLength)
            runs.push_back(StateMachineRun{inJobs.data() + i, std::min(runLength, inJobs.size() - i)});
        runJobs(&StateMachineJob, runs);
        // Both steps call scripts and so stay off the workers. All events are fired before the
        // first object moves, so a handler sees the objects where this pass found them, unless
        // another handler moved them.
        each([](Animator& a) { a.FireAnimationEvents(); });
        each([](Animator& a) { a.ApplyRootMotion(); });
    }
    if (passB)
    {
        // Culled animators keep their state machines going but write nothing.
        AnimatorList all;
        // IsBound may bind an animator again whose bindings an event handler cleared in pass A.
        each([&](Animator& a) {
            if (a.IsBound() && a.IsVisible())
                all.push_back(&a);
        });
        // Animators whose hierarchies overlap (one nested under another)
        // would race on the shared transforms: they write on the main
        // thread, in list order, after the others' jobs. Each transform
        // remembers the first animator that writes it.
        size_t targetCount = 0;
        for (Animator* a : all)
            targetCount += a->GetWrittenTransformCount();
        std::unordered_map<const Transform*, size_t, std::hash<const Transform*>, std::equal_to<const Transform*>,
            StlAllocatorWithLabel<std::pair<const Transform* const, size_t>, kMemTempAlloc>>
            writers;
        writers.reserve(targetCount);
        std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTempAlloc>> isShared(all.size(), 0);
        for (size_t i = 0; i < all.size(); ++i)
            for (uint32_t t = 0; t < all[i]->GetWrittenTransformCount(); ++t)
                if (const Transform* transform = all[i]->GetWrittenTransform(t))
                {
                    // If animators 0 and 2 both write one transform, 2 finds 0 in the map and both
                    // are marked. An animator that meets a transform of its own again is no
                    // conflict, which is what the second test is for.
                    auto [it, added] = writers.emplace(transform, i);
                    if (!added && it->second != i)
                        isShared[i] = isShared[it->second] = 1;
                }
        // The IK layers run to the most layers any animator of the pass has.
        uint32_t layerBound = 0;
        AnimatorList humans;
        // Remembered from before the IK scripts run. They may clear bindings and so change what
        // IsHuman answers, and an animator must not end up in both the human list and the other
        // one.
        std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTempAlloc>> isHuman(all.size(), 0);
        for (size_t i = 0; i < all.size(); ++i)
        {
            layerBound = std::max(layerBound, all[i]->GetLayerCount());
            if (all[i]->IsHuman())
            {
                humans.push_back(all[i]);
                isHuman[i] = 1;
            }
        }
        const auto isAlive = [](const Animator* a) { return Object::FindObjectByInstanceID(a->GetInstanceID()) == a; };
        const auto sharesTransforms = [&](const Animator* a) {
            const auto it = std::find(all.begin(), all.end(), a);
            return it != all.end() && isShared[size_t(it - all.begin())] != 0;
        };
        // Overlapping writers go on the main thread, in list order, after
        // the jobs of the others.
        const auto write = [&](Animator* const* list, size_t n) {
            AnimatorList inJobs, onMain;
            for (size_t i = 0; i < n; ++i)
                if (isAlive(list[i]))
                    (sharesTransforms(list[i]) ? onMain : inJobs).push_back(list[i]);
            // The jobs are finished when this returns, so the writes that follow here do not run
            // beside them.
            runJobs(&WriteJob, inJobs);
            for (Animator* a : onMain)
                a->WriteTransforms();
        };
        // Human animators put the layers' pose on the skeleton, solve the
        // feet and write it; then, IK layer by IK layer, their scripts see
        // that pose in "OnAnimatorIK" and the goals they set are solved and
        // written before the next layer's scripts run.
        runJobs(&RetargetJob, humans);
        runJobs(&IKJob, humans);
        write(humans.data(), humans.size());
        // The pending flag is raised again because the solve before lowered it. An animator whose
        // bindings a script cleared is no longer human and drops out of this layer.
        const auto solveLayer = [&](Animator* const* flagged, size_t n) {
            AnimatorList stillHuman;
            for (size_t i = 0; i < n; ++i)
                if (isAlive(flagged[i]) && flagged[i]->IsHuman())
                {
                    flagged[i]->SetIKPending(true);
                    stillHuman.push_back(flagged[i]);
                }
            runJobs(&IKJob, stillHuman);
            write(stillHuman.data(), stillHuman.size());
        };
        // A lambda that captures cannot become a function pointer, so this one captures nothing
        // and gets solveLayer's address back through the context.
        SendIKLayers(humans.data(), humans.size(), layerBound,
            [](void* context, Animator* const* flagged, size_t n) { (*static_cast<decltype(solveLayer)*>(context))(flagged, n); },
            const_cast<void*>(static_cast<const void*>(&solveLayer)));
        AnimatorList others;
        for (size_t i = 0; i < all.size(); ++i)
            if (isHuman[i] == 0)
                others.push_back(all[i]);
        // Animators without a human body have no part in the IK layers and are written once, after
        // them.
        write(others.data(), others.size());
        // An animator whose bindings went, or whose object an earlier
        // animator's write switched off, wrote nothing this pass: its next
        // evaluation is still its first.
        for (Animator* a : all)
            if (Object::FindObjectByInstanceID(a->GetInstanceID()) == a && a->GetOutputValues() != nullptr &&
                a->GetGameObjectPtr() != nullptr && a->GetGameObjectPtr()->IsActive())
            {
                // Back on the calling thread and in list order, as this step notifies listeners
                // and may switch objects off.
                a->WriteBack(stepDelta(*a));
                // A step of zero writes the pose but keeps the mark, so the first evaluation with
                // time in it still counts as the first.
                if (deltaTime != 0.0f)
                    a->EndFirstEvaluation();
            }
    }
    --m_PassDepth;
    SetImmediateDestroyForbidden(wasForbidden);
}

void AnimatorManager::SendIKLayers(Animator* const* animators, size_t count, uint32_t layerBound, IKLayerStep afterLayer, void* context)
{
    // Guards itself as UpdateAnimators does, so it works alone or nested in a pass; saving the old
    // value and counting the depth let the two overlap.
    const bool wasForbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    ++m_PassDepth;
    std::vector<Animator*, StlAllocatorWithLabel<Animator*, kMemTempAlloc>> flagged;
    flagged.reserve(count);
    for (uint32_t layer = 0; layer < layerBound; ++layer)
    {
        flagged.clear();
        for (size_t i = 0; i < count; ++i)
        {
            // A script of an earlier layer may have cleared the bindings:
            // the layer count and flags are read afresh.
            Animator& animator = *animators[i];
            // The layer bound belongs to the whole group, so an animator with fewer layers is
            // passed over here, as HasIKPass answers false beyond its own count.
            if (Object::FindObjectByInstanceID(animator.GetInstanceID()) != &animator || !animator.HasIKPass(layer))
                continue;
            animator.SendOnAnimatorIK(int(layer));
            flagged.push_back(&animator);
        }
        // Called once per layer, even with an empty list, and before the scripts of the next layer
        // run.
        if (afterLayer != nullptr)
            afterLayer(context, flagged.data(), flagged.size());
    }
    --m_PassDepth;
    SetImmediateDestroyForbidden(wasForbidden);
}

AnimatorManager* GetAnimatorManager() { return g_Manager; }

// InitializeClass calls this without asking first, so a second call has to return early: a new
// manager would lose the lists of the one in use.
void CreateAnimatorManager()
{
    if (g_Manager != nullptr)
        return;
    g_Manager = TEVLO_NEW(AnimatorManager, kMemAnimation)();
    PlayerLoopHookFunction* entries = GetPlayerLoopHooks()->entries;
    entries[kHookAnimatorFixedSecondPass] = &FixedSecondPassHook;
    entries[kHookAnimatorSecondPass] = &SecondPassHook;
    entries[kHookAnimatorFirstPass] = &FirstPassHook;
    entries[kHookAnimatorFixedFirstPass] = &FixedFirstPassHook;
}

void DestroyAnimatorManager()
{
    PlayerLoopHookFunction* entries = GetPlayerLoopHooks()->entries;
    const std::pair<int, PlayerLoopHookFunction> hooks[] = {{kHookAnimatorFixedSecondPass, &FixedSecondPassHook},
        {kHookAnimatorSecondPass, &SecondPassHook}, {kHookAnimatorFirstPass, &FirstPassHook}, {kHookAnimatorFixedFirstPass, &FixedFirstPassHook}};
    // An entry that has since been given to another function is left as it is. The hooks are unset
    // before the manager is deleted.
    for (const auto& [index, hook] : hooks)
        if (entries[index] == hook)
            entries[index] = nullptr;
    TEVLO_DELETE(g_Manager, kMemAnimation);
    g_Manager = nullptr;
}
