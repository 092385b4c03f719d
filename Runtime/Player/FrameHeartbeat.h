#pragma once
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Objects/Behaviour.h"

// A native behaviour that writes a log line from its Update every
// `m_Interval` frames, so that a headless run shows its frames ticking.
class FrameHeartbeat : public Behaviour
{
public:
    static constexpr int kClassID = 22;
    FrameHeartbeat(MemoryLabel label, ObjectCreationMode mode);
    ~FrameHeartbeat() override;
    int GetClassID() const override { return kClassID; }

    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    int GetInterval() const { return m_Interval; }
    void SetInterval(int interval) { m_Interval = interval < 1 ? 1 : interval; }
    int GetUpdateCount() const { return m_UpdateCount; }

private:
    BehaviourListNode m_UpdateNode;
    int m_Interval = 1;
    int m_UpdateCount = 0;
};

void RegisterFrameHeartbeatClass();
