#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/LayerEvaluation.h"
#include "Runtime/Animation/Kinetra/MemorySnapshot.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"

// What an animator keeps from frame to frame besides its controller memory:
// where its avatar stands and, per layer, the pose a transition that is
// interrupted blends from. A frame restored without them would stand the
// avatar elsewhere and blend an interrupted transition from another pose.
struct AnimatorFrameState
{
    kinetra::AvatarMemory avatar;
    bool firstEvaluation = false;
    bool skeletonPoseOutputReady = false;
    // The layers' blending states and the value layout they were made for;
    // either null when the animator has none.
    const kinetra::LayerWorkspace* layers = nullptr;
    const kinetra::ValueArrayConstant* values = nullptr;
};

// An animator's recorder: snapshots of its memory, each stamped with an
// accumulated time, in a list or a ring, and the one that a time selects.
// It is made and destroyed with the animator; nothing in the engine sizes
// its frame store yet, so until something does it records nothing.
class AvatarPlayback
{
public:
    struct Frame
    {
        kinetra::ControllerMemory* snapshot = nullptr;
        size_t size = 0;
        float time = 0.0f;
        // The rest of the animator's state when it was recorded with it.
        bool hasState = false;
        kinetra::AvatarMemory avatar;
        bool firstEvaluation = false;
        bool skeletonPoseOutputReady = false;
        uint32_t blendingCount = 0;
        kinetra::BlendingState* blending = nullptr;
    };

    explicit AvatarPlayback(MemoryLabel label) : m_Allocator(label) {}
    ~AvatarPlayback() { Clear(); }
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Sizes the frame store: 0 keeps every frame, n > 0 a ring of n; -1
    // (the state at creation) none. Whatever was recorded goes.
    void SetFrameLimit(int limit);
    int GetFrameLimit() const { return m_FrameLimit; }

    // Stores a snapshot of the memory at the cursor frame's time plus the
    // delta (0 for the first frame); warns and stores nothing without a
    // frame store.
    void RecordFrame(float deltaTime, const kinetra::ControllerMemory& memory, const kinetra::ControllerConstant& constant,
        const AnimatorFrameState* state = nullptr);
    // Puts a frame's avatar and blending states back; false when the frame
    // has none or the layers do not match the ones it was recorded from.
    static bool RestoreState(const Frame& frame, AnimatorFrameState& avatar, kinetra::LayerWorkspace* layers);
    // The last frame not later than the time (the first when all are
    // later); moves the cursor there. Null when nothing is recorded.
    const Frame* PlayFrame(float time);
    // The cursor frame's time, -1 when there is none.
    float CursorTime() const;
    // Frees every snapshot; the store keeps its size.
    void Clear();

    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const Frame& GetFrame(int index) const { return m_Frames[size_t(index)]; }
    size_t GetFrameCount() const { return m_Frames.size(); }

private:
    void FreeFrame(Frame& frame);
    void CopyState(const AnimatorFrameState& state, Frame& frame);
    int Next(int index) const { return m_FrameLimit > 0 ? (index + 1) % m_FrameLimit : index + 1; }

    std::vector<Frame, StlAllocatorWithLabel<Frame, kMemAnimation>> m_Frames;
    int m_FrameLimit = -1;
    int m_StartIndex = -1;
    int m_StopIndex = -1;
    int m_CursorIndex = -1;
    kinetra::memory::KinetraAllocator m_Allocator;
};
