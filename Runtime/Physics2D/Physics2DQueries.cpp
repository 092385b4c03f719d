// Ray casts and point queries of the 2D world.
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Length of a ray of infinite distance, and the factor its fractions get.
constexpr float kInfiniteRayLength = 100000.0f;
constexpr float kMinSegmentLengthSquared = 1.4210855e-14f;

// The depth of a collider on `go`, its game object.
float DepthOn(const GameObject* go)
{
    Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    return t != nullptr ? t->GetPosition().z : 0.0f;
}

float DepthOf(const Collider2D& collider) { return DepthOn(collider.GetGameObjectPtr()); }

void NormalizeDepthRange(float& minDepth, float& maxDepth)
{
    // A NaN bound means no bound.
    if (std::isnan(minDepth) || minDepth < -FLT_MAX)
        minDepth = -FLT_MAX;
    if (std::isnan(maxDepth) || maxDepth > FLT_MAX)
        maxDepth = FLT_MAX;
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

// The collider of a fixture when the query may report it.
Collider2D* Accept(const b2Fixture& fixture, int layerMask, float minDepth, float maxDepth)
{
    if (fixture.IsSensor() && !GetPhysics2DSettings().m_RaycastsHitTriggers)
        return nullptr;
    Collider2D* collider = reinterpret_cast<Collider2D*>(GetFixtureUserData(fixture));
    GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    if (go == nullptr || go->GetLayer() >= 32 || (static_cast<uint32_t>(layerMask) & (1u << go->GetLayer())) == 0)
        return nullptr;
    // The game object found above: each look-up of it goes through the
    // object table.
    const float depth = DepthOn(go);
    if (depth < minDepth || depth > maxDepth)
        return nullptr;
    return collider;
}

struct OverlapPointQuery2D : b2QueryCallback
{
    b2Vec2 point;
    int layerMask;
    float minDepth, maxDepth;
    std::vector<Collider2D*>* results;

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = Accept(*fixture, layerMask, minDepth, maxDepth);
        if (collider == nullptr || std::find(results->begin(), results->end(), collider) != results->end())
            return true;
        if (fixture->TestPoint(point))
            results->push_back(collider);
        return true;
    }
};

// Sorts hits on their fractions, equal ones in the order they were found:
// the result of std::stable_sort, without its buffer for the few hits a ray
// usually has.
void SortByFraction(std::vector<RaycastHit2D>& hits)
{
    auto less = [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.m_Fraction < b.m_Fraction; };
    if (hits.size() > 16)
    {
        std::stable_sort(hits.begin(), hits.end(), less);
        return;
    }
    for (size_t i = 1; i < hits.size(); ++i)
    {
        RaycastHit2D hit = hits[i];
        size_t j = i;
        for (; j > 0 && less(hit, hits[j - 1]); --j)
            hits[j] = hits[j - 1];
        hits[j] = hit;
    }
}

// The most hits for which the ray is clipped to the farthest one kept.
constexpr size_t kMaxClippedHits = 8;

struct Raycast2DQuery : b2RayCastCallback
{
    int layerMask;
    float minDepth, maxDepth;
    b2Vec2 start, end;
    std::vector<RaycastHit2D>* results;
    size_t nearest = SIZE_MAX;

    // Once `nearest` colliders are hit, a hit past the farthest of the
    // nearest ones can never be among them (at an equal fraction it was
    // found later and sorts after), so the library may stop looking beyond it.
    float Clip() const
    {
        if (nearest > kMaxClippedHits || results->size() < nearest)
            return 1.0f;
        float kept[kMaxClippedHits];
        size_t count = 0;
        for (const RaycastHit2D& hit : *results)
        {
            // The `nearest` smallest fractions so far, in order.
            size_t j = count < nearest ? count++ : nearest;
            if (j == nearest && !(hit.m_Fraction < kept[nearest - 1]))
                continue;
            if (j == nearest)
                --j;
            for (; j > 0 && hit.m_Fraction < kept[j - 1]; --j)
                kept[j] = kept[j - 1];
            kept[j] = hit.m_Fraction;
        }
        return kept[nearest - 1];
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = Accept(*fixture, layerMask, minDepth, maxDepth);
        if (collider == nullptr)
            return -1.0f;
        RaycastHit2D hit;
        hit.m_Centroid = point;
        hit.m_Point = point;
        hit.m_Normal = normal;
        hit.m_Distance = fraction > 0.0f ? (point - start).Length() : 0.0f;
        hit.m_Fraction = fraction;
        hit.m_Collider = collider;
        for (RaycastHit2D& existing : *results)
        {
            if (existing.m_Collider == collider)
            {
                if (fraction < existing.m_Fraction)
                    existing = hit;
                return Clip();
            }
        }
        results->push_back(hit);
        return Clip();
    }
};

// A cast for the nearest hit alone: every fixture the library reports clips
// the ray as though it were accepted, and the filter runs afterwards on the
// nearest of them only. The library reports a fixture only at or before the
// current clip, so the reports come nearest last, and any hit the eager cast
// (Raycast2DQuery) would accept either is among them or lies strictly past
// the nearest report.
template<class Candidate>
struct NearestCandidates2DQuery : b2RayCastCallback
{
    std::vector<Candidate>* candidates;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        candidates->push_back(Candidate{fixture, point, normal, fraction});
        return fraction;
    }
};

bool IsFiniteVector(const Vector3f& v)
{
    return IsFinite2D(v.x) && IsFinite2D(v.y) && IsFinite2D(v.z);
}

// Not NaN and above 0 (+infinity allowed).
bool IsUsableDistance(float distance)
{
    return distance > 0.0f;
}
}

void Physics2DManager::OverlapPoint(const b2Vec2& point, int layerMask, float minDepth, float maxDepth, std::vector<Collider2D*>& results)
{
    results.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !IsFinite2D(point))
        return;
    NormalizeDepthRange(minDepth, maxDepth);
    OverlapPointQuery2D query;
    query.point = point;
    query.layerMask = layerMask;
    query.minDepth = minDepth;
    query.maxDepth = maxDepth;
    query.results = &results;
    b2AABB box;
    box.lowerBound = point;
    box.upperBound = point;
    world->QueryAABB(&query, box);
    std::stable_sort(results.begin(), results.end(), [](const Collider2D* a, const Collider2D* b) { return DepthOf(*a) < DepthOf(*b); });
}

void Physics2DManager::RaycastSegment(const b2Vec2& start, const b2Vec2& end, int layerMask, float minDepth, float maxDepth,
    std::vector<RaycastHit2D>& results, size_t nearest)
{
    results.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !IsFinite2D(start) || !IsFinite2D(end))
        return;
    NormalizeDepthRange(minDepth, maxDepth);
    const b2Vec2 segment = end - start;
    const float lengthSquared = segment.LengthSquared();
    if (GetPhysics2DSettings().m_RaycastsStartInColliders)
    {
        std::vector<Collider2D*> inside;
        OverlapPoint(start, layerMask, minDepth, maxDepth, inside);
        b2Vec2 normal(0.0f, 0.0f);
        if (lengthSquared > kMinSegmentLengthSquared)
        {
            normal = -segment;
            normal.Normalize();
        }
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.m_Centroid = start;
            hit.m_Point = start;
            hit.m_Normal = normal;
            hit.m_Collider = collider;
            results.push_back(hit);
        }
    }
    if (lengthSquared > kMinSegmentLengthSquared && IsFinite2D(lengthSquared))
    {
        Raycast2DQuery query;
        query.layerMask = layerMask;
        query.minDepth = minDepth;
        query.maxDepth = maxDepth;
        query.start = start;
        query.end = end;
        query.results = &results;
        query.nearest = nearest;
        // The nearest hit alone, with none from inside: the reports at the
        // nearest fraction decide it, in the order they came (equal
        // fractions keep it), when one of them passes the filter; when none
        // does, a farther hit may have been clipped away, so the cast runs
        // again filtering as it goes.
        bool decided = false;
        if (nearest == 1 && results.empty())
        {
            std::vector<RayCandidate2D>& candidates = m_RayCandidates;
            candidates.clear();
            NearestCandidates2DQuery<RayCandidate2D> first;
            first.candidates = &candidates;
            world->RayCast(&first, start, end);
            decided = candidates.empty();
            size_t at = candidates.size();
            while (at > 0 && !(candidates[at - 1].fraction > candidates.back().fraction))
                --at;
            for (; at < candidates.size() && !decided; ++at)
            {
                const RayCandidate2D& candidate = candidates[at];
                if (query.ReportFixture(candidate.fixture, candidate.point, candidate.normal, candidate.fraction) >= 0.0f)
                    decided = true;
            }
        }
        // Hits from inside count towards the nearest ones from the start.
        if (!decided && query.Clip() > 0.0f)
            world->RayCast(&query, start, end);
    }
    // Stable, so equal fractions keep the order they were found in.
    SortByFraction(results);
}

int Physics2DManager::RaycastAll(const b2Vec2& origin, const b2Vec2& directionIn, float distance, int layerMask, float minDepth, float maxDepth,
    std::vector<RaycastHit2D>& results, size_t nearest)
{
    results.clear();
    // A ray of no length, or one that is not a number, meets nothing.
    if (!IsUsableDistance(distance) || !IsFinite2D(origin) || !IsFinite2D(directionIn))
        return 0;
    b2Vec2 direction = directionIn;
    direction.Normalize();
    const bool infinite = std::isinf(distance);
    const float length = infinite ? kInfiniteRayLength : distance;
    b2Vec2 end = origin + length * direction;
    if (!IsFinite2D((end - origin).Length()))
        end = origin + kInfiniteRayLength * direction;
    RaycastSegment(origin, end, layerMask, minDepth, maxDepth, results, nearest);
    if (infinite)
        for (RaycastHit2D& hit : results)
            hit.m_Fraction *= kInfiniteRayLength;
    return static_cast<int>(results.size());
}

int Physics2DManager::Raycast(const b2Vec2& origin, const b2Vec2& direction, float distance, int layerMask, float minDepth, float maxDepth,
    RaycastHit2D* results, int size)
{
    if (results == nullptr || size <= 0)
        return 0;
    std::vector<RaycastHit2D>& hits = m_QueryHits;
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits, size_t(size));
    const int count = std::min(static_cast<int>(hits.size()), size);
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}

int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& directionIn, float distance, int layerMask,
    std::vector<RaycastHit2D>& results)
{
    results.clear();
    if (!IsUsableDistance(distance) || !IsFiniteVector(origin) || !IsFiniteVector(directionIn))
        return 0;
    Vector3f direction = directionIn;
    const float magnitude = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (magnitude > 0.0f)
        direction = Vector3f(direction.x / magnitude, direction.y / magnitude, direction.z / magnitude);
    const bool infinite = std::isinf(distance);
    const float length = infinite ? kInfiniteRayLength : distance;
    const float k = infinite ? 1.0f : 1.0f / distance;
    const Vector3f end(origin.x + direction.x * length, origin.y + direction.y * length, origin.z + direction.z * length);
    if (!(std::fabs(origin.z - end.z) >= 1e-6f))
        return 0;
    std::vector<RaycastHit2D> hits;
    RaycastSegment(b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y), layerMask, std::min(origin.z, end.z), std::max(origin.z, end.z), hits);
    const bool forward = direction.z > 0.0f;
    // Colliders at the same depth (sprites all at z 0, overlapping buttons)
    // would come in the broad phase's order, which moves as bodies are added
    // and removed: the smaller instance ID goes first, so a tap on two
    // overlapping boxes always reaches the same one.
    std::sort(hits.begin(), hits.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float da = DepthOf(*a.m_Collider), db = DepthOf(*b.m_Collider);
        if (da != db)
            return forward ? da < db : da > db;
        return a.m_Collider->GetInstanceID() < b.m_Collider->GetInstanceID();
    });
    for (RaycastHit2D& hit : hits)
    {
        if (std::fabs(direction.z) < 1e-6f)
            continue;
        const float t = (DepthOf(*hit.m_Collider) - origin.z) / direction.z;
        if (!(t > 0.0f))
            continue;
        const b2Vec2 point(origin.x + direction.x * t, origin.y + direction.y * t);
        if (!hit.m_Collider->OverlapPoint(point))
            continue;
        hit.m_Point = point;
        hit.m_Distance = t;
        hit.m_Fraction = t * k;
        results.push_back(hit);
    }
    return static_cast<int>(results.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
    RaycastHit2D* results, int size)
{
    if (results == nullptr || size <= 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    const int count = std::min(static_cast<int>(hits.size()), size);
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}
