#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

// Our only door into the 2D physics library. Everything that reaches the
// library passes through here, so the checks that keep non-finite or
// degenerate values away from its internal asserts live in one place.

struct Body2DSetup
{
    b2BodyType type = b2_staticBody;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float gravityScale = 1.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    bool active = true;
    uintptr_t userData = 0;
};

struct Fixture2DSetup
{
    float density = 1.0f;
    float friction = 0.4f;
    float restitution = 0.0f;
    // The library's tuning values as the settings last set them.
    float restitutionThreshold = b2_velocityThreshold;
    bool isSensor = false;
    // Skin radius of polygons and edges.
    float polygonRadius = b2_polygonRadius;
    uint16_t categoryBits = 1;
    uint16_t maskBits = 0xFFFF;
    uintptr_t userData = 0;
};

inline bool IsFinite2D(float v) { return v - v == 0.0f; }
inline bool IsFinite2D(const b2Vec2& v) { return IsFinite2D(v.x) && IsFinite2D(v.y); }

b2World* CreateBox2DWorld(const b2Vec2& gravity, b2ContactListener* listener, b2ContactFilter* filter, b2MassRule* massRule);
void DestroyBox2DWorld(b2World* world);

// Null (with an error) when the pose is not finite.
b2Body* CreateBox2DBody(b2World& world, const Body2DSetup& setup);
uintptr_t GetBodyUserData(const b2Body& body);
uintptr_t GetFixtureUserData(const b2Fixture& fixture);

// Shapes: each refuses (null, with an error) any non-finite or non-positive
// size, radius or point, since the library would assert on it.
b2Fixture* CreateBoxFixture(b2Body& body, const b2Vec2& size, const b2Vec2& offset, float angle, const Fixture2DSetup& setup);
b2Fixture* CreateCircleFixture(b2Body& body, float radius, const b2Vec2& offset, const Fixture2DSetup& setup);
// One two-sided edge per segment of the open chain; segments shorter than the
// library's weld distance are skipped. Returns the count created.
int CreateEdgeFixtures(b2Body& body, const b2Vec2* points, int count, const Fixture2DSetup& setup, std::vector<b2Fixture*>* out);
// A convex polygon of the points IsValidPolygon2D kept.
b2Fixture* CreatePolygonFixture(b2Body& body, const b2Vec2* points, int count, const Fixture2DSetup& setup);

// The points of a usable convex polygon: finite, welded duplicates removed,
// hull of 3..b2_maxPolygonVertices points with non-zero area. False otherwise.
bool IsValidPolygon2D(const b2Vec2* points, int count, std::vector<b2Vec2>& kept);

// The engine's mass rule for a dynamic body: `mass` as the body mass, the
// centre from the non-trigger fixtures, the inertia scaled from their shapes
// (1 without any). The result is in the form b2Body::SetMassData takes. The
// library asks for it whenever it resets a body's mass data (see Body2D).
void ComputeMassRule2D(const b2Body& body, float mass, b2MassData& data);
