#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include "Runtime/Animation/AnimationClipRecords.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LinkedList.h"

class AnimationState;
class Component;
struct CompressedAnimationCurve;

using AnimationStateList = List<ListNode<AnimationState>>;

// Keyframed curves, events and bounds; for clips the Animator plays, also
// the compiled clip constant and the bindings of its curves.
class AnimationClip final : public Motion
{
public:
    TEVLO_CLASS(AnimationClip, Motion)
    // m_AnimationType: 1 plays on the legacy Animation component; 2 and 3
    // on the Animator.
    static constexpr int32_t kLegacyClip = 1;
    static constexpr int32_t kGenericClip = 2;
    static constexpr int32_t kHumanoidClip = 3;

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    virtual bool IsAnimatorMotion() const { return m_AnimationType == kGenericClip || m_AnimationType == kHumanoidClip; }

    static void InitializeClass();

    // (start, stop) in seconds over curves, object-reference curves and
    // events; (0, 1) for a clip with none.
    std::pair<float, float> GetRange();
    bool HasEvents() const { return !m_Events.empty(); }
    // Fires the events of the interval through the event function; returns
    // how many fired. Forward (from < to): an event at 0 when from is 0,
    // then every event in (from, to]. Wrapped (from > to): every event after
    // from, then every event up to and including to.
    int FireAnimationEvents(float from, float to, Component& target);

    // The clip constant once it is validated, else null.
    const kinetra::ClipMuscleConstant* GetMuscleClip() const;
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // A constant built by code: Begin drops the current one and returns a
    // default constant placed in the clip's allocator, to be filled there;
    // End validates it and makes it the clip's (false, with an error, when
    // it does not pass: the clip then has none).
    kinetra::ClipMuscleConstant* BeginMuscleClip();
    bool EndMuscleClip();
    kinetra::memory::ChainedAllocator& GetMuscleClipAllocator() { return m_Allocator; }

    int32_t GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int32_t type) { m_AnimationType = type; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    AnimationVector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    AnimationVector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    AnimationVector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    AnimationVector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    AnimationVector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    AnimationVector<AnimationEvent>& GetEvents() { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationStateList& GetLegacyStates() { return m_LegacyStates; }

    // Fills `output` from the rotation curves; warns once per call when a
    // curve starts before time 0, which compressed times cannot hold.
    void CompressRotationCurves(AnimationVector<CompressedAnimationCurve>& output) const;
    // Rebuilds the rotation curves; false when any compressed curve was
    // malformed (that curve is left without keys).
    bool DecompressRotationCurves(const AnimationVector<CompressedAnimationCurve>& input);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // After a read: refuses what the stream broke, validates the constant,
    // puts the events in time order.
    void FinishRead(bool streamIntact);
    void ReleaseMuscleClip();
    void ClearBindings();

    int32_t m_AnimationType = kLegacyClip;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    AnimationVector<QuaternionCurve> m_RotationCurves;
    AnimationVector<Vector3Curve> m_PositionCurves;
    AnimationVector<Vector3Curve> m_ScaleCurves;
    AnimationVector<FloatCurve> m_FloatCurves;
    AnimationVector<PPtrCurve> m_PPtrCurves;
    AnimationVector<AnimationEvent> m_Events;
    float m_SampleRate = 60.0f;
    int32_t m_WrapMode = 0;
    AABB m_Bounds;
    uint32_t m_MuscleClipSize = 0;
    kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;
    AnimationClipBindingConstant m_ClipBindingConstant;
    kinetra::memory::ChainedAllocator m_Allocator;
    AnimationStateList m_LegacyStates;
    std::pair<float, float> m_CachedRange = {0.0f, 0.0f};
};

// Legacy playback keeps its states in sync with their clips through this
// one slot: called with the clip when it loads, with null when it goes.
// Setting it returns the callback it replaces, so a temporary one can be
// put back.
using AnimationClipChangedCallback = void (*)(AnimationClip* clip, AnimationStateList& states);
AnimationClipChangedCallback SetAnimationClipChangedCallback(AnimationClipChangedCallback callback);

// Dispatches one event to the scripts of the target's game object; false
// when that game object is inactive. Installed by the scripting side; until
// then events fire nothing and report false.
using AnimationEventFunction = bool (*)(AnimationEvent& event, Component& target);
void SetAnimationEventFunction(AnimationEventFunction function);
// Calls the installed event function; false when none is installed.
bool DispatchAnimationEvent(AnimationEvent& event, Component& target);
