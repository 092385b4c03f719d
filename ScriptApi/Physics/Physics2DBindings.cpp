// Internal calls of the 2D physics classes. Hit records are written in the
// managed layout, collider last: first the native pointer, then its wrapper.
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
// What the managed record holds in place of the native collider pointer.
struct ManagedHit2D
{
    float centroid[2];
    float point[2];
    float normal[2];
    float distance;
    float fraction;
    ScriptingObjectPtr collider;
};
static_assert(offsetof(ManagedHit2D, collider) == offsetof(RaycastHit2D, m_Collider), "the managed hit record must match the native one");
static_assert(sizeof(ManagedHit2D) == sizeof(RaycastHit2D), "the managed hit record must match the native one");

void WriteHit(const RaycastHit2D& hit, void* destination)
{
    ManagedHit2D& out = *static_cast<ManagedHit2D*>(destination);
    out.centroid[0] = hit.m_Centroid.x;
    out.centroid[1] = hit.m_Centroid.y;
    out.point[0] = hit.m_Point.x;
    out.point[1] = hit.m_Point.y;
    out.normal[0] = hit.m_Normal.x;
    out.normal[1] = hit.m_Normal.y;
    out.distance = hit.m_Distance;
    out.fraction = hit.m_Fraction;
    out.collider = ObjectToScriptingObject(hit.m_Collider);
}

Rigidbody2D& SelfBody(ScriptingObjectPtr self) { return ScriptingObjectToObject<Rigidbody2D>(self); }

Vector2f BodyVelocity(Rigidbody2D& body)
{
    const b2Vec2 v = body.GetVelocity();
    return Vector2f(v.x, v.y);
}

// `hit` is the managed RaycastHit2D (its layout is the native hit's).
void RaycastInto(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask, float minDepth, float maxDepth, void* hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr || hit == nullptr)
        return;
    RaycastHit2D result;
    if (manager->Raycast(b2Vec2(origin.x, origin.y), b2Vec2(direction.x, direction.y), distance, layerMask, minDepth, maxDepth, &result, 1) == 1)
        WriteHit(result, hit);
}

ScriptingArrayPtr RaycastAllHits(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask, float minDepth,
    float maxDepth)
{
    // The hits live in a vector of this frame, freed on every path (a
    // script exception unwinds through here as a C++ exception).
    std::vector<RaycastHit2D> hits;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RaycastAll(b2Vec2(origin.x, origin.y), b2Vec2(direction.x, direction.y), distance, layerMask, minDepth, maxDepth, hits);
    ScriptingClassPtr klass = GetCommonScriptingClasses().raycastHit2D;
    const int count = static_cast<int>(hits.size());
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(ManagedHit2D)), count);
    if (array == nullptr)
        RaiseTevloException("Physics2D.RaycastAll: no array of %d hits could be made", count);
    for (int i = 0; i < count; ++i)
        WriteHit(hits[size_t(i)], ScriptingArrayGetElementAddress(array, i, int(sizeof(ManagedHit2D))));
    return array;
}

// `ray`: origin and direction, three floats each.
int32_t RayIntersections(const float* ray, ScriptingArrayPtr results, float distance, int32_t layerMask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr || results == nullptr || ray == nullptr)
        return 0;
    const int size = ScriptingArrayGetLength(results);
    if (size <= 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    manager->GetRayIntersectionAll(Vector3f(ray[0], ray[1], ray[2]), Vector3f(ray[3], ray[4], ray[5]), distance, layerMask, hits);
    const int count = std::min(size, static_cast<int>(hits.size()));
    for (int i = 0; i < count; ++i)
        WriteHit(hits[size_t(i)], ScriptingArrayGetElementAddress(results, i, int(sizeof(ManagedHit2D))));
    return count;
}
} // namespace

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RIGIDBODY2D_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_COLLIDER2D_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_PHYSICS2D_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetPhysics2DBindings, TEVLO_RIGIDBODY2D_MEMBERS, TEVLO_COLLIDER2D_MEMBERS, TEVLO_PHYSICS2D_MEMBERS)
} // namespace TevloEngine
