#pragma once
#include <cstdint>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

class Animation;

// Wrap modes of legacy states (the script enumeration WrapMode).
enum LegacyWrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The playback record of one clip inside one legacy Animation component:
// play position and its wrapping, speed, blend weight and its fade, layer,
// and the cursor over the clip's events. Owned by its component; the clip
// lists it but never owns it. Scripts hold it as a tracked reference: one
// managed object per state while both live, cut loose when the state goes.
class AnimationState : public TrackedReferenceBase
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x0001,
        kEnabled = 0x0002,
        kStopWhenFaded = 0x0004,
        kQueuedClone = 0x0008,
        kOwnsCurves = 0x0010,
        kAutoFadeOutStarted = 0x0020,
        kPendingDestruction = 0x0040,
        kHasEvents = 0x0080,
        kIsClone = 0x0100,
        kCursorMask = 0x0600,
    };
    // Event cursor states (inside kCursorMask).
    static constexpr uint16_t kCursorValid = 0;
    static constexpr uint16_t kCursorSearch = 0x200;
    static constexpr uint16_t kCursorNone = 0x400;
    static constexpr uint16_t kCursorParked = 0x600;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const AnimationString& name, AnimationClip* clip, double now, int32_t wrapMode, bool isClone);

    void SetTime(float time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void SetWrapMode(int32_t mode);
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    void Stop();
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    float GetLength() const { return m_ClipStop - m_ClipStart; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }

    // Advances to the global time `now`, fires the events passed, then
    // fades; true when the state stopped because a fade that ends in a
    // stop completed.
    bool UpdateAnimationTime(double now, Animation& owner);
    bool UpdateFading(float elapsed);
    bool UpdateBlendingWeight(float elapsed, bool immediate);
    // False when an event handler moved the time or turned the direction.
    bool FireEvents(float target, bool forward, Animation& owner, float segmentBase, double segmentTime, bool reversed);
    static float WrapTime(float time, float start, float stop, int32_t mode);

    void AllocateCurves(int count);
    void ShareCurvesFrom(AnimationState& other);
    void CleanupCurves();
    const void** GetCurves() const { return m_Curves; }
    void SetCurve(int index, const void* curve)
    {
        if (m_Curves != nullptr && index >= 0 && index < m_CurveCount)
            m_Curves[index] = curve;
    }
    int GetCurveCount() const { return m_CurveCount; }

    void BeginFinalSample();
    void EndFinalSample();

    // The clip-changed callback of legacy playback.
    static void OnClipChanged(AnimationClip* clip, AnimationStateList& states);

    AnimationClip* GetClip() const { return m_Clip; }
    const AnimationString& GetName() const { return m_Name; }
    const AnimationString& GetParentName() const { return m_ParentName; }
    void SetParentName(const AnimationString& name) { m_ParentName = name; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) == flag; }
    int32_t TakeChangeMask()
    {
        const int32_t mask = m_ChangeMask;
        m_ChangeMask = 0;
        return mask;
    }
    int32_t GetChangeMask() const { return m_ChangeMask; }
    void SetChangeMask(int32_t mask) { m_ChangeMask = mask; }
    int32_t GetEventCursor() const { return m_EventCursor; }
    uint16_t GetCursorState() const { return uint16_t(m_Flags & kCursorMask); }
    float GetWrapEnd() const { return m_WrapEnd; }
    float GetFadeSpeed() const { return m_FadeSpeed; }

private:
    void SetCursorState(uint16_t state) { m_Flags = uint16_t((m_Flags & ~kCursorMask) | state); }
    void RecomputeWrapEnd();
    void ReadClipRange();
    void DispatchEvent(AnimationEvent& event, Animation& owner);

    const void** m_Curves = nullptr;
    int m_CurveCount = 0;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastUpdateTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_WrapEnd = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_EventCursor = -1;
    int32_t m_ChangeMask = 0;
    int32_t m_WrapMode = kWrapDefault;
    float m_FadeSpeed = 0.0f;
    float m_StopWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipNode;
    AnimationString m_Name;
    AnimationString m_ParentName;
};
