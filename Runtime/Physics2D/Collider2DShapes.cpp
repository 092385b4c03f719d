/*
 * Maps collider shapes into the body's frame and creates their fixtures there. The check functions
 * repair serialized values in local space; the create functions test again after mapping, because
 * a finite local value can stop being usable once scaled or moved. A shape that fails yields null
 * or zero and leaves the body untouched.
 */
#include "Runtime/Physics2D/Collider2DShapes.h"

#include <algorithm>
#include <cmath>

void ApplyMaterial2D(Fixture2DSetup& setup, const Material2DValues* own, const Material2DValues* fallback)
{
    Material2DValues material;
    if (own != nullptr)
        material = *own;
    else if (fallback != nullptr)
        material = *fallback;
    // Runs on the local copy, so any correction leaves the caller's material as it was.
    material.CheckConsistency();
    setup.friction = material.friction;
    setup.restitution = material.bounciness;
    setup.density = 1.0f;
}

void CheckBoxCollider2D(b2Vec2& size, b2Vec2& center)
{
    // One non-finite axis resets both, while a finite size is raised per axis: (-2, 3) becomes
    // (0.0001, 3).
    if (!IsFinite2D(size))
        size = b2Vec2(1.0f, 1.0f);
    else
        size = b2Vec2(std::max(size.x, 0.0001f), std::max(size.y, 0.0001f));
    if (!IsFinite2D(center))
        center = b2Vec2(0.0f, 0.0f);
}

void CheckCircleCollider2D(float& radius, b2Vec2& center)
{
    // A NaN radius would pass a plain clamp unchanged.
    radius = std::isnan(radius) ? 0.0001f : std::clamp(radius, 0.0001f, 1000000.0f);
    if (!IsFinite2D(center))
        center = b2Vec2(0.0f, 0.0f);
}

b2Fixture* CreateBoxCollider2D(b2Body& body, const ShapeMatrix2D& m, const b2Vec2& size, const b2Vec2& center, const Fixture2DSetup& setup)
{
    const b2Vec2 h(size.x * 0.5f, size.y * 0.5f);
    const b2Vec2 corners[4] = {
        m.Apply(b2Vec2(center.x - h.x, center.y - h.y)), m.Apply(b2Vec2(center.x + h.x, center.y - h.y)),
        m.Apply(b2Vec2(center.x + h.x, center.y + h.y)), m.Apply(b2Vec2(center.x - h.x, center.y + h.y))};
    std::vector<b2Vec2> kept;
    if (!IsValidPolygon2D(corners, 4, kept))
        return nullptr;
    return CreatePolygonFixture(body, kept.data(), static_cast<int>(kept.size()), setup);
}

b2Fixture* CreateCircleCollider2D(b2Body& body, const ShapeMatrix2D& m, const b2Vec2& scale, float radius, const b2Vec2& center, const Fixture2DSetup& setup)
{
    // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 under scale (2,
    // -3) gives 1.5.
    float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    if (std::isnan(r))
        return nullptr;
    r = std::clamp(r, 0.0001f, 1000000.0f);
    const b2Vec2 c = m.Apply(center);
    if (!IsFinite2D(c))
        return nullptr;
    return CreateCircleFixture(body, r, c, setup);
}

int CreateEdgeCollider2D(b2Body& body, const ShapeMatrix2D& m, const std::vector<b2Vec2>& points, const Fixture2DSetup& setup, std::vector<b2Fixture*>* out)
{
    if (points.size() < 2)
        return 0;
    std::vector<b2Vec2> kept;
    kept.reserve(points.size());
    for (const b2Vec2& p : points)
    {
        const b2Vec2 q = m.Apply(p);
        if (!IsFinite2D(q))
            return 0;
        // Measured from the last kept point, so many tiny steps still add up to a vertex: a gap of
        // 0.005 (2.5e-5 squared) is dropped, 0.01 (1e-4) is kept.
        if (kept.empty() || b2DistanceSquared(q, kept.back()) > 5.0249997e-5f)
            kept.push_back(q);
    }
    if (kept.size() < 2)
        return 0;
    return CreateEdgeFixtures(body, kept.data(), static_cast<int>(kept.size()), setup, out);
}

std::vector<b2Vec2> CreateRegularPolygon2D(int n, float radiusX, float radiusY, float centerX, float centerY)
{
    std::vector<b2Vec2> points;
    if (n <= 0)
        return points;
    points.reserve(static_cast<size_t>(n));
    float a = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // The angle turns from up towards positive x: n = 4 with unit radii around the origin
        // gives about (0, 1), (1, 0), (0, -1), (-1, 0).
        points.emplace_back(centerX + radiusX * std::sin(a), centerY + radiusY * std::cos(a));
        a += 6.2831855f / static_cast<float>(n);
    }
    return points;
}
