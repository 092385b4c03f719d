/*
 * Plays legacy animation clips on an object hierarchy: it advances the playing states, blends
 * their curves by layer and weight, and writes the results to transforms and other bound
 * properties. A player loop hook runs the manager, which calls UpdateAnimation on the components
 * in one of its two lists; that advances times, starts queued plays and then samples. Sampling
 * first repairs what the dirty flags mark, bindings before state order, and only then blends. A
 * component owns its states, built on demand from its clips. The queue and the active-state cache
 * hold bare pointers to them, so code that deletes states must reset both.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
AnimationManager* g_Manager = nullptr;

// True only while loading binary data, so value fix-ups in TransferFields run on reading and not
// on writing or type tree building.
template<class T>
constexpr bool kReading = std::is_same_v<T, BinaryReadTransfer>;

// Serves twice: a state at or below this weight is not sampled, and a weight total at or below it
// is not divided by.
constexpr float kActiveWeight = 1e-4f;
const char kNotAttached[] =
    "The animation state %s could not be played because it is not attached to the animation component!\n"
    "You have to provide an animation state that is attached to the same animation component.";

// The first %s takes `a` and later ones take `b`, or `a` again when `b` is empty: "%s/%s" with
// only "x" gives "x/x". Any other percent sign is copied as it stands.
std::string Format(const char* format, const std::string& a, const std::string& b = std::string())
{
    std::string out;
    bool first = true;
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (p[0] == '%' && p[1] == 's')
        {
            out += first ? a : (b.empty() ? a : b);
            first = false;
            ++p;
        }
        else
            out += *p;
    }
    return out;
}

// Falls back to 0 when there is no time manager, so states can still be created then.
double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The null check matters because the manager exists only between InitializeClass and CleanupClass.
void ManagerHook()
{
    if (g_Manager != nullptr)
        g_Manager->Update();
}

bool IsActiveState(const AnimationState& state) { return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kActiveWeight; }
} // namespace

AnimationManager* GetAnimationManager() { return g_Manager; }

// Runs one list per call: the physics list during a fixed time step, otherwise the frame list.
void AnimationManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    const bool fixed = time != nullptr && time->IsUsingFixedTimeStep();
    List<ListNode<Animation>>& list = fixed ? m_Physics : m_Frame;
    const double now = CurrentTime();
    // The list is moved aside first, and each node goes back before its component updates. An
    // update may therefore unlink or relist components without breaking the walk, and one that is
    // put on the list meanwhile waits for the next pass.
    List<ListNode<Animation>> pending;
    pending.SpliceBack(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = *pending.begin();
        list.push_back(node);
        node->UpdateAnimation(now);
    }
}

void AnimationManager::Clear()
{
    m_Frame.Clear();
    m_Physics.Clear();
}

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_ManagerNode(this) {}

// The renderers hold `this` as callback data, so the callbacks are removed before the rest is torn
// down.
Animation::~Animation()
{
    ReleaseCullingRenderers();
    ReleaseStates();
    m_BoundCurves.clear();
    m_ManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    SetAnimationClipChangedCallback(&AnimationState::OnClipChanged);
    // Created only when absent, so a second call keeps the existing manager and its lists.
    if (g_Manager == nullptr)
        g_Manager = TEVLO_NEW(AnimationManager, kMemAnimation)();
    GetPlayerLoopHooks()->entries[kHookLegacyAnimation] = &ManagerHook;
    RegisterFieldNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    RegisterAnimationStateNetworkProvider();
}

void Animation::CleanupClass()
{
    UnregisterAnimationStateNetworkProvider();
    SetAnimationClipChangedCallback(nullptr);
    // The hook slot is cleared only if it still holds this function; a hook put there by other
    // code stays.
    if (GetPlayerLoopHooks()->entries[kHookLegacyAnimation] == &ManagerHook)
        GetPlayerLoopHooks()->entries[kHookLegacyAnimation] = nullptr;
    // The lists are emptied before the manager holding them is deleted. With the pointer null
    // afterwards, AddToManager and the hook do nothing.
    if (g_Manager != nullptr)
        g_Manager->Clear();
    TEVLO_DELETE(g_Manager, kMemAnimation);
    g_Manager = nullptr;
}

// The order of these calls is the binary layout, so fields may not be moved freely. Align follows
// the two bools to pad the stream before the next integer.
template<class TransferFunction>
void Animation::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kSimpleEditorValueMask);
    transfer.Transfer(m_Animations, "m_Animations", kSimpleEditorValueMask);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kSimpleEditorValueMask);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // Loaded culling types 2 and 3 are folded into 1, the one type for which the rest of this code
    // tracks renderers.
    if constexpr (kReading<TransferFunction>)
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = 1;
}

TEVLO_IMPLEMENT_TRANSFERS(Animation);

void Animation::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    ReleaseCullingRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates collects the renderers
    // once it has made some.
    if (m_CullingType == 1 && !m_States.empty())
        RecomputeCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    if (m_PlayAutomatically && (awakeMode & (0x1 | 0x4 | 0x8)) != 0 && gameObject != nullptr && gameObject->IsActive() && IsPlayMode())
        PlayDefaultAnimation(kStopAll);
}

// With mode 1 the states and bindings are left alone. Otherwise playback stops, and the bindings
// are dropped and marked so that the next sample binds afresh.
void Animation::Deactivate(int deactivateMode)
{
    Behaviour::Deactivate(deactivateMode);
    if (deactivateMode == 1)
        return;
    StopAllStates();
    if (!m_BoundCurves.empty())
    {
        m_BoundCurves.clear();
        m_DirtyFlags |= kRebindDirty;
    }
}

// The queue and the active-state cache point into the states deleted here, so both are reset with
// them. A stale cache could even match a new state allocated at the same address.
void Animation::ReleaseStates()
{
    for (AnimationState* state : m_States)
        TEVLO_DELETE(state, kMemAnimation);
    m_States.clear();
    m_Queue.clear();
    m_ActiveCount = 0;
}

// Old states go at once, but new ones are not made here: the next call that needs them runs
// BuildAnimationStates. Until then the state list is empty, so AddToManager leaves the component
// off the update lists.
void Animation::SetClips(const std::vector<AnimationClip*>& clips)
{
    ReleaseStates();
    m_Animations.clear();
    for (AnimationClip* clip : clips)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    m_DirtyFlags |= kRebindDirty;
    AddToManager();
}

void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value;
    AddToManager();
}

// Callbacks from the old setting are removed before new ones are added. Type 0 updates whether or
// not anything is visible.
void Animation::SetCullingType(int32_t type)
{
    m_CullingType = type;
    ReleaseCullingRenderers();
    if (m_CullingType == 1)
        RecomputeCullingRenderers();
    AddToManager();
}

// Unlinks first and relists only if every condition holds, so it can be called after any change to
// the inputs and calling it twice does no harm. Visibility counts only when the culling type is
// not 0, and a component without states is never listed.
void Animation::AddToManager()
{
    m_ManagerNode.RemoveFromList();
    GameObject* gameObject = GetGameObjectPtr();
    if (g_Manager == nullptr || !GetEnabled() || !(m_Visible || m_CullingType == 0) || gameObject == nullptr ||
        !gameObject->IsActive() || m_States.empty())
        return;
    if (m_AnimatePhysics)
        g_Manager->AddPhysics(m_ManagerNode);
    else
        g_Manager->AddFrame(m_ManagerNode);
}

void Animation::RemoveFromManager() { m_ManagerNode.RemoveFromList(); }

// Does nothing once states exist, so callers can use it freely before touching the list. If every
// clip is null or not legacy, the list stays empty and the next call tries again, warnings
// included.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Get();
        if (clip == nullptr)
            continue;
        if (clip->GetAnimationType() != AnimationClip::kLegacyClip)
        {
            WarningStringObject(std::string("The AnimationClip '") + clip->GetName() + "' used by the Animation component '" +
                                    (GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "") + "' must be marked as Legacy.",
                clip->GetInstanceID());
            continue;
        }
        auto* state = TEVLO_NEW(AnimationState, kMemAnimation)();
        // The clip's own wrap mode wins unless it is 0: clip 0 with component 2 gives 2, clip 1
        // with component 2 gives 1.
        const int32_t wrap = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
        state->Init(AnimationString(clip->GetName()), clip, now, wrap, false);
        m_States.push_back(state);
    }
    if (m_CullingType == 1)
        RecomputeCullingRenderers();
    m_DirtyFlags |= kRebindDirty;
    AddToManager();
}

// Compares addresses, not names: a state of the same name on another component does not count.
bool Animation::HasState(const AnimationState& state) const { return std::find(m_States.begin(), m_States.end(), &state) != m_States.end(); }

// Finds the state by clip pointer rather than by name. Returns false both when no default clip is
// set and when it is not among the attached ones; only the second is logged.
bool Animation::PlayDefaultAnimation(int32_t playMode)
{
    BuildAnimationStates();
    AnimationClip* clip = m_Animation.Get();
    if (clip == nullptr)
        return false;
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            Play(*state, playMode);
            return true;
        }
    LogStringObject("Default clip could not be found in attached animations list.", GetInstanceID());
    return false;
}

void Animation::CrossFade(const char* name, float fadeLength, int32_t playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ErrorStringObject(Format("The animation state %s could not be played because it couldn't be found!\nPlease attach an animation "
                                 "clip with the name '%s' or call this function only for existing animations.",
                              name),
            GetInstanceID());
        return;
    }
    CrossFadeState(*state, fadeLength, playMode, true);
}

// Needs an exact, case-sensitive match of the whole name. Null when nothing matches; `name` itself
// must not be null, as its length is taken straight away.
AnimationState* Animation::GetState(const char* name)
{
    BuildAnimationStates();
    const size_t length = std::strlen(name);
    for (AnimationState* state : m_States)
        if (state->GetName().size() == length && std::memcmp(state->GetName().data(), name, length) == 0)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

// An index is good only for the moment: sampling may sort the list, queued plays add clones to it
// and updates delete states from it.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && size_t(index) < m_States.size() ? m_States[size_t(index)] : nullptr;
}

// Playing is a cross-fade of length 0, which takes the immediate branch in CrossFadeState. The
// queue-only mode waits for the state's own layer to finish instead.
void Animation::Play(AnimationState& state, int32_t playMode)
{
    if (playMode == kQueueOnly)
        QueueCrossFade(state, 0.0f, 0, kStopSameLayer);
    else
        CrossFadeState(state, 0.0f, playMode, true);
}

void Animation::CrossFadeState(AnimationState& played, float fadeLength, int32_t playMode, bool clearQueued)
{
    const bool all = playMode == kStopAll;
    const int layer = played.GetLayer();
    bool met = false;
    for (AnimationState* state : m_States)
    {
        if (!all && state->GetLayer() != layer)
            continue;
        if (state == &played)
        {
            met = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fadeLength > 0.001f)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // Waiting clones in the affected layers are cancelled too. They are only flagged here and
    // deleted by the next UpdateAnimation, so pointers to them held by callers up the stack stay
    // valid for now.
    if (clearQueued)
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState& queued = *m_Queue[i].state;
            if (all || queued.GetLayer() == layer)
            {
                queued.Stop();
                queued.SetFlag(AnimationState::kQueuedClone | AnimationState::kPendingDestruction, true);
                m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            }
            else
                ++i;
        }
    if (!met)
        ErrorStringObject(Format(kNotAttached, played.GetName().c_str()), GetInstanceID());
}

// Plays a clone, so the same state can be queued while it is already playing. A nonzero
// `queueMode` starts the clone now; 0 leaves it for UpdateQueuedAnimations. The component owns the
// returned clone and may delete it in a later update; null means the state is not attached here.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int32_t playMode)
{
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
    {
        ErrorStringObject(Format(kNotAttached, state.GetName().c_str()), GetInstanceID());
        return nullptr;
    }
    if (queueMode != 0)
    {
        CrossFadeState(*clone, fadeLength, playMode, true);
        return clone;
    }
    clone->SetFlag(AnimationState::kQueuedClone, true);
    m_Queue.push_back(QueuedPlay{playMode, 0, fadeLength, clone});
    return clone;
}

AnimationState* Animation::CloneStateForQueue(AnimationState& state)
{
    BuildAnimationStates();
    if (!HasState(state))
        return nullptr;
    auto* clone = TEVLO_NEW(AnimationState, kMemAnimation)();
    clone->Init(AnimationString(state.GetName()) + " - Queued Clone", state.GetClip(), CurrentTime(), state.GetWrapMode(), true);
    // RebindCurves uses this name to find the source whose curve table the clone must borrow
    // again.
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurvesFrom(state);
    // Drops the change bits gathered while setting up, which UpdateAnimation would otherwise merge
    // into the dirty flags. The one thing needed, a new sort, is requested below.
    clone->SetChangeMask(0);
    m_States.push_back(clone);
    m_DirtyFlags |= kSortDirty;
    return clone;
}

void Animation::StopAllStates()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

// Queue entries naming the state go before it is deleted, and the active cache is emptied so that
// no sample compares against or reads a dead pointer.
void Animation::DestroyStateAt(size_t index)
{
    AnimationState* state = m_States[index];
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedPlay& q) { return q.state == state; }), m_Queue.end());
    m_States.erase(m_States.begin() + std::ptrdiff_t(index));
    TEVLO_DELETE(state, kMemAnimation);
    m_DirtyFlags |= kSortDirty;
    m_ActiveCount = 0;
}

// The previous setting is put back rather than cleared, so an event fired inside another leaves
// the ban in force for the outer one.
void Animation::FireStateEvent(AnimationEvent& event)
{
    // Handlers may destroy objects only once the advance is over.
    const bool wasForbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    DispatchAnimationEvent(event, *this);
    SetImmediateDestroyForbidden(wasForbidden);
}

// Advances every enabled state, deletes those marked for destruction, starts queued plays that are
// due, then samples at most once. States are walked by index because event handlers may add or
// remove some.
void Animation::UpdateAnimation(double now)
{
    std::vector<AnimationState*> finished;
    bool sampleNeeded = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled() && state->UpdateAnimationTime(now, *this) && !state->HasFlag(AnimationState::kPendingDestruction))
            finished.push_back(state);
        // A handler may have removed states: the list is read again.
        if (i >= m_States.size() || m_States[i] != state)
            continue;
        if (IsActiveState(*state))
            sampleNeeded = true;
        // The bits a state collects share their meaning with the component's dirty flags, so a
        // change made on a state leads to a rebind or sort in the next sample.
        m_DirtyFlags |= uint32_t(state->TakeChangeMask());
        if (state->HasFlag(AnimationState::kPendingDestruction))
        {
            // The state is about to be deleted, so it must not stay in the list that gets a final
            // sample.
            finished.erase(std::remove(finished.begin(), finished.end(), state), finished.end());
            DestroyStateAt(i);
            continue;
        }
        ++i;
    }
    if (UpdateQueuedAnimations())
        sampleNeeded = true;
    if (!finished.empty())
    {
        // States that ended in this update are prepared for one last sample, so the pose written
        // is that of their end, and are released right after it.
        for (AnimationState* state : finished)
            state->BeginFinalSample();
        SampleInternal();
        for (AnimationState* state : finished)
            state->EndFinalSample();
    }
    else if (sampleNeeded)
        SampleInternal();
}

// Starts each queued play once the states it waits for have no more time left than its fade
// length. With 0.25 seconds left and a fade of 0.3 it starts now, with 0.5 left it waits; if
// nothing is playing, the time left is 0 and it starts at once.
bool Animation::UpdateQueuedAnimations()
{
    bool started = false;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased before its values are used.
        const QueuedPlay entry = m_Queue[i];
        const bool all = entry.playMode == kStopAll;
        double remaining = 0.0;
        for (AnimationState* state : m_States)
        {
            if (!state->IsEnabled() || (!all && state->GetLayer() != entry.state->GetLayer()))
                continue;
            // Only default and once modes have an end to wait for. Any other mode counts as
            // infinite, so a queued play does not start while such a state is enabled.
            if (state->GetWrapMode() == kWrapDefault || state->GetWrapMode() == kWrapOnce)
                remaining = std::max(remaining, double(state->GetClipStop()) - state->GetTime());
            else
                remaining = std::numeric_limits<double>::infinity();
        }
        if (remaining <= entry.fadeLength)
        {
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            // The queue is not cleared here, so plays queued behind this one keep their turn.
            CrossFadeState(*entry.state, entry.fadeLength, entry.playMode, false);
            started = true;
        }
        else
            ++i;
    }
    return started;
}

// A destroyed target cannot be asked whether it is alive, so its instance ID is looked up and the
// result compared with the stored pointer. One mismatch drops all bindings, and SampleInternal
// rebinds straight after.
void Animation::ValidateBoundCurves()
{
    for (const LegacyBoundCurve& bound : m_BoundCurves)
    {
        // A curve that bound nothing has no target that can go away.
        if (bound.targetInstanceID == 0)
            continue;
        if (Object::FindObjectByInstanceID(bound.targetInstanceID) != bound.targetObject)
        {
            m_BoundCurves.clear();
            m_DirtyFlags |= kRebindDirty;
            return;
        }
    }
}

// Gathers the curves of all clips, binds them below this object's transform and gives each state a
// table with one slot per bound curve. Slot b of every table belongs to m_BoundCurves[b], and all
// blending relies on that match.
void Animation::RebindCurves()
{
    m_DirtyFlags &= ~uint32_t(kRebindDirty);
    CurveIDLookup lookup;
    for (AnimationState* state : m_States)
        if (AnimationClip* clip = state->GetClip())
            AnimationBinder::AddClipCurvesToLookup(lookup, *clip);
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponentOfType<Transform>() : nullptr;
    if (root == nullptr)
    {
        m_BoundCurves.clear();
        return;
    }
    AnimationBinder::BindCurves(lookup, *root, m_BoundCurves, m_AffectedTransforms, m_TransformChangeMask);
    for (AnimationState* state : m_States)
    {
        // Clones do not own a table; they are pointed at their source's new one below, once it is
        // filled.
        if (state->HasFlag(AnimationState::kIsClone))
            continue;
        state->AllocateCurves(int(m_BoundCurves.size()));
        AnimationBinder::AssignStateCurves(lookup, *state);
    }
    // Clones borrow their source's table again.
    for (AnimationState* state : m_States)
        if (state->HasFlag(AnimationState::kIsClone))
            for (AnimationState* source : m_States)
                if (!source->HasFlag(AnimationState::kIsClone) && source->GetName() == state->GetParentName())
                {
                    state->ShareCurvesFrom(*source);
                    break;
                }
    // The new bound curves have no state masks yet; emptying the cache makes BuildActiveStateMasks
    // write them.
    m_ActiveCount = 0;
}

// Puts higher layers first, as WeightsOverList needs: it hands out weight from the front of the
// list and expects states of one layer to be neighbours. Layers 0, 2, 1 become 2, 1, 0.
void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
}

void Animation::SampleInternal()
{
    // An event or a write during sampling may ask for a sample again; the
    // sample under way would then rebind and free the curves it walks.
    if (m_InSample)
        return;
    m_InSample = true;
    ValidateBoundCurves();
    if ((m_DirtyFlags & kRebindDirty) != 0)
        RebindCurves();
    // Sorting comes before the masks are built, since a mask bit stands for a state's place in the
    // active list.
    if ((m_DirtyFlags & kSortDirty) != 0)
    {
        SortStates();
        m_ActiveCount = 0;
        m_DirtyFlags &= ~uint32_t(kSortDirty);
    }
    if (!m_BoundCurves.empty())
    {
        if (!BuildActiveStateMasks())
            BlendAllStates();
        else if (m_ActiveCount != 0)
            BlendActiveStates();
        NotifyAnimatedTransforms();
    }
    m_InSample = false;
}

// Collects the active states and records in each bound curve which of them drive it: bit k stands
// for m_ActiveStates[k], so states 0 and 2 give mask 5. Returns false when the array is full and
// further states follow, active or not; SampleInternal then uses BlendAllStates, which needs no
// masks.
bool Animation::BuildActiveStateMasks()
{
    AnimationState* collected[kMaxActiveStates];
    int count = 0;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        if (!IsActiveState(*m_States[i]))
            continue;
        collected[count++] = m_States[i];
        if (count == kMaxActiveStates)
        {
            if (i + 1 < m_States.size())
                return false;
            break;
        }
    }
    // The same states in the same order have the same masks, so rebuilding is skipped. Weights may
    // have changed, but they are not part of the masks. With no active state an emptied cache
    // matches too, and SampleInternal then blends nothing.
    if (count == m_ActiveCount && std::equal(collected, collected + count, m_ActiveStates))
        return true;
    m_ActiveCount = count;
    std::copy(collected, collected + count, m_ActiveStates);
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
        {
            const AnimationState& state = *m_ActiveStates[k];
            if (state.GetCurves() != nullptr && int(b) < state.GetCurveCount() && state.GetCurves()[b] != nullptr)
                mask |= 1u << k;
        }
        m_BoundCurves[b].stateMask = mask;
    }
    return true;
}

namespace
{
// Layer groups and the one normalisation, over a list in which `inside(i)`
// says whether state i takes part; the others still split groups by layer.
template <class Inside>
void WeightsOverList(AnimationState* const* states, int count, Inside inside, float* weights)
{
    std::vector<int> group(size_t(count), -1);
    std::vector<float> sums;
    int previousLayer = 0;
    bool havePrevious = false;
    for (int i = 0; i < count; ++i)
    {
        const int layer = states[i]->GetLayer();
        if (inside(i))
        {
            if (sums.empty() || !havePrevious || layer != previousLayer)
                sums.push_back(0.0f);
            group[size_t(i)] = int(sums.size()) - 1;
            sums.back() += states[i]->GetWeight();
        }
        previousLayer = layer;
        havePrevious = true;
    }
    // Each group takes its part of the weight left by the groups before it. Example with all
    // states taking part: layer 1 has weight 0.25, layer 0 has 0.5 and 1.0. The first scale is 1,
    // leaving 0.75; the second is 0.75 / 1.5 = 0.5. The results are 0.25, 0.25 and 0.5. A group
    // whose sum reaches 1 leaves nothing for those after it.
    std::vector<float> scale(sums.size());
    float remaining = 1.0f;
    for (size_t g = 0; g < sums.size(); ++g)
    {
        scale[g] = remaining / std::max(1.0f, sums[g]);
        remaining = std::max(0.0f, remaining * (1.0f - sums[g]));
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        weights[i] = group[size_t(i)] < 0 ? 0.0f : states[i]->GetWeight() * scale[size_t(group[size_t(i)])];
        total += weights[i];
    }
    // Scales the results to a sum of 1, so a lone state at weight 0.3 still writes its full value
    // rather than 30 percent of it.
    for (int i = 0; i < count; ++i)
        weights[i] = total > kActiveWeight ? weights[i] / total : 0.0f;
}
} // namespace

// Bit i of `mask` stands for states[i], and states outside it get weight 0. The bound of 32 comes
// first because shifting a 32-bit value that far is undefined.
void Animation::CalculateWeights(AnimationState* const* states, int count, uint32_t mask, float* weights)
{
    WeightsOverList(states, count, [mask](int i) { return i < 32 && (mask & (1u << i)) != 0; }, weights);
}

namespace
{
// Writes one bound curve from the weighted states; false when none drove it.
struct BlendWriter
{
    // The object whose float or bool fields were written last and which has not been told yet.
    // Telling it once per run of curves saves a call for every field.
    Object* lastFieldObject = nullptr;

    // Must also be called after the last curve, or the final object would never learn that its
    // fields changed.
    void Flush()
    {
        if (lastFieldObject != nullptr)
            lastFieldObject->AwakeFromLoad(0);
        lastFieldObject = nullptr;
    }

    // `bound` must be the element inside the array at `base`, not a copy, because its index is
    // worked out from its address. Every state passed with a weight above 0 must have a curve in
    // that slot, as it is used without a check.
    void Write(const LegacyBoundCurve& bound, AnimationState* const* states, const float* weights, int count)
    {
        const uint32_t code = bound.Code();
        if (code == kLegacyUnbound || code == kLegacyMaterialPPtr || code == kLegacySpritePPtr)
            return;
        Transform* transform = static_cast<Transform*>(bound.targetAddress);
        if (code == kLegacyPosition || code == kLegacyScale)
        {
            Vector3f sum(0, 0, 0);
            for (int i = 0; i < count; ++i)
                if (weights[i] > 0.0f)
                    sum += static_cast<const AnimationCurveVec3*>(states[i]->GetCurves()[&bound - Base()])->Evaluate(states[i]->GetWrappedTime()) * weights[i];
            if (code == kLegacyPosition)
                transform->SetLocalPosition(sum);
            else
                transform->SetLocalScale(sum); // reclassifies the scale
            return;
        }
        if (code == kLegacyRotation)
        {
            Quaternionf sum(0, 0, 0, 0);
            for (int i = 0; i < count; ++i)
            {
                if (weights[i] <= 0.0f)
                    continue;
                Quaternionf q = static_cast<const AnimationCurveQuat*>(states[i]->GetCurves()[&bound - Base()])->Evaluate(states[i]->GetWrappedTime());
                // q and -q are the same rotation, so a quaternion pointing away from the sum is
                // negated before it is added. Without this, (0,0,0,1) and (0,0,0,-1) at 0.5 each
                // would cancel to zero instead of giving (0,0,0,1).
                const float dot = q.x * sum.x + q.y * sum.y + q.z * sum.z + q.w * sum.w;
                const float sign = dot < 0.0f ? -1.0f : 1.0f;
                sum.x += q.x * weights[i] * sign;
                sum.y += q.y * weights[i] * sign;
                sum.z += q.z * weights[i] * sign;
                sum.w += q.w * weights[i] * sign;
            }
            const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z + sum.w * sum.w);
            // The weighted sum is not of unit length and is normalised here; one too short to
            // divide by gives the identity rotation.
            transform->SetLocalRotation(length < 1e-5f ? Quaternionf(0, 0, 0, 1) : Quaternionf(sum.x / length, sum.y / length, sum.z / length, sum.w / length));
            return;
        }
        float value = 0.0f;
        for (int i = 0; i < count; ++i)
            if (weights[i] > 0.0f)
                value += static_cast<const AnimationCurve*>(states[i]->GetCurves()[&bound - Base()])->Evaluate(states[i]->GetWrappedTime()) * weights[i];
        if (code == kLegacyFloat || code == kLegacyBool)
        {
            // Curves have moved on to another object, so the previous one is notified before it is
            // forgotten.
            if (lastFieldObject != nullptr && lastFieldObject != bound.targetObject)
                Flush();
            lastFieldObject = bound.targetObject;
        }
        AnimationBinder::SetFloatValue(bound, value);
    }

    const LegacyBoundCurve* base = nullptr;
    const LegacyBoundCurve* Base() const { return base; }
};
} // namespace

// Blends through the masks from BuildActiveStateMasks. Neighbouring curves often have the same
// mask, so weights are worked out again only when it changes.
void Animation::BlendActiveStates()
{
    BlendWriter writer;
    writer.base = m_BoundCurves.data();
    float weights[kMaxActiveStates];
    AnimationState* contributing[kMaxActiveStates];
    float contributingWeights[kMaxActiveStates];
    uint32_t previousMask = 0;
    bool haveWeights = false;
    // The vector may not move while curves are written: its size is fixed.
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const LegacyBoundCurve bound = m_BoundCurves[b];
        const uint32_t mask = bound.stateMask;
        // No active state drives this curve, so its property keeps its present value.
        if (mask == 0)
            continue;
        if (!haveWeights || mask != previousMask)
        {
            CalculateWeights(m_ActiveStates, m_ActiveCount, mask, weights);
            previousMask = mask;
            haveWeights = true;
        }
        int n = 0;
        for (int k = 0; k < m_ActiveCount; ++k)
            if ((mask & (1u << k)) != 0)
            {
                contributing[n] = m_ActiveStates[k];
                contributingWeights[n] = weights[k];
                ++n;
            }
        writer.Write(m_BoundCurves[b], contributing, contributingWeights, n);
        if (m_BoundCurves.empty())
            break;
    }
    writer.Flush();
}

// The slower way, for state lists that do not fit the masks: it tests every state and computes
// weights for every driven curve.
void Animation::BlendAllStates()
{
    BlendWriter writer;
    writer.base = m_BoundCurves.data();
    std::vector<AnimationState*> contributing;
    std::vector<float> contributingWeights;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        // A mask holds at most 32 states, so this walks the whole list: one
        // set of layer groups and one normalisation for every state that
        // drives this curve, however many there are.
        std::vector<char> inside(m_States.size(), 0);
        bool any = false;
        for (size_t i = 0; i < m_States.size(); ++i)
        {
            const AnimationState* state = m_States[i];
            if (IsActiveState(*state) && state->GetCurves() != nullptr && int(b) < state->GetCurveCount() && state->GetCurves()[b] != nullptr)
                inside[i] = any = true;
        }
        if (!any)
            continue;
        std::vector<float> w(m_States.size());
        WeightsOverList(m_States.data(), int(m_States.size()), [&inside](int i) { return inside[size_t(i)] != 0; }, w.data());
        contributing.clear();
        contributingWeights.clear();
        for (size_t i = 0; i < m_States.size(); ++i)
            if (w[i] > kActiveWeight)
            {
                contributing.push_back(m_States[i]);
                contributingWeights.push_back(w[i]);
            }
        if (!contributing.empty())
            writer.Write(m_BoundCurves[b], contributing.data(), contributingWeights.data(), int(contributing.size()));
    }
    writer.Flush();
}

// Runs after all curves are written, so each affected transform gets one notice covering
// everything bound, not one per curve.
void Animation::NotifyAnimatedTransforms()
{
    const int mask = int(m_TransformChangeMask) | (m_AnimatePhysics ? 16 : 0);
    for (Transform* transform : m_AffectedTransforms)
        transform->NotifyChanged(mask);
}

// Each callback carries `this`, so it must be removed from the renderer before the pointer to that
// renderer is dropped.
void Animation::ReleaseCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&Animation::RendererEvent, this);
    m_CullingRenderers.clear();
}

// Walks the hierarchy with its own stack and listens to the renderer found on each object. With no
// renderers at all the result is not visible, so a component of culling type 1 is then taken off
// the update lists.
void Animation::RecomputeCullingRenderers()
{
    ReleaseCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponentOfType<Transform>() : nullptr;
    std::vector<Transform*> stack;
    if (root != nullptr)
        stack.push_back(root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (auto* renderer = static_cast<Renderer*>(owner->QueryComponent(Renderer::kClassID)))
            {
                m_CullingRenderers.push_back(renderer);
                renderer->AddEvent(&Animation::RendererEvent, this);
            }
        // Pushed last to first, so children are visited in their own order.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&transform->GetChild(i));
    }
    CheckRendererVisibleState();
}

void Animation::CheckRendererVisibleState()
{
    bool visible = false;
    for (const Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

// The list state is read before AddToManager changes it, as only a move from unlisted to listed
// calls for catching up.
void Animation::SetVisible(bool visible)
{
    const bool wasListed = IsInUpdateList();
    m_Visible = visible;
    AddToManager();
    // Shown again: catch up at once, unless an event or a render is under
    // way (destroying objects is forbidden then); the next update catches up.
    if (!wasListed && IsInUpdateList() && !GetImmediateDestroyForbidden() && !m_InSample)
        UpdateAnimation(CurrentTime());
}

// One visible renderer is enough to show the component, but one becoming hidden is not enough to
// hide it, so event 1 asks all of them again.
void Animation::RendererEvent(void* userData, Object* sender, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    if (eventCode == 0)
        animation.SetVisible(true);
    else if (eventCode == 1)
        animation.CheckRendererVisibleState();
    else if (eventCode == kWillDestroyEvent)
    {
        auto& list = animation.m_CullingRenderers;
        // Forgets the dying renderer, which would otherwise be used later by the visibility check
        // or RemoveEvent. The last entry fills the gap, since the order of the list does not
        // matter.
        auto it = std::find(list.begin(), list.end(), static_cast<Renderer*>(static_cast<Component*>(sender)));
        if (it != list.end())
        {
            *it = list.back();
            list.pop_back();
        }
    }
}
