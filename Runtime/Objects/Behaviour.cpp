#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ComponentSetSerial.h"
#include "Runtime/Objects/GameObject.h"

// ---------------------------------------------------------------------------
// Behaviour

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Enabled(1)
    , m_IsAdded(0)
{
}

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool value)
{
    if (value == (m_Enabled != 0))
        return;
    m_Enabled = value ? 1 : 0;
    ComponentSetSerial::CountChange();
    GameObject* go = GetGameObjectPtr();
    UpdateEnabledState(go != nullptr && go->IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        if ((m_IsAdded != 0) == (m_Enabled != 0))
            return;
        if (m_Enabled != 0)
        {
            m_IsAdded = 1;
            ComponentSetSerial::CountChange();
            AddToManager();
        }
        else
        {
            m_IsAdded = 0;
            ComponentSetSerial::CountChange();
            RemoveFromManager();
        }
    }
    else if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        ComponentSetSerial::CountChange();
        RemoveFromManager();
    }
}

void Behaviour::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    UpdateEnabledState(go != nullptr && go->IsActive());
}

void Behaviour::Deactivate(int)
{
    if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        ComponentSetSerial::CountChange();
        RemoveFromManager();
    }
}

// ---------------------------------------------------------------------------
// Update managers

namespace
{
BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;


void CallUpdate(Behaviour& b) { b.Update(); }
void CallFixedUpdate(Behaviour& b) { b.FixedUpdate(); }
void CallLateUpdate(Behaviour& b) { b.LateUpdate(); }
}

BaseBehaviourManager::BaseBehaviourManager() = default;

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The behaviours' nodes stay as they are; only the heads go.
    for (auto& entry : m_Queues)
    {
        TEVLO_DELETE(entry.second.active, kMemBaseObject);
        TEVLO_DELETE(entry.second.pending, kMemBaseObject);
    }
}

bool BaseBehaviourManager::IsEmpty() const
{
    for (const auto& entry : m_Queues)
        if (!entry.second.active->empty() || !entry.second.pending->empty())
            return false;
    return true;
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    auto it = m_Queues.find(queueIndex);
    if (it == m_Queues.end())
    {
        Queue queue{TEVLO_NEW(ListBase, kMemBaseObject)(), TEVLO_NEW(ListBase, kMemBaseObject)()};
        it = m_Queues.emplace(queueIndex, queue).first;
    }
    it->second.pending->PushBack(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.RemoveFromList();
}

void BaseBehaviourManager::RunUpdate(Operation operation)
{
    for (auto& entry : m_Queues)
        entry.second.active->SpliceBack(*entry.second.pending);

    // A queue created by a call below is met by this walk when its index is
    // higher; its active list is empty then.
    for (auto it = m_Queues.begin(); it != m_Queues.end(); ++it)
    {
        ListBase& active = *it->second.active;
        // Visited nodes go back to the active list one by one, so a behaviour
        // removed meanwhile is simply no longer in the local list, and one
        // added meanwhile waits in the pending list for the next pass.
        ListBase local;
        local.SpliceBack(active);
        while (!local.empty())
        {
            BehaviourListNode& node = *static_cast<BehaviourListNode*>(local.FirstElement());
            active.PushBack(node);
            operation(*node.GetData());
        }
    }
}

void BehaviourManager::Update() { RunUpdate(&CallUpdate); }
void FixedBehaviourManager::Update() { RunUpdate(&CallFixedUpdate); }
void LateBehaviourManager::Update() { RunUpdate(&CallLateUpdate); }
void UpdateManager::Update() { RunUpdate(&CallUpdate); }

BehaviourManager& GetBehaviourManager() { return *g_BehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *g_FixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *g_LateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *g_UpdateManager; }

void CreateBehaviourManagers()
{
    if (g_BehaviourManager == nullptr)
        g_BehaviourManager = TEVLO_NEW(BehaviourManager, kMemBaseObject)();
    if (g_FixedBehaviourManager == nullptr)
        g_FixedBehaviourManager = TEVLO_NEW(FixedBehaviourManager, kMemBaseObject)();
    if (g_LateBehaviourManager == nullptr)
        g_LateBehaviourManager = TEVLO_NEW(LateBehaviourManager, kMemBaseObject)();
    if (g_UpdateManager == nullptr)
        g_UpdateManager = TEVLO_NEW(UpdateManager, kMemBaseObject)();
}

void DestroyBehaviourManagers()
{
    TEVLO_DELETE(g_BehaviourManager, kMemBaseObject);
    TEVLO_DELETE(g_FixedBehaviourManager, kMemBaseObject);
    TEVLO_DELETE(g_LateBehaviourManager, kMemBaseObject);
    TEVLO_DELETE(g_UpdateManager, kMemBaseObject);
    g_BehaviourManager = nullptr;
    g_FixedBehaviourManager = nullptr;
    g_LateBehaviourManager = nullptr;
    g_UpdateManager = nullptr;
}
