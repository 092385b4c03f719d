#pragma once
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Physics2D/Box2DAdapter.h"

class Rigidbody2D;
using Rigidbody2DNode = ListNode<Rigidbody2D>;

// The engine's view of the 2D module; null in the module slot when the module
// is not linked.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() = 0;
    virtual void Interpolate() = 0;
};

// Steps the one 2D world and keeps body poses in step with their owners.
class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int kDepthLists = 64;

    Physics2DManager() = default;
    ~Physics2DManager() override;

    // One fixed step with the loop's fixed delta time.
    void FixedUpdate() override;
    // One frame's pose smoothing, from the loop's clocks.
    void Interpolate() override;

    // The same with the times given (the hooks pass the loop's clocks).
    void FixedUpdateWith(float fixedDeltaTime);
    // `elapsed`: frame time minus last fixed step time, already subtracted
    // in double precision by the caller.
    void InterpolateWith(float elapsed, float fixedDeltaTime);

    void UpdateRigidbodyDepth(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);
    void SetTransformMessageEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    bool IsTransformMessageEnabled() const { return m_TransformMessagesEnabled; }

private:
    List<Rigidbody2DNode> m_WriteBack[kDepthLists];
    List<Rigidbody2DNode> m_Interpolated;
    bool m_TransformMessagesEnabled = true;
    bool m_InterpolationStale = true;
};

void InitializePhysics2D();
void CleanupPhysics2D();
void CreatePhysics2DWorld(const b2Vec2& gravity);
void DestroyPhysics2DWorld();
// After a level unload: rebuilds the world (returning its memory) only when it
// holds nothing but the bare ground body, or at most one body and no joint.
void RecreatePhysics2DWorldIfEmpty();

Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
