#pragma once
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <vector>

// Maps a collider's local points into its body's frame (x and y of the
// collider-to-body matrix; scale and tilt reach the shapes through it).
struct ShapeMatrix2D
{
    float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
    float tx = 0.0f, ty = 0.0f;
    // The depth row: shapes drop it, but a point mapped far off in depth is
    // as unusable as one far off in the plane.
    float m20 = 0.0f, m21 = 0.0f, tz = 0.0f;

    b2Vec2 Apply(const b2Vec2& p) const { return b2Vec2(m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty); }
    float ApplyZ(const b2Vec2& p) const { return m20 * p.x + m21 * p.y + tz; }
    static ShapeMatrix2D Scale(float sx, float sy)
    {
        ShapeMatrix2D m;
        m.m00 = sx;
        m.m11 = sy;
        return m;
    }
};

// Friction and restitution: the collider's material, else the settings'
// default material, else 0.4 and 0.
void ApplyMaterial2D(Fixture2DSetup& setup, const Material2DValues* own, const Material2DValues* fallback);

// Consistency of the serialized shape values.
void CheckBoxCollider2D(b2Vec2& size, b2Vec2& center);
void CheckCircleCollider2D(float& radius, b2Vec2& center);

// The collider shapes. A shape that fails its checks creates nothing (the
// collider simply has no fixture until its next rebuild); nothing invalid
// ever reaches the library.
b2Fixture* CreateBoxCollider2D(b2Body& body, const ShapeMatrix2D& m, const b2Vec2& size, const b2Vec2& center, const Fixture2DSetup& setup);
// `scale` is the transform's lossy world scale.
b2Fixture* CreateCircleCollider2D(b2Body& body, const ShapeMatrix2D& m, const b2Vec2& scale, float radius, const b2Vec2& center, const Fixture2DSetup& setup);
int CreateEdgeCollider2D(b2Body& body, const ShapeMatrix2D& m, const std::vector<b2Vec2>& points, const Fixture2DSetup& setup, std::vector<b2Fixture*>* out);

// n points on an ellipse, the first straight "up" from the centre.
std::vector<b2Vec2> CreateRegularPolygon2D(int n, float radiusX, float radiusY, float centerX, float centerY);
