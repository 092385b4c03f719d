/*
 * Turns plain setup values into Box2D worlds, bodies and fixtures, and filters out input the
 * library would choke on. A bad pose, size or point refuses the whole object with an error, while
 * a bad damping, friction or similar tuning value is replaced by a default and creation goes on.
 * Boxes are built as four-point polygons, so they pass the same hull check as polygon colliders.
 * The mass rule runs the other way: it reads a body's fixtures and fills in mass data for the mass
 * it is given.
 */
#include "Runtime/Physics2D/Box2DAdapter.h"

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

#include <algorithm>
#include <cmath>

b2World* CreateBox2DWorld(const b2Vec2& gravity, b2ContactListener* listener, b2ContactFilter* filter, b2MassRule* massRule)
{
    b2Vec2 g = IsFinite2D(gravity) ? gravity : b2Vec2(0.0f, -9.81f);
    // The library allocates its own blocks; the world object itself is ours.
    b2World* world = TEVLO_NEW(b2World, kMemPhysics)(g);
    // Box2D keeps these pointers without owning them, so the listener and the filter must outlive
    // the world.
    world->SetContactListener(listener);
    world->SetContactFilter(filter);
    world->SetMassRule(massRule);
    return world;
}

void DestroyBox2DWorld(b2World* world)
{
    // Deleting the world frees its bodies and fixtures as well; b2Body and b2Fixture pointers
    // still held elsewhere are dead after this.
    if (world != nullptr)
        TEVLO_DELETE(world, kMemPhysics);
}

b2Body* CreateBox2DBody(b2World& world, const Body2DSetup& setup)
{
    // The pose is the one input that refuses the body. The values below fall back instead: a
    // damping of -2 becomes 0 and a NaN gravity scale becomes 1, while a negative gravity scale is
    // kept.
    if (!IsFinite2D(setup.position) || !IsFinite2D(setup.angle))
    {
        ErrorString("2D body refused: its position or angle is not finite");
        return nullptr;
    }
    b2BodyDef def;
    def.type = setup.type;
    def.position = setup.position;
    def.angle = setup.angle;
    def.linearDamping = IsFinite2D(setup.linearDamping) ? std::max(setup.linearDamping, 0.0f) : 0.0f;
    def.angularDamping = IsFinite2D(setup.angularDamping) ? std::max(setup.angularDamping, 0.0f) : 0.0f;
    def.gravityScale = IsFinite2D(setup.gravityScale) ? setup.gravityScale : 1.0f;
    def.allowSleep = setup.allowSleep;
    def.awake = setup.awake;
    def.fixedRotation = setup.fixedRotation;
    def.bullet = setup.bullet;
    // "active" in our terms is the library's "enabled".
    def.enabled = setup.active;
    def.userData.pointer = setup.userData;
    return world.CreateBody(&def);
}

uintptr_t GetBodyUserData(const b2Body& body)
{
    return const_cast<b2Body&>(body).GetUserData().pointer;
}

uintptr_t GetFixtureUserData(const b2Fixture& fixture)
{
    return const_cast<b2Fixture&>(fixture).GetUserData().pointer;
}

namespace
{
float SkinRadius(const Fixture2DSetup& setup)
{
    // A usable radius is capped at 1; zero, negative and non-finite ones give the library's own
    // skin, so the result is above zero.
    return IsFinite2D(setup.polygonRadius) && setup.polygonRadius > 0.0f ? std::min(setup.polygonRadius, 1.0f) : b2_polygonRadius;
}

b2FixtureDef MakeFixtureDef(const b2Shape& shape, const Fixture2DSetup& setup)
{
    b2FixtureDef def;
    def.shape = &shape;
    // Zero density is let through, and ComputeMassRule2D then leaves the fixture out; negative or
    // non-finite density becomes 1.
    def.density = IsFinite2D(setup.density) && setup.density >= 0.0f ? setup.density : 1.0f;
    def.friction = IsFinite2D(setup.friction) && setup.friction >= 0.0f ? setup.friction : 0.0f;
    def.restitution = IsFinite2D(setup.restitution) && setup.restitution >= 0.0f ? setup.restitution : 0.0f;
    def.restitutionThreshold = IsFinite2D(setup.restitutionThreshold) && setup.restitutionThreshold > 0.0f ? setup.restitutionThreshold : 1.0f;
    def.isSensor = setup.isSensor;
    def.filter.categoryBits = setup.categoryBits;
    def.filter.maskBits = setup.maskBits;
    def.userData.pointer = setup.userData;
    return def;
}

}

b2Fixture* CreateBoxFixture(b2Body& body, const b2Vec2& size, const b2Vec2& offset, float angle, const Fixture2DSetup& setup)
{
    if (!IsFinite2D(size) || !IsFinite2D(offset) || !IsFinite2D(angle) || !(size.x > 0.0f) || !(size.y > 0.0f))
    {
        ErrorString("Box collider refused: its size must be finite and positive and its offset finite");
        return nullptr;
    }
    const b2Rot rot(angle);
    const b2Vec2 h(size.x * 0.5f, size.y * 0.5f);
    // The corners turn about the box's own centre and are shifted afterwards, so the angle does
    // not move the offset. Size (2, 1) at offset (3, 0) and angle 0 gives (2, -0.5), (4, -0.5),
    // (4, 0.5), (2, 0.5), counter-clockwise.
    const b2Vec2 corners[4] = {
        offset + b2Mul(rot, b2Vec2(-h.x, -h.y)), offset + b2Mul(rot, b2Vec2(h.x, -h.y)),
        offset + b2Mul(rot, b2Vec2(h.x, h.y)), offset + b2Mul(rot, b2Vec2(-h.x, h.y))};
    return CreatePolygonFixture(body, corners, 4, setup);
}

b2Fixture* CreateCircleFixture(b2Body& body, float radius, const b2Vec2& offset, const Fixture2DSetup& setup)
{
    if (!IsFinite2D(radius) || !(radius > 0.0f) || !IsFinite2D(offset))
    {
        ErrorString("Circle collider refused: its radius must be finite and positive and its offset finite");
        return nullptr;
    }
    b2CircleShape shape;
    shape.m_radius = radius;
    shape.m_p = offset;
    const b2FixtureDef def = MakeFixtureDef(shape, setup);
    return body.CreateFixture(&def);
}

int CreateEdgeFixtures(b2Body& body, const b2Vec2* points, int count, const Fixture2DSetup& setup, std::vector<b2Fixture*>* out)
{
    if (points == nullptr || count < 2)
    {
        ErrorString("Edge collider refused: it needs at least two points");
        return 0;
    }
    // The points are all checked before the first fixture is made, so a bad point late in the
    // chain cannot leave half a chain on the body.
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite2D(points[i]))
        {
            ErrorString("Edge collider refused: a point is not finite");
            return 0;
        }
    }
    int created = 0;
    for (int i = 0; i + 1 < count; ++i)
    {
        // Both sides are squared, which avoids a root. If the whole chain is this short, the
        // result is 0 without an error.
        if (b2DistanceSquared(points[i], points[i + 1]) <= b2_linearSlop * b2_linearSlop)
            continue;
        b2EdgeShape shape;
        // Open chains collide from both sides, which only two-sided edges do.
        shape.SetTwoSided(points[i], points[i + 1]);
        shape.m_radius = SkinRadius(setup);
        const b2FixtureDef def = MakeFixtureDef(shape, setup);
        b2Fixture* fixture = body.CreateFixture(&def);
        if (out != nullptr)
            out->push_back(fixture);
        ++created;
    }
    return created;
}

bool IsValidPolygon2D(const b2Vec2* points, int count, std::vector<b2Vec2>& kept)
{
    kept.clear();
    if (points == nullptr || count < 3 || count > b2_maxPolygonVertices)
        return false;
    std::vector<b2Vec2> welded;
    welded.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite2D(points[i]))
            return false;
        // Welding is by squared distance: 0.0025 means 0.05 units. Points 0.04 apart give 0.0016,
        // so the later one is dropped, and a 2 by 0.04 box is left with two points and fails the
        // check below.
        bool keep = true;
        for (const b2Vec2& w : welded)
            keep = keep && b2DistanceSquared(w, points[i]) >= 0.0025f;
        if (keep)
            welded.push_back(points[i]);
    }
    const size_t n = welded.size();
    if (n < 3)
        return false;
    // Gift wrapping from the rightmost point (lowest y among equals).
    size_t start = 0;
    for (size_t i = 1; i < n; ++i)
        if (welded[i].x > welded[start].x || (welded[i].x == welded[start].x && welded[i].y < welded[start].y))
            start = i;
    std::vector<b2Vec2> hull;
    size_t h = start;
    for (;;)
    {
        // A hull cannot have more corners than there are points. Rounding could keep the walk from
        // returning to its start, and this bound ends it.
        if (hull.size() > n)
            return false;
        hull.push_back(welded[h]);
        size_t e = h == 0 ? 1 : 0;
        for (size_t j = 0; j < n; ++j)
        {
            if (j == h)
                continue;
            const float c = b2Cross(welded[e] - welded[h], welded[j] - welded[h]);
            // A negative cross product means j lies clockwise of the current candidate, so the
            // walk ends up counter-clockwise. On a tie the farther point wins, which drops points
            // in the middle of a straight side: from (1, 0), with (1, 1) and (1, 2) in line, (1,
            // 2) is taken.
            if (c < 0.0f || (c == 0.0f && b2DistanceSquared(welded[j], welded[h]) > b2DistanceSquared(welded[e], welded[h])))
                e = j;
        }
        h = e;
        if (h == start)
            break;
    }
    if (hull.size() < 3)
        return false;
    float area = 0.0f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % hull.size()];
        if (!(b2DistanceSquared(a, b) > 1.4210855e-14f))
            return false;
        area += b2Cross(a, b) * 0.5f;
    }
    // Points on one line enclose no area. The negated comparison and the finite test also catch
    // NaN and overflow from huge coordinates.
    if (!IsFinite2D(area) || !(std::fabs(area) > 1.1920929e-7f))
        return false;
    kept = std::move(hull);
    return true;
}

b2Fixture* CreatePolygonFixture(b2Body& body, const b2Vec2* points, int count, const Fixture2DSetup& setup)
{
    std::vector<b2Vec2> kept;
    if (!IsValidPolygon2D(points, count, kept))
    {
        ErrorString("Polygon collider refused: its points do not form a valid convex polygon");
        return nullptr;
    }
    b2PolygonShape shape;
    shape.Set(kept.data(), static_cast<int32>(kept.size()));
    shape.m_radius = SkinRadius(setup);
    const b2FixtureDef def = MakeFixtureDef(shape, setup);
    return body.CreateFixture(&def);
}

void ComputeMassRule2D(const b2Body& body, float mass, b2MassData& data)
{
    if (!IsFinite2D(mass) || !(mass > 0.0f))
        mass = 1.0f;
    float totalMass = 0.0f, totalInertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        // Triggers and fixtures without density add no mass and do not shift the centre.
        if (f->IsSensor() || !(f->GetDensity() > 0.0f))
            continue;
        b2MassData md;
        f->GetMassData(&md);
        totalMass += md.mass;
        centre += md.mass * md.center;
        totalInertia += md.I;
    }
    if (totalMass > 0.0f)
        centre *= 1.0f / totalMass;
    else
        totalMass = 1.0f;
    float centreInertia = 1.0f;
    // The summed inertia is about the body origin, so the part due to the centre's offset comes
    // off before scaling to the wanted mass. A 2 by 2 box of density 1 centred at (1, 0) has mass
    // 4 and inertia 6.667; for mass 8 this gives (6.667 - 4) * 8 / 4 = 5.333, and data.I becomes
    // 5.333 + 8 = 13.333.
    if (totalInertia > 0.0f)
        centreInertia = (totalInertia - totalMass * b2Dot(centre, centre)) * mass / totalMass;
    if (!IsFinite2D(centreInertia) || !(centreInertia > 0.0f))
        centreInertia = 1.0f;
    data.mass = mass;
    data.center = centre;
    // The library takes the inertia about the body origin and subtracts
    // m·|c|² itself; with fixed rotation it zeroes the inertia on its own.
    data.I = centreInertia + mass * b2Dot(centre, centre);
}
