/*
 * Records copies of an animator's controller memory, with its avatar and blending states, and
 * picks one again by time. RecordFrame clones the memory, lets CopyState add the rest, and stores
 * the result after the cursor; PlayFrame moves the cursor to a stored frame, whose extra state
 * RestoreState can copy back into live layers. Start, stop and cursor indices describe the
 * recorded span, and -1 in them means nothing is recorded. Frames own their allocations through
 * one allocator, and FreeFrame releases them. SetFrameLimit must choose a store before anything
 * can be recorded.
 */
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Core/LogAssert.h"

void AvatarPlayback::SetFrameLimit(int limit)
{
    // Frees the frames while the old limit still applies. With a ring Clear leaves the emptied
    // slots in place, so the vector is cleared separately before it is resized.
    Clear();
    m_Frames.clear();
    m_FrameLimit = limit < -1 ? -1 : limit;
    if (m_FrameLimit > 0)
        m_Frames.resize(size_t(m_FrameLimit));
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    if (frame.snapshot != nullptr)
        m_Allocator.Deallocate(frame.snapshot);
    // The buffers hang off the array's entries, so they go before the array itself.
    for (uint32_t i = 0; i < frame.blendingCount; ++i)
    {
        kinetra::BlendingState& state = frame.blending[i];
        kinetra::DestroyValueArray(state.m_DynamicValuesBlending, m_Allocator);
        kinetra::DestroyValueArrayMask(state.m_DynamicValuesBlendingMask, m_Allocator);
        kinetra::memory::Destroy(m_Allocator, state.m_MotionBlending);
        kinetra::memory::Destroy(m_Allocator, state.m_HumanPoseBlending);
    }
    if (frame.blending != nullptr)
        m_Allocator.Deallocate(frame.blending);
    // Resetting the pointers and the count lets the same slot be freed again or reused without
    // releasing anything twice.
    frame = Frame();
}

void AvatarPlayback::CopyState(const AnimatorFrameState& state, Frame& frame)
{
    frame.hasState = true;
    frame.avatar = state.avatar;
    frame.firstEvaluation = state.firstEvaluation;
    frame.skeletonPoseOutputReady = state.skeletonPoseOutputReady;
    const kinetra::LayerWorkspace* layers = state.layers;
    // The frame still counts as having state here, with a blending count of 0, which RestoreState
    // accepts as nothing more to restore.
    if (layers == nullptr || state.values == nullptr || layers->m_LayerCount == 0 || layers->m_BlendingStates == nullptr)
        return;
    frame.blending = kinetra::memory::AllocateArray<kinetra::BlendingState>(m_Allocator, layers->m_LayerCount);
    if (frame.blending == nullptr)
    {
        frame.hasState = false;
        return;
    }
    // Set only once the array exists, because FreeFrame walks this many entries.
    frame.blendingCount = layers->m_LayerCount;
    bool ok = true;
    for (uint32_t i = 0; i < layers->m_LayerCount; ++i)
    {
        const kinetra::BlendingState& from = layers->m_BlendingStates[i];
        // Each entry is constructed even after an earlier allocation failed, so FreeFrame never
        // reads raw memory when it undoes a partial copy.
        kinetra::BlendingState& to = *new (&frame.blending[i]) kinetra::BlendingState();
        to.m_BlendFactor = from.m_BlendFactor;
        if (from.m_DynamicValuesBlending != nullptr)
        {
            // The layout in the state gives the new array its shape; the values are then copied
            // over from the layer.
            to.m_DynamicValuesBlending = kinetra::CreateValueArray(*state.values, m_Allocator);
            ok = ok && to.m_DynamicValuesBlending != nullptr;
            if (to.m_DynamicValuesBlending != nullptr)
                kinetra::ValueArrayCopy(*from.m_DynamicValuesBlending, *to.m_DynamicValuesBlending);
        }
        if (from.m_DynamicValuesBlendingMask != nullptr)
        {
            to.m_DynamicValuesBlendingMask = kinetra::CreateValueArrayMask(*state.values, m_Allocator);
            ok = ok && to.m_DynamicValuesBlendingMask != nullptr;
            if (to.m_DynamicValuesBlendingMask != nullptr)
                kinetra::CopyValueArrayMask(*to.m_DynamicValuesBlendingMask, *from.m_DynamicValuesBlendingMask);
        }
        if (from.m_MotionBlending != nullptr)
        {
            to.m_MotionBlending = kinetra::memory::Construct<kinetra::MotionOutput>(m_Allocator);
            ok = ok && to.m_MotionBlending != nullptr;
            if (to.m_MotionBlending != nullptr)
                *to.m_MotionBlending = *from.m_MotionBlending;
        }
        if (from.m_HumanPoseBlending != nullptr)
        {
            to.m_HumanPoseBlending = kinetra::memory::Construct<kinetra::HumanPose>(m_Allocator);
            ok = ok && to.m_HumanPoseBlending != nullptr;
            if (to.m_HumanPoseBlending != nullptr)
                *to.m_HumanPoseBlending = *from.m_HumanPoseBlending;
        }
    }
    // A frame whose blending states could not all be copied keeps none: a
    // part of them would restore a pose that never was.
    if (!ok)
    {
        // FreeFrame would release the snapshot too, so it is taken out first and put back with its
        // size and time. The reset also clears hasState, so RestoreState returns false for this
        // frame while its controller memory stays playable.
        kinetra::ControllerMemory* snapshot = frame.snapshot;
        const size_t size = frame.size;
        const float time = frame.time;
        frame.snapshot = nullptr;
        FreeFrame(frame);
        frame.snapshot = snapshot;
        frame.size = size;
        frame.time = time;
    }
}

bool AvatarPlayback::RestoreState(const Frame& frame, AnimatorFrameState& state, kinetra::LayerWorkspace* layers)
{
    if (!frame.hasState)
        return false;
    state.avatar = frame.avatar;
    state.firstEvaluation = frame.firstEvaluation;
    state.skeletonPoseOutputReady = frame.skeletonPoseOutputReady;
    // A frame recorded with 2 layers returns false against 3, yet the avatar fields above are
    // already overwritten by then. A frame without blending states succeeds whatever the layers
    // are.
    if (layers == nullptr || layers->m_BlendingStates == nullptr || layers->m_LayerCount != frame.blendingCount)
        return frame.blendingCount == 0;
    for (uint32_t i = 0; i < frame.blendingCount; ++i)
    {
        const kinetra::BlendingState& from = frame.blending[i];
        kinetra::BlendingState& to = layers->m_BlendingStates[i];
        to.m_BlendFactor = from.m_BlendFactor;
        // Values go into buffers the layer already has; nothing is allocated, and a part missing
        // on either side is left as it is.
        if (from.m_DynamicValuesBlending != nullptr && to.m_DynamicValuesBlending != nullptr)
            kinetra::ValueArrayCopy(*from.m_DynamicValuesBlending, *to.m_DynamicValuesBlending);
        if (from.m_DynamicValuesBlendingMask != nullptr && to.m_DynamicValuesBlendingMask != nullptr)
            kinetra::CopyValueArrayMask(*to.m_DynamicValuesBlendingMask, *from.m_DynamicValuesBlendingMask);
        if (from.m_MotionBlending != nullptr && to.m_MotionBlending != nullptr)
            *to.m_MotionBlending = *from.m_MotionBlending;
        if (from.m_HumanPoseBlending != nullptr && to.m_HumanPoseBlending != nullptr)
            *to.m_HumanPoseBlending = *from.m_HumanPoseBlending;
    }
    return true;
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    if (m_FrameLimit <= 0)
        m_Frames.clear();
    // From -1, Next gives 0, so the next recording starts at the first slot with time 0.
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::RecordFrame(float deltaTime, const kinetra::ControllerMemory& memory, const kinetra::ControllerConstant& constant,
    const AnimatorFrameState* state)
{
    if (m_FrameLimit == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    // Read before any slot is freed, since in a ring of one the cursor frame is the one about to
    // be replaced. A cursor at 1.5 and a delta of 0.25 give 1.75.
    const float time = m_StartIndex != -1 && m_CursorIndex != -1 ? m_Frames[size_t(m_CursorIndex)].time + deltaTime : 0.0f;
    Frame frame;
    frame.snapshot = kinetra::CloneControllerMemory(memory, constant, m_Allocator, frame.size);
    frame.time = time;
    if (frame.snapshot != nullptr && state != nullptr)
        CopyState(*state, frame);
    // In a ring of 3, the fourth frame gets index (2 + 1) % 3 = 0, which is the start, so the
    // start moves to 1 and the stop becomes 0.
    const int index = Next(m_CursorIndex);
    m_CursorIndex = index;
    // The first frame starts the list; a full ring overwrites its oldest.
    if (index == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = index;
    if (m_FrameLimit == 0)
        m_Frames.push_back(frame);
    else
    {
        Frame& slot = m_Frames[size_t(index)];
        // The slot may hold an overwritten frame. After the assignment it owns the new
        // allocations, as the local frame has no destructor to release them.
        FreeFrame(slot);
        slot = frame;
    }
}

const AvatarPlayback::Frame* AvatarPlayback::PlayFrame(float time)
{
    if (m_StartIndex == -1)
        return nullptr;
    // Walks from start to stop, wrapping in a ring, and ends at the first later frame. With times
    // 0, 0.5 and 1.0, asking for 0.7 picks 0.5.
    int picked = m_StartIndex;
    for (int i = m_StartIndex;; i = Next(i))
    {
        if (m_Frames[size_t(i)].time > time)
            break;
        picked = i;
        if (i == m_StopIndex)
            break;
    }
    m_CursorIndex = picked;
    const Frame& frame = m_Frames[size_t(picked)];
    // A snapshot that could not be made counts as no frame.
    return frame.snapshot != nullptr ? &frame : nullptr;
}

float AvatarPlayback::CursorTime() const { return m_CursorIndex != -1 ? m_Frames[size_t(m_CursorIndex)].time : -1.0f; }
