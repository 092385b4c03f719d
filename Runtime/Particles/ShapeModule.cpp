#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/InitialModule.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

ShapeModule::ShapeModule()
    : ParticleSystemModule(true)
{
}

void ShapeModule::CheckConsistency()
{
    type = std::max(0, std::min(9, type));
    placementMode = std::max(0, std::min(2, placementMode));
    if (std::isnan(angle))
        angle = 25.0f;
    angle = std::max(0.0f, std::min(90.0f, angle));
    if (std::isnan(radius))
        radius = 1.0f;
    radius = std::max(radius, 0.01f);
    for (float* v : {&length, &boxX, &boxY, &boxZ})
        if (!(*v > 0.0f) || !std::isfinite(*v))
            *v = 0.0f;
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.Seed(settings.randomSeed != 0 ? settings.randomSeed : GetAutomaticRandomSeed());
}

Vector3f ShapeModule::RandomUnitVector()
{
    const float z = 1.0f - 2.0f * random.NextFloat01();
    const float phi = kTwoPi * (1.0f - random.NextFloat01());
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
}

void ShapeModule::PlaceParticle(const ParticleSystemPlaybackState& state, ParticleBuffer& ps, const Matrix4x4f& emission, size_t i,
    const Vector3f& p, Vector3f d, bool randomFlag)
{
    if (randomFlag)
        d = RandomUnitVector();
    d = NormalizeOrZero(d);
    const Vector3f scaled(p.x * state.emitterScale.x, p.y * state.emitterScale.y, p.z * state.emitterScale.z);
    const Vector3f o = emission.MultiplyVector3(scaled);
    ps.position[i] += o;
    ps.velocity[i] = Magnitude(ps.velocity[i]) * emission.MultiplyVector3(d);
    if (ps.UsesRotationAxes())
    {
        const Vector3f a = Cross(Vector3f(0.0f, 0.0f, 1.0f), d);
        const Vector3f b = Cross(Vector3f(0.0f, 0.0f, 1.0f), o);
        if (double(SqrMagnitude(a)) > 0.01)
            ps.axisOfRotation[i] = Normalize(a);
        else if (double(SqrMagnitude(b)) > 0.01)
            ps.axisOfRotation[i] = Normalize(b);
        else
            ps.axisOfRotation[i] = Vector3f(0.0f, 1.0f, 0.0f);
    }
}

void ShapeModule::Start(const ParticleSystemMainSettings&, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
    const Matrix4x4f& emission, size_t first, float)
{
    // Mesh emission needs the mesh cache, which is not built in this
    // module yet: the particles keep the emitter's origin and direction.
    if (type == kShapeMesh)
        return;
    const size_t count = ps.GetCount();
    const float A = angle / 360.0f * 2.0f * 3.1415927f;
    const float sinA = std::sin(A), cosA = std::cos(A);
    const float R = radius;
    const auto disc = [this]() {
        const float phi = kTwoPi * (1.0f - random.NextFloat01());
        const float rho = std::sqrt(1.0f - random.NextFloat01());
        return Vector2f(rho * std::cos(phi), rho * std::sin(phi));
    };
    const auto circle = [this]() {
        const float phi = kTwoPi * (1.0f - random.NextFloat01());
        Vector2f q(std::cos(phi), std::sin(phi));
        const float len = std::sqrt(q.x * q.x + q.y * q.y);
        return len > 1e-5f ? Vector2f(q.x / len, q.y / len) : Vector2f(0.0f, 0.0f);
    };
    for (size_t i = first; i < count; ++i)
    {
        Vector3f p, d;
        bool flag = randomDirection;
        switch (type)
        {
        case kShapeSphere:
        case kShapeSphereShell:
        case kShapeHemiSphere:
        case kShapeHemiSphereShell:
        {
            const Vector3f n = RandomUnitVector();
            const bool volume = type == kShapeSphere || type == kShapeHemiSphere;
            const float c = volume ? std::pow(random.NextFloat01(), 0.33333334f) : 1.0f;
            p = n * (R * c);
            if (type == kShapeHemiSphere || type == kShapeHemiSphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeBox:
        {
            const float u1 = random.NextFloat01(), u2 = random.NextFloat01(), u3 = random.NextFloat01();
            p = Vector3f(boxX * 0.5f * (1.0f - 2.0f * u1), boxY * 0.5f * (1.0f - 2.0f * u2), boxZ * 0.5f * (1.0f - 2.0f * u3));
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kShapeCone:
        case kShapeConeShell:
        {
            const Vector2f q = type == kShapeCone ? disc() : circle();
            const Vector2f e = randomDirection ? disc() : q;
            p = Vector3f(R * q.x, R * q.y, 0.0f);
            d = Vector3f(sinA * e.x, sinA * e.y, cosA);
            flag = false;
            break;
        }
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        default:
        {
            const Vector2f q = type == kShapeConeVolume ? disc() : circle();
            d = Vector3f(sinA * q.x, sinA * q.y, cosA);
            const Vector3f n = NormalizeOrZero(d);
            p = Vector3f(R * q.x, R * q.y, 0.0f) + n * (length * random.NextFloat01());
            break;
        }
        }
        PlaceParticle(state, ps, emission, i, p, d, flag);
    }
}

void ShapeModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Vector3f& scale, float a, float b) const
{
    const float A = angle / 360.0f * 2.0f * 3.1415927f;
    const float sinA = std::sin(A), cosA = std::cos(A);
    Vector3f lo, hi;
    switch (type)
    {
    case kShapeSphere:
    case kShapeSphereShell:
        lo = Vector3f(-radius, -radius, -radius), hi = Vector3f(radius, radius, radius);
        break;
    case kShapeHemiSphere:
    case kShapeHemiSphereShell:
        lo = Vector3f(-radius, -radius, 0.0f), hi = Vector3f(radius, radius, radius);
        break;
    case kShapeCone:
    case kShapeConeShell:
        lo = Vector3f(-radius, -radius, 0.0f), hi = Vector3f(radius, radius, 0.0f);
        break;
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        const float r = radius + length * sinA;
        lo = Vector3f(-r, -r, 0.0f), hi = Vector3f(r, r, length * cosA);
        break;
    }
    case kShapeBox:
        lo = Vector3f(-boxX * 0.5f, -boxY * 0.5f, -boxZ * 0.5f), hi = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        break;
    default:
        lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    }
    lo = Vector3f(lo.x * scale.x, lo.y * scale.y, lo.z * scale.z);
    hi = Vector3f(hi.x * scale.x, hi.y * scale.y, hi.z * scale.z);
    Vector3f dlo, dhi;
    if (randomDirection && type != kShapeCone && type != kShapeConeShell)
    {
        dlo = Vector3f(-1.0f, -1.0f, -1.0f), dhi = Vector3f(1.0f, 1.0f, 1.0f);
        a = std::fabs(a);
        b = std::fabs(b);
    }
    else if (type <= kShapeSphereShell || type == kShapeMesh)
        dlo = Vector3f(-1.0f, -1.0f, -1.0f), dhi = Vector3f(1.0f, 1.0f, 1.0f);
    else if (type <= kShapeHemiSphereShell)
        dlo = Vector3f(-1.0f, -1.0f, 0.0f), dhi = Vector3f(1.0f, 1.0f, 1.0f);
    else if (type == kShapeBox)
        dlo = Vector3f(0.0f, 0.0f, 0.0f), dhi = Vector3f(0.0f, 0.0f, 1.0f);
    else
        dlo = Vector3f(-sinA, -sinA, 0.0f), dhi = Vector3f(sinA, sinA, 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        const float smin = (&lo.x)[k], smax = (&hi.x)[k], d0 = (&dlo.x)[k], d1 = (&dhi.x)[k];
        (&minimum.x)[k] = std::min({smin, smin + b * d0, a * d0, a * d1});
        (&maximum.x)[k] = std::max({smax, smax + b * d1, a * d0, a * d1});
    }
}
