#pragma once
#include <cstdint>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Physics2D/Box2DAdapter.h"

#include "Runtime/Core/Vector3.h"

#include <vector>

class Body2D;
class Collider2D;
using Body2DNode = ListNode<Body2D>;

// One hit of a 2D query; the layout is shared with the scripts' record.
struct RaycastHit2D
{
    b2Vec2 m_Centroid{0.0f, 0.0f};
    b2Vec2 m_Point{0.0f, 0.0f};
    b2Vec2 m_Normal{0.0f, 0.0f};
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Collider2D* m_Collider = nullptr;
};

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

    void UpdateRigidbodyDepth(Body2D& body);
    void RemoveRigidbody(Body2D& body);
    void SetTransformMessageEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    bool IsTransformMessageEnabled() const { return m_TransformMessagesEnabled; }
    // While poses are smoothed no Rigidbody2D follows its transform.
    bool IsInterpolating() const { return m_Interpolating; }

    // Queries (main thread). Hits nearest first, at most one per collider.
    int Raycast(const b2Vec2& origin, const b2Vec2& direction, float distance, int layerMask, float minDepth, float maxDepth,
        RaycastHit2D* results, int size);
    // With `nearest`, only that many nearest hits are wanted: the results
    // still start with exactly those, but the search skips what lies past them.
    int RaycastAll(const b2Vec2& origin, const b2Vec2& direction, float distance, int layerMask, float minDepth, float maxDepth,
        std::vector<RaycastHit2D>& results, size_t nearest = SIZE_MAX);
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, RaycastHit2D* results, int size);
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, std::vector<RaycastHit2D>& results);
    void RaycastSegment(const b2Vec2& start, const b2Vec2& end, int layerMask, float minDepth, float maxDepth, std::vector<RaycastHit2D>& results,
        size_t nearest = SIZE_MAX);
    void OverlapPoint(const b2Vec2& point, int layerMask, float minDepth, float maxDepth, std::vector<Collider2D*>& results);

private:
    List<Body2DNode> m_WriteBack[kDepthLists];
    List<Body2DNode> m_Interpolated;
    bool m_TransformMessagesEnabled = true;
    bool m_InterpolationStale = true;
    // The hits of a query that hands out only the nearest few, kept from one
    // query to the next so that a ray cast allocates nothing once warm.
    std::vector<RaycastHit2D> m_QueryHits;
    // What the library reported to a cast for the nearest hit alone, in the
    // order it reported them (kept warm like the hits).
    struct RayCandidate2D
    {
        b2Fixture* fixture;
        b2Vec2 point;
        b2Vec2 normal;
        float fraction;
    };
    std::vector<RayCandidate2D> m_RayCandidates;
    bool m_Interpolating = false;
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
