#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Renderer;
class Transform;

// The legacy animation component: plays its legacy clips by name on its
// game object and the descendants, one state per clip, with cross-fades,
// queues, layers and wrap modes, and writes the blended curves through its
// own bindings once per frame (or per fixed step when it animates physics).
class Animation final : public Behaviour
{
public:
    TEVLO_CLASS(Animation, Behaviour)
    // Play modes: a play affects the played state's layer, or every state;
    // kQueueOnly queues the state behind the others of its layer.
    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kQueueOnly = 1,
        kStopAll = 4,
    };
    static constexpr int kMaxActiveStates = 32;
    enum DirtyFlags : uint32_t
    {
        kRebindDirty = 1,
        kSortDirty = 2,
    };

    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;
    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    static void InitializeClass();
    static void CleanupClass();

    void AddToManager() override;
    void RemoveFromManager() override;
    bool IsInUpdateList() const { return m_ManagerNode.IsInList(); }

    // Script-facing operations; each builds the states first.
    bool PlayDefaultAnimation(int32_t playMode);
    void CrossFade(const char* name, float fadeLength, int32_t playMode);
    AnimationState* GetState(const char* name);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    void BuildAnimationStates();

    // Native play operations.
    void Play(AnimationState& state, int32_t playMode);
    void CrossFadeState(AnimationState& state, float fadeLength, int32_t playMode, bool clearQueued);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int32_t playMode);
    AnimationState* CloneStateForQueue(AnimationState& state);
    void StopAllStates();

    // The frame's work for this component.
    void UpdateAnimation(double now);
    void SampleInternal();

    // Event dispatch of the states (main thread).
    void FireStateEvent(AnimationEvent& event);

    // Culling.
    void RecomputeCullingRenderers();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    void CheckRendererVisibleState();

    AnimationClip* GetClip() const { return m_Animation.Get(); }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    // Replaces the clip list; the states are built again on next use.
    void SetClips(const std::vector<AnimationClip*>& clips);
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    size_t GetQueueLength() const { return m_Queue.size(); }
    const std::vector<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    uint32_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    // Blend weights of the states for a state mask over the active states
    // (for tests and the network provider's readers).
    static void CalculateWeights(AnimationState* const* states, int count, uint32_t mask, float* weights);

private:
    struct QueuedPlay
    {
        int32_t playMode;
        int32_t unused;
        float fadeLength;
        AnimationState* state;
    };
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void ReleaseStates();
    void ReleaseCullingRenderers();
    bool HasState(const AnimationState& state) const;
    bool UpdateQueuedAnimations();
    void ValidateBoundCurves();
    void RebindCurves();
    void SortStates();
    bool BuildActiveStateMasks();
    void BlendActiveStates();
    void BlendAllStates();
    void NotifyAnimatedTransforms();
    void DestroyStateAt(size_t index);
    static void RendererEvent(void* userData, Object* sender, int eventCode);

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = 0;
    std::vector<Transform*> m_AffectedTransforms;
    uint32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_CullingRenderers;
    std::vector<LegacyBoundCurve> m_BoundCurves;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveCount = 0;
    uint32_t m_DirtyFlags = 0;
    ListNode<Animation> m_ManagerNode;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedPlay> m_Queue;
    bool m_InSample = false;
};

// The one manager of legacy components: a list of frame-updated ones and a
// list of those that animate physics.
class AnimationManager
{
public:
    void AddFrame(ListNode<Animation>& node) { m_Frame.push_back(node); }
    void AddPhysics(ListNode<Animation>& node) { m_Physics.push_back(node); }
    // Updates the fixed-step list inside a fixed step, else the frame list.
    void Update();
    void Clear();

private:
    List<ListNode<Animation>> m_Frame;
    List<ListNode<Animation>> m_Physics;
};

AnimationManager* GetAnimationManager();
