#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimatorTargets.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorParameters.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Kinetra/ControllerEvaluation.h"
#include "Runtime/Animation/UserList.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/PPtr.h"

// Plays a runtime animator controller on the hierarchy of its game object:
// owns the per-instance memories, workspaces and bindings, keeps them in
// step with the controller, and runs its share of the frame when the
// animator manager drives it.
class Animator final : public Behaviour
{
public:
    TEVLO_CLASS(Animator, Behaviour)
    Animator(MemoryLabel label, ObjectCreationMode mode);
    ~Animator() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    static void InitializeClass();

    void AddToManager() override;
    void RemoveFromManager() override;
    void UpdateManagerRegistration();

    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    Avatar* GetAvatar() const { return m_Avatar.Get(); }
    void SetAvatar(Avatar* avatar) { m_Avatar = avatar; }
    bool HasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool value) { m_HasTransformHierarchy = value; }
    // The transform the bindings hang from: the one under which the
    // avatar's skeleton matches best, else the animator's own.
    Transform* GetBindingRoot() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode) { m_CullingMode = mode; }

    // Builds the bindings when the animator is active and has none.
    bool IsBound();
    void CreateBindings();
    // The avatar follows its game object's transform: flag 1 the position,
    // 2 the rotation, 8 the lossy scale.
    virtual void TransformChanged(int flags);
    void ClearBindings();
    bool IsVisible() const { return m_Visible; }

    // Culling: in culling mode 1 the animator is visible while one of the
    // renderers of its hierarchy is; the renderers' events drive the flag.
    void InitializeCulling();
    void SetVisible(bool visible);
    size_t GetCullingRendererCount() const { return m_CullingRenderers.size(); }

    // Script control. These bind an active animator first, so a request
    // made in the frame the animator was created or activated is kept.
    ParameterResult SetBool(uint32_t id, bool value);
    ParameterResult SetTrigger(uint32_t id) { return SetBool(id, true); }
    ParameterResult ResetTrigger(uint32_t id) { return SetBool(id, false); }
    ParameterResult SetFloat(uint32_t id, float value);
    ParameterResult SetInteger(uint32_t id, int32_t value);
    ParameterResult GetBool(uint32_t id, bool& value);
    ParameterResult GetFloat(uint32_t id, float& value);
    void GotoState(int layer, uint32_t stateID, float normalizedTime, float transitionDuration = 0.0f, float transitionTime = 0.0f);
    bool GetAnimatorStateInfo(int layer, bool next, AnimatorStateInfo& info);
    bool IsInTransition(int layer);

    // The frame steps the manager calls, in this order.
    void PrepareStep(float deltaTime);
    // Job-safe: touches only this animator's records and shared constants.
    void UpdateStateMachines();
    // The same for each animator of a run in turn, with the records of the
    // animators next in the run fetched ahead while one is evaluated. Job-
    // safe for a run of distinct animators.
    static void UpdateStateMachines(Animator* const* animators, size_t count);
    void FireAnimationEvents();
    void ApplyRootMotion();
    // The frame's root motion for the game object's bodies: "OnAnimatorMoveBuiltin"
    // goes to its components with the target rotation (the object's rotation
    // turned by the delta); when none of them handled it, the transform takes
    // the delta position and that rotation itself.
    void ApplyBuiltinRootMotion(const Vector3f& deltaPosition, const Quaternionf& deltaRotation, float gravityWeight);
    // A root-motion node or a human body of the bound avatar to take the
    // motion from; without one the root's own channels are written through
    // the bindings.
    bool HasRootSource() const;
    // Bound to a humanoid avatar: retargets and solves IK in pass B.
    bool IsHuman() const;
    // Pass B jobs of a human animator: the layers' pose onto the skeleton,
    // then IK and the skeleton pose the bones take.
    void RetargetHumanPose();
    void UpdateIK();
    // The next IK job solves this animator's goals.
    void SetIKPending(bool pending);
    // The evaluated global pose of an animator without transform
    // hierarchy, null until one was made.
    const kinetra::SkeletonPose* GetEvaluatedSkeletonPose() const;
    const kinetra::AvatarConstant* GetBoundAvatarConstant() const { return m_Memory != nullptr ? m_AvatarConstant : nullptr; }
    const kinetra::AvatarMemory& GetAvatarMemory() const { return m_AvatarMemory; }
    const kinetra::AvatarOutput& GetAvatarOutput() const { return m_AvatarOutput; }
    // The layers' clip memories and sampled curves; null unbound.
    const kinetra::LayerWorkspace* GetLayerWorkspace() const { return m_Memory != nullptr ? m_Layers : nullptr; }
    // The bound controller's layer count, 0 unbound.
    uint32_t GetLayerCount() const;
    // The layer is below the layer count and its IK pass is on.
    bool HasIKPass(uint32_t layer) const;
    // "OnAnimatorIK" with the layer to the game object when one of its
    // components handles it.
    void SendOnAnimatorIK(int layer);
    // Job-safe unless another animator writes the same transforms.
    void WriteTransforms();
    void WriteBack(float deltaTime);
    // Another bound animator of the pass writes one of this animator's
    // transforms: its transform writes must stay on the main thread.
    bool SharesTransformsWith(const Animator& other) const;
    // The transforms this animator's write jobs touch, null entries
    // included: the curve channels' and the bones a humanoid pose writes.
    uint32_t GetWrittenTransformCount() const;
    const Transform* GetWrittenTransform(uint32_t index) const;
    // Set from binding until the first pass B that advanced time.
    bool IsFirstEvaluation() const { return m_FirstEval; }
    void EndFirstEvaluation() { m_FirstEval = false; }

    // Recording and playback. Mode 0 none, 1 playback, 2 recording (with a
    // negative speed: rewinding through the recording). Nothing in the
    // engine changes the mode, the speed or the recorder's store yet; they
    // are here for whatever drives them.
    AvatarPlayback& GetRecorder() { return m_Recorder; }
    int GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int mode) { m_RecorderMode = mode; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool IsPlayingBack() const { return m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f); }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    float GetPendingPlaybackDelta() const { return m_PendingPlaybackDelta; }
    // Stores the evaluated memory as a frame while recording forwards.
    void RecordFrame(float deltaTime);
    // Makes the recorded state at the time the animator's memory; the rest
    // of the way to the time is left for the next evaluation.
    void SeekPlayback(float time);
    // The memory as one block (a snapshot of it), as the recorder restores it.
    void CompactMemory();
    size_t GetMemoryBlockSize() const { return m_MemoryBlockSize; }
    const kinetra::ControllerMemory* GetControllerMemory() const { return m_Memory; }

    // Positions in the manager's normal and physics lists, -1 outside them.
    int& ListIndex() { return m_ListIndex; }
    int& PhysicsListIndex() { return m_PhysicsListIndex; }
    bool IsInManagerList() const { return m_ListIndex != -1 || m_PhysicsListIndex != -1; }
    const kinetra::ValueArray* GetOutputValues() const { return m_Targets != nullptr ? m_Targets->valueBinding.values : nullptr; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    AnimatorControlView View();
    // The halves of UpdateStateMachines around the evaluation of the
    // controller: what it evaluates (false when unbound), then the avatar's
    // root motion from its output.
    bool BeginStateMachines(kinetra::ControllerEvaluation& evaluation, kinetra::LayerAvatarContext& avatar);
    void EndStateMachines();
    void ReleaseCullingRenderers();
    void MoveRoot(class GameObject& gameObject);
    bool AnyCullingRendererVisible() const;
    static void RendererEvent(void* userData, Object* sender, int eventCode);

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    bool m_ApplyRootMotion = true;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    int m_ListIndex = -1;
    int m_PhysicsListIndex = -1;
    bool m_Visible = false;
    bool m_FirstEval = true;
    std::vector<class Renderer*, StlAllocatorWithLabel<class Renderer*, kMemAnimation>> m_CullingRenderers;
    float m_Speed = 1.0f;
    float m_DeltaTime = 0.0f;
    // What the last state-machine step moved the root by.
    Vector3f m_RootDeltaPosition;
    Quaternionf m_RootDeltaRotation;
    float m_GravityWeight = 0.0f;
    kinetra::memory::KinetraAllocator m_Allocator;
    // The records every update reads and writes, in one block of their own
    // while bound: the defaults, the workspaces, the goto requests and the
    // controller memory as separate records.
    kinetra::memory::ChainedAllocator m_Records;
    UserListNode m_ControllerNode;
    RuntimeAnimatorController* m_BoundController = nullptr;
    const kinetra::ControllerConstant* m_Constant = nullptr;
    const ControllerBindingSet* m_BindingSet = nullptr;
    AnimatorCurveTargets* m_Targets = nullptr;
    kinetra::ValueArray* m_Defaults = nullptr;
    kinetra::ControllerMemory* m_Memory = nullptr;
    kinetra::ControllerWorkspace* m_Workspace = nullptr;
    kinetra::LayerWorkspace* m_Layers = nullptr;
    kinetra::GotoStateRequest* m_Requests = nullptr;
    // The avatar side, while bound to an avatar with a constant.
    const kinetra::AvatarConstant* m_AvatarConstant = nullptr;
    kinetra::AvatarMemory m_AvatarMemory;
    kinetra::AvatarOutput m_AvatarOutput;
    kinetra::AvatarWorkspace m_AvatarWorkspace;
    kinetra::SkeletonNodeBinding* m_NodeBindings = nullptr;
    SkeletonTransformBinding* m_SkeletonBinding = nullptr;
    UserListNode m_AvatarNode;
    bool m_SkeletonPoseOutputReady = false;
    // Set by the write job, read after it joined: the exposed transforms
    // wait for the main thread.
    bool m_ExposedTransformsPending = false;
    bool m_IKPending = false;
    // 0 while the memory is separate records (in the records block), else
    // the size of its own block.
    size_t m_MemoryBlockSize = 0;
    AvatarPlayback m_Recorder{kMemAnimation};
    int m_RecorderMode = 0;
    float m_PendingPlaybackDelta = 0.0f;
    float m_PlaybackTime = 0.0f;
};

// Owns the animators that take part in the frame and runs their passes.
class AnimatorManager
{
public:
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);
    // Pass A (state machines on the job scheduler, then events and root
    // motion on the main thread) and pass B (the write-back). Animators in
    // update mode 2 step by the unscaled delta, the others by the delta.
    void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool passA, bool passB, float unscaledDeltaTime);
    // The IK layers of pass B: layer by layer up to the bound, each animator
    // that is still bound hears "OnAnimatorIK" for its layers whose IK pass
    // is on; after each layer `afterLayer` gets the animators that heard it.
    // Pass B runs it over its human animators and solves and writes each
    // layer's goals there.
    using IKLayerStep = void (*)(void* context, Animator* const* flagged, size_t count);
    void SendIKLayers(Animator* const* animators, size_t count, uint32_t layerBound, IKLayerStep afterLayer = nullptr, void* context = nullptr);
    // Both passes over the normal list with one delta for every mode.
    void Update(float deltaTime);
    // The player loop's four entries: the physics list in each fixed step,
    // the normal list once per frame while time advances.
    void FixedUpdateFirstPass();
    void FixedUpdateSecondPass();
    void UpdateFirstPass();
    void UpdateSecondPass();
    // The frame's delta is positive, or the game is paused (time scale 0)
    // while real time goes on.
    static bool IsTimeAdvancing(float deltaTime, float timeScale, double unscaledDeltaTime);
    size_t GetPhysicsAnimatorCount() const { return m_PhysicsAnimators.size(); }
    Animator* GetPhysicsAnimator(size_t index) const { return m_PhysicsAnimators[index]; }
    // True while a pass runs: scripts and renderer events inside it must
    // not start another one.
    bool IsInPass() const { return m_PassDepth > 0; }
    size_t GetAnimatorCount() const { return m_Animators.size(); }
    Animator* GetAnimator(size_t index) const { return m_Animators[index]; }

    // The scheduler the passes use; null uses the engine's.
    void SetJobScheduler(class JobScheduler* scheduler) { m_Scheduler = scheduler; }

private:
    using List = std::vector<Animator*, StlAllocatorWithLabel<Animator*, kMemAnimation>>;
    void RunPass(const List& list, float deltaTime, bool passA, bool passB, float unscaledDeltaTime);
    List m_Animators;
    List m_PhysicsAnimators;
    class JobScheduler* m_Scheduler = nullptr;
    int m_PassDepth = 0;
};

AnimatorManager* GetAnimatorManager();
void CreateAnimatorManager();
void DestroyAnimatorManager();
