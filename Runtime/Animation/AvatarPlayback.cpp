#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Core/LogAssert.h"

void AvatarPlayback::SetFrameLimit(int limit)
{
    Clear();
    m_Frames.clear();
    m_FrameLimit = limit < -1 ? -1 : limit;
    if (m_FrameLimit > 0)
        m_Frames.resize(size_t(m_FrameLimit));
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
    {
        if (frame.snapshot != nullptr)
            m_Allocator.Deallocate(frame.snapshot);
        frame = Frame();
    }
    if (m_FrameLimit <= 0)
        m_Frames.clear();
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::RecordFrame(float deltaTime, const kinetra::ControllerMemory& memory, const kinetra::ControllerConstant& constant)
{
    if (m_FrameLimit == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    const float time = m_StartIndex != -1 && m_CursorIndex != -1 ? m_Frames[size_t(m_CursorIndex)].time + deltaTime : 0.0f;
    Frame frame;
    frame.snapshot = kinetra::CloneControllerMemory(memory, constant, m_Allocator, frame.size);
    frame.time = time;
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
        if (slot.snapshot != nullptr)
            m_Allocator.Deallocate(slot.snapshot);
        slot = frame;
    }
}

const AvatarPlayback::Frame* AvatarPlayback::PlayFrame(float time)
{
    if (m_StartIndex == -1)
        return nullptr;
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
