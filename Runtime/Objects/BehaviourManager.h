#pragma once
#include <map>
#include "Runtime/Objects/Behaviour.h"

// The queue of the engine's own behaviours that scripts build on (the
// constant force and the cloth components): ahead of every script of
// execution order 0 and above.
constexpr int kEngineBehaviourQueueIndex = -1;

// Behaviours registered for one kind of per-frame call, in queues ordered by
// queue index (the script execution order for script components). Each queue
// has an active list and a list of behaviours added since the last pass.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    static void RemoveBehaviour(BehaviourListNode& node);
    // One pass: the behaviours added since the last pass join their queues,
    // then every queue runs in ascending index order.
    virtual void Update() = 0;

    bool IsEmpty() const;

protected:
    using Operation = void (*)(Behaviour& behaviour);
    void RunUpdate(Operation operation);

private:
    struct Queue
    {
        ListBase* active;
        ListBase* pending;
    };
    using QueueMap = std::map<int, Queue, std::less<int>, StlAllocatorWithLabel<std::pair<const int, Queue>, kMemBaseObject>>;
    QueueMap m_Queues;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Run by the player loop after the queued plugin messages.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// The class initialise and clean-up callbacks of Behaviour.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
