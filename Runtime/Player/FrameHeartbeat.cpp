/*
 * Logs the first update and then one in every m_Interval updates, naming the game object it
 * belongs to. AddToManager and RemoveFromManager hand the behaviour manager m_UpdateNode, the list
 * node built around this object, and each Update call raises the count whether or not it logs.
 */
#include "Runtime/Player/FrameHeartbeat.h"
#include <cstdio>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

FrameHeartbeat::FrameHeartbeat(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}

FrameHeartbeat::~FrameHeartbeat() = default;

void FrameHeartbeat::Reset()
{
    Behaviour::Reset();
    m_Interval = 1;
}

template<class T>
void FrameHeartbeat::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Interval, "m_Interval");
    // A count read from a file that would never log (or divide by zero).
    if (transfer.IsReading() && m_Interval < 1)
        m_Interval = 1;
}

TEVLO_IMPLEMENT_TRANSFERS(FrameHeartbeat);

void FrameHeartbeat::Update()
{
    // The count is tested before it is raised, so the first update logs: with an interval of 3,
    // updates 1, 4 and 7 do, and the text shows those numbers. An interval of zero would divide by
    // zero here, hence the lower bound of 1 in SetInterval and TransferFields.
    if (m_UpdateCount++ % m_Interval != 0)
        return;
    GameObject* go = GetGameObjectPtr();
    char text[256];
    std::snprintf(text, sizeof(text), "FrameHeartbeat: update %d of '%s'", m_UpdateCount, go != nullptr ? go->GetName() : "");
    LogString(text);
}

void FrameHeartbeat::AddToManager() { GetBehaviourManager().AddBehaviour(m_UpdateNode, 0); }
void FrameHeartbeat::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_UpdateNode); }

void RegisterFrameHeartbeatClass()
{
    ClassID(
        FrameHeartbeat::kClassID,
        [] {
            Object::RegisterClass(FrameHeartbeat::kClassID, Behaviour::kClassID, "FrameHeartbeat", int(sizeof(FrameHeartbeat)),
                &ProduceObjectOfClass<FrameHeartbeat>, false);
        },
        nullptr, nullptr, nullptr);
}
