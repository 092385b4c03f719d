/*
 * Bounces, slows and kills particles that hit a plane or world geometry during a simulation step.
 * Update first fills m_Hits, one entry per particle index, either from the planes that
 * PrepareCollisionPlanes left in the playback state or from raycasts backed by a cache of earlier
 * hits. ResolveCollisions then turns each entry into a new position, velocity and lifetime. Hits
 * are kept in simulation space, while raycasts, cache keys and collision events use world space.
 * The ray budget and the cursor that spreads rays over several steps live in the playback state.
 */
#include "Runtime/Particles/CollisionModule.h"
#include <cfloat>
#include "Runtime/Core/ModuleInterfaces.h"

void CollisionModule::CheckConsistency()
{
    const auto keep = [](float& v, float lo, float hi, float fallback) {
        // NaN is replaced before the clamp because std::min(hi, v) would return hi for it: a NaN
        // dampen would become 1 and stop particles dead instead of 0.
        if (std::isnan(v))
            v = fallback;
        v = std::max(lo, std::min(hi, v));
    };
    keep(dampen, 0.0f, 1.0f, 0.0f);
    keep(bounce, 0.0f, 2.0f, 1.0f);
    keep(energyLossOnCollision, 0.0f, 1.0f, 0.0f);
    // The negated test also lets NaN into the branch, which a plain "less than" would not.
    if (!(particleRadius >= 0.01f))
        particleRadius = std::isnan(particleRadius) ? 0.01f : std::max(particleRadius, 0.01f);
    // A cell size of zero or below would give empty cache rays and divide
    // the cell key by zero.
    if (std::isnan(voxelSize))
        voxelSize = 0.5f;
    voxelSize = std::max(voxelSize, 0.0001f);
    // An infinite kill speed is meaningful (every collided particle dies);
    // a NaN one never compares, as 0 never kills.
    if (std::isnan(minKillSpeed))
        minKillSpeed = 0.0f;
}

void CollisionModule::PrepareCollisionPlanes(const ParticleSystemMainSettings& settings, ParticleSystemPlaybackState& state) const
{
    state.collisionPlanes.clear();
    const Matrix4x4f space = settings.moveWithTransform ? state.worldToLocal : ParticleIdentityMatrix();
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* t = reference;
        if (t == nullptr)
            continue;
        Vector3f n = space.MultiplyVector3(RotateVectorByQuat(t->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f)));
        const Vector3f point = space.MultiplyPoint3(t->GetPosition());
        float d = -Dot(n, point);
        const float length = Magnitude(n);
        // Also drops NaN lengths, and the one sum covers a non-finite length or distance. Both are
        // divided by the length below, which leaves the plane where it is.
        if (!(length > 1e-12f) || !std::isfinite(length + d))
            continue;
        n /= length;
        d /= length;
        state.collisionPlanes.push_back(CollisionPlane{n, d});
    }
}

void CollisionModule::FreeCollisionPlanes(ParticleSystemPlaybackState& state)
{
    // Swapping with an empty vector gives the storage back; clear() would keep the capacity.
    std::vector<CollisionPlane>().swap(state.collisionPlanes);
}

// Mirrors position and velocity about the plane through c, scales them by 1 - damp, then scales
// the normal part by bounceFactor. With n = (0, 1, 0), damp 0.5 and bounceFactor 0.5, a velocity
// of (3, -4, 0) is mirrored to (3, 4, 0), damped to (1.5, 2, 0) and ends as (1.5, 1, 0). n must
// have unit length.
void CollisionModule::Reflect(const Vector3f& c, const Vector3f& n, float damp, float bounceFactor, Vector3f& position, Vector3f& v)
{
    const float keep = 1.0f - damp;
    const float normalLoss = 1.0f - bounceFactor;
    const Vector3f r = position - c;
    const Vector3f r1 = r - 2.0f * Dot(n, r) * n;
    const Vector3f r2 = keep * r1;
    position = c + (r2 - normalLoss * Dot(n, r2) * n);
    const Vector3f w1 = v - 2.0f * Dot(n, v) * n;
    const Vector3f w2 = keep * w1;
    v = w2 - normalLoss * Dot(n, w2) * n;
}

void CollisionModule::Update(const ParticleSystemMainSettings& settings, ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t first,
    float dt, ParticleCollisionResponder& responder)
{
    m_LastRays = 0;
    const size_t n = ps.GetCount();
    if (n <= first)
        return;
    ps.SetCollisionEventsEnabled(collisionMessages);
    const bool useCache = quality > 0;
    // A cursor at or past the end wraps to first. With 10 particles and a budget of 4, successive
    // steps start at 0, 4, 8 and then 0 again.
    const size_t firstRay = state.collisionRayCursor < n ? std::max<size_t>(first, state.collisionRayCursor) : first;
    // A negative budget casts nothing.
    const int budget = std::max(0, state.collisionBudget);
    // Stays 0 when there is nothing to raycast with, so that ResolveCollisions doesn't act on
    // entries m_Hits still holds from an earlier step.
    uint32_t found = 0;
    if (type != 0)
    {
        if (state.raycast != nullptr)
        {
            RaycastWorldCollisions(settings, state, ps, first, firstRay, budget, dt, useCache);
            found = 1;
        }
    }
    else
    {
        DetectPlaneCollisions(state, ps, first);
        found = 1;
    }
    // Every step moves the window, so a later budgeted step starts after
    // what this one covered.
    state.collisionRayCursor = uint32_t(std::min<size_t>(firstRay + size_t(budget), 0xFFFFFFFFu));
    // m_LastRays was zeroed on entry, so plane collisions cost no budget. Uncached raycasts ignore
    // the budget and may cast more than it holds, hence the clamp at 0.
    state.collisionBudget = std::max(0, budget - int(std::min<uint32_t>(m_LastRays, 0x7FFFFFFFu)));
    if (found != 0)
        ResolveCollisions(settings, state, ps, first, dt, responder);
    if (ps.GetCollisionEventsEnabled())
        ps.collisionEvents.Sort();
}

// The first plane in list order that a particle touches or is behind wins, even if a later one is
// nearer or deeper.
void CollisionModule::DetectPlaneCollisions(const ParticleSystemPlaybackState& state, const ParticleBuffer& ps, size_t first)
{
    const size_t n = ps.GetCount();
    m_Hits.assign(n, CollisionPlaneHit());
    for (size_t i = first; i < n; ++i)
        for (const CollisionPlane& plane : state.collisionPlanes)
            if (Dot(plane.normal, ps.position[i]) + plane.distance <= particleRadius)
            {
                m_Hits[i].normal = plane.normal;
                m_Hits[i].distance = plane.distance;
                break;
            }
}

// With the cache, only the window of budget particles from firstRay gets rays and the others are
// looked up; without it, every particle from first on gets one.
void CollisionModule::RaycastWorldCollisions(const ParticleSystemMainSettings& settings, ParticleSystemPlaybackState& state,
    const ParticleBuffer& ps, size_t first, size_t firstRay, int budget, float dt, bool useCache)
{
    const size_t n = ps.GetCount();
    const size_t from = useCache ? firstRay : first;
    const size_t to = useCache ? std::min(n, firstRay + size_t(budget)) : n;
    m_Hits.assign(n, CollisionPlaneHit());
    m_Rays.clear();
    const bool local = settings.moveWithTransform;
    const float length = std::max(voxelSize, 4.0f * voxelSize);
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f p = ps.position[i];
        // Positions have already been advanced, so the start of the step is found by stepping back
        // along the total velocity.
        const Vector3f p0 = p - (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
        RaycastSegment ray;
        // Carries the particle index through the raycast, since results name only the ray.
        ray.unused = i;
        ray.start = p0;
        if (!useCache)
            ray.end = p;
        else
        {
            const Vector3f motion = p - p0;
            const float m = Magnitude(motion);
            // Cached rays reach past the motion: with voxelSize 0.5 a particle that moved 0.1 gets
            // a ray of length 2. The hit may thus lie ahead of the particle, which
            // ResolveCollisions checks for. A particle at rest gets an empty ray rather than a
            // division by zero.
            ray.end = m > 0.0f ? p0 + motion * (length / m) : p0;
        }
        if (local)
        {
            ray.start = state.localToWorld.MultiplyPoint3(ray.start);
            ray.end = state.localToWorld.MultiplyPoint3(ray.end);
        }
        m_Hits[i].exact = !useCache;
        m_Hits[i].colliderInstanceID = m_Hits[i].bodyInstanceID = -1;
        m_Rays.push_back(ray);
    }
    m_LastRays = uint32_t(m_Rays.size());
    m_RayHits.resize(m_Rays.size());
    const int count = m_Rays.empty() ? 0 : state.raycast->BatchIntersect(m_Rays.data(), int(m_Rays.size()), m_RayHits.data(),
        collidesWith.m_Bits, useCache);
    if (useCache && !m_Cache)
        m_Cache = std::make_shared<CollisionCache>();
    for (int k = 0; k < count && k < int(m_RayHits.size()); ++k)
    {
        const RaycastSegmentResult& hit = m_RayHits[size_t(k)];
        if (hit.index >= m_Rays.size())
            continue;
        const RaycastSegment& ray = m_Rays[hit.index];
        Vector3f point = hit.point;
        Vector3f normal = hit.normal;
        if (local)
        {
            // The simulation matrices carry no scale: their rotation keeps
            // normals perpendicular; renormalised against rounding.
            point = state.worldToLocal.MultiplyPoint3(point);
            normal = state.worldToLocal.MultiplyVector3(normal);
            const float l = Magnitude(normal);
            normal = l > 0.0f ? normal / l : normal;
        }
        if (!std::isfinite(point.x + point.y + point.z + normal.x + normal.y + normal.z))
            continue;
        CollisionPlaneHit& h = m_Hits[ray.unused];
        h.normal = normal;
        h.distance = -Dot(normal, point);
        h.colliderInstanceID = hit.colliderInstanceID;
        h.bodyInstanceID = hit.rigidbodyOrColliderInstanceID;
        if (useCache)
        {
            if (m_Cache->Size() >= kMaxCacheEntries)
                m_Cache->Clear();
            // The key is the world-space ray, but the stored plane is in simulation space, as
            // ResolveCollisions expects it.
            const Vector3f direction = ray.end - ray.start;
            const float value[4] = {normal.x, normal.y, normal.z, h.distance};
            CollisionCacheStore(*m_Cache, &ray.start.x, &direction.x, value, h.colliderInstanceID, h.bodyInstanceID, voxelSize);
        }
    }
    if (useCache)
    {
        // Runs after the stores above so that particles outside the window can use this step's
        // hits. With first 0, a window of 4 to 8 and 10 particles, the two calls cover 0 to 3 and
        // 8 to 9.
        LookupCachedCollisions(settings, state, ps, first, from, dt);
        LookupCachedCollisions(settings, state, ps, to, n, dt);
    }
}

void CollisionModule::LookupCachedCollisions(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state,
    const ParticleBuffer& ps, size_t from, size_t to, float dt)
{
    for (size_t i = from; i < to; ++i)
    {
        CollisionPlaneHit& h = m_Hits[i];
        h = CollisionPlaneHit();
        // On a miss the ids stay -1, for which ResolveCollisions reports no event.
        h.colliderInstanceID = h.bodyInstanceID = -1;
        if (!m_Cache)
            continue;
        Vector3f p = ps.position[i];
        Vector3f p0 = p - (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
        if (settings.moveWithTransform)
        {
            p = state.localToWorld.MultiplyPoint3(p);
            p0 = state.localToWorld.MultiplyPoint3(p0);
        }
        const Vector3f direction = p - p0;
        float value[4];
        int collider = 0, body = 0;
        if (CollisionCacheLookup(*m_Cache, &p0.x, &direction.x, value, collider, body, voxelSize))
        {
            h.normal = Vector3f(value[0], value[1], value[2]);
            h.distance = value[3];
            h.colliderInstanceID = collider;
            h.bodyInstanceID = body;
        }
    }
}

void CollisionModule::ResolveCollisions(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    size_t first, float dt, ParticleCollisionResponder& responder)
{
    const float killSpeed2 = minKillSpeed * minKillSpeed;
    const bool world = type != 0;
    size_t count = ps.GetCount();
    // The header doesn't advance i, because a kill puts another particle into slot i that must be
    // resolved as well.
    for (size_t i = first; i < count && i < m_Hits.size();)
    {
        const CollisionPlaneHit h = m_Hits[i];
        if (!h.Collides())
        {
            ++i;
            continue;
        }
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        const Vector3f s = v * dt;
        const Vector3f& N = h.normal;
        Vector3f c;
        if (world)
        {
            const float ns = Dot(N, s);
            // A zero motion along the normal cannot be crossed (and would
            // divide by zero).
            if ((!h.exact && ns >= 0.0f) || std::fabs(ns) < 1e-12f)
            {
                ++i;
                continue;
            }
            const Vector3f p0 = ps.position[i] - s;
            // Fraction of the step at which the path meets the plane: starting 1 above it and
            // moving by -2 along the normal gives t = 0.5. Exact rays spanned just this motion, so
            // only cached planes need the 0 to 1 check.
            const float t = -(Dot(N, p0) + h.distance) / ns;
            if (!h.exact && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            c = p0 + s * t + N * 0.00001f;
        }
        else
        {
            const float dist = Dot(N, ps.position[i]) + h.distance;
            const float nv = Dot(N, v);
            if (dist > particleRadius || nv == 0.0f)
            {
                ++i;
                continue;
            }
            // Point on the path where the distance equals the radius: with radius 0.5, distance
            // 0.25 and normal speed -1, the particle is taken back by 0.25 seconds of motion.
            c = ps.position[i] + v * ((particleRadius - dist) / nv);
        }
        Vector3f position = ps.position[i];
        Vector3f w = v;
        Reflect(c, N, dampen, bounce, position, w);
        ps.position[i] = position;
        // The animated part is kept apart and added again wherever the total is needed, so it is
        // subtracted here to make the total equal the reflected velocity.
        ps.velocity[i] = w - ps.animatedVelocity[i];
        responder.EmitCollisionSubEmitters(i);
        ps.lifetime[i] -= energyLossOnCollision * ps.startLifetime[i];
        if (ps.GetCollisionEventsEnabled() && h.colliderInstanceID != 0 && h.colliderInstanceID != -1)
        {
            ParticleCollisionEvent e;
            // The event reports the velocity before the bounce, in world space.
            Vector3f ec = c, en = N, ev = v;
            if (settings.moveWithTransform)
            {
                ec = state.localToWorld.MultiplyPoint3(ec);
                en = state.localToWorld.MultiplyVector3(en);
                ev = state.localToWorld.MultiplyVector3(ev);
            }
            e.Set(ec, en, ev, h.colliderInstanceID, h.bodyInstanceID);
            ps.collisionEvents.Add(e);
        }
        const Vector3f after = ps.velocity[i] + ps.animatedVelocity[i];
        if (ps.lifetime[i] < 0.0f || SqrMagnitude(after) < killSpeed2)
        {
            // The last entry follows into slot i so that hits stay matched to particles; this is
            // done before the call, which is handed count.
            m_Hits[i] = m_Hits[count - 1];
            responder.KillCollidedParticle(i, count);
            continue;
        }
        ++i;
    }
    ps.Resize(count);
}
