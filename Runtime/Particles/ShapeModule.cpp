/*
 * Gives newly emitted particles a start position and direction on a shape. Start picks a point and
 * a direction in shape space for each new particle, and PlaceParticle scales, transforms and
 * stores them. The mesh shape goes through StartOnMesh instead, which reads the triangles and
 * vertices that UpdateMeshCache must have gathered before. The random draws share one generator,
 * seeded by ResetSeed, so changing the number or order of draws changes every later particle.
 * CalculateProceduralBounds works from the settings and the cached mesh box alone, without reading
 * particles.
 */
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/InitialModule.h"
#include <algorithm>
#include "Runtime/Meshes/TriangleStrips.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

Vector3f NormalizeOrZero(const Vector3f& v)
{
    // Very short vectors become zero, since dividing by a length near zero would give huge or NaN
    // components.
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
    // NaN has to be caught before the clamp, which would turn it into 90 instead of the default.
    if (std::isnan(angle))
        angle = 25.0f;
    angle = std::max(0.0f, std::min(90.0f, angle));
    if (std::isnan(radius))
        radius = 1.0f;
    radius = std::max(radius, 0.01f);
    // The negated test also catches NaN, for which every comparison is false. Negative and
    // infinite sizes become 0 too.
    for (float* v : {&length, &boxX, &boxY, &boxZ})
        if (!(*v > 0.0f) || !std::isfinite(*v))
            *v = 0.0f;
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // A non-zero seed makes the sequence of placements repeatable; 0 asks for an automatic one.
    random.Seed(settings.randomSeed != 0 ? settings.randomSeed : GetAutomaticRandomSeed());
}

Vector3f ShapeModule::RandomUnitVector()
{
    // A height drawn evenly from -1 to 1 spreads the points evenly over the sphere's surface,
    // without crowding at the poles. With z = 0.6 the ring radius rho is 0.8. The max keeps
    // rounding from handing sqrt a negative number.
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
    // The emitter scale stretches the point only; the direction is left unscaled.
    const Vector3f scaled(p.x * state.emitterScale.x, p.y * state.emitterScale.y, p.z * state.emitterScale.z);
    const Vector3f o = emission.MultiplyVector3(scaled);
    ps.position[i] += o;
    // Only the length of the old velocity survives: speed 5 gives 5 times the transformed
    // direction. A zero direction therefore stops the particle.
    ps.velocity[i] = Magnitude(ps.velocity[i]) * emission.MultiplyVector3(d);
    if (ps.UsesRotationAxes())
    {
        // The spin axis is perpendicular to z and the direction. The 0.01 limit is on the squared
        // length, so a unit direction within about 6 degrees of the z axis is rejected; then the
        // offset is tried, and last the fixed y axis. A direction of (1, 0, 0) gives the axis (0,
        // 1, 0).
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
    if (type == kShapeMesh)
    {
        StartOnMesh(ps, state, emission, first);
        return;
    }
    const size_t count = ps.GetCount();
    const float A = angle / 360.0f * 2.0f * 3.1415927f;
    const float sinA = std::sin(A), cosA = std::cos(A);
    const float R = radius;
    // The square root spreads points evenly over the disc's area: a value of 0.25 gives radius
    // 0.5, and the circle of that radius holds a quarter of the area.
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
    // Particles below `first` were placed earlier and must not be moved again.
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
            // The cube root fills the ball evenly: 0.125 gives half the radius, which encloses an
            // eighth of the volume. The shells stay at the full radius and take no draw here.
            const float c = volume ? std::pow(random.NextFloat01(), 0.33333334f) : 1.0f;
            p = n * (R * c);
            if (type == kShapeHemiSphere || type == kShapeHemiSphereShell)
                p.z = std::fabs(p.z);
            // Particles fly outwards from the centre; PlaceParticle normalises the direction.
            d = p;
            break;
        }
        case kShapeBox:
        {
            // Named variables fix the order of the three draws, which the order of evaluating
            // function arguments would not.
            const float u1 = random.NextFloat01(), u2 = random.NextFloat01(), u3 = random.NextFloat01();
            p = Vector3f(boxX * 0.5f * (1.0f - 2.0f * u1), boxY * 0.5f * (1.0f - 2.0f * u2), boxZ * 0.5f * (1.0f - 2.0f * u3));
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kShapeCone:
        case kShapeConeShell:
        {
            const Vector2f q = type == kShapeCone ? disc() : circle();
            // The direction leans with the distance from the middle: the centre goes straight
            // along z, the rim leans by the full angle. A random direction draws a second disc
            // point instead, so it stays inside the cone, and the flag is cleared to stop
            // PlaceParticle replacing it with one from the whole sphere.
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
            // The particle starts on the base and slides along its own direction, so `length` is
            // measured along the slanted line: length 5 and a draw of 0.4 move it 2 units.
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
    case kShapeMesh:
        // Without a cached mesh the shape shrinks to a point at the origin.
        if (m_HasMesh)
        {
            lo = m_MeshBounds.GetMin();
            hi = m_MeshBounds.GetMax();
        }
        else
            lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    default:
        lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    }
    lo = Vector3f(lo.x * scale.x, lo.y * scale.y, lo.z * scale.z);
    hi = Vector3f(hi.x * scale.x, hi.y * scale.y, hi.z * scale.z);
    Vector3f dlo, dhi;
    // The two base cones are left out because Start keeps their random directions inside the cone.
    // The range tests further down depend on the numeric order of the shape kinds.
    if (randomDirection && type != kShapeCone && type != kShapeConeShell)
    {
        dlo = Vector3f(-1.0f, -1.0f, -1.0f), dhi = Vector3f(1.0f, 1.0f, 1.0f);
        // The direction box is symmetric here, so a negative factor would pull the bounds inwards
        // instead of widening them.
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
        // Each axis is handled alone, reading x, y and z as three consecutive floats. For a sphere
        // of radius 1 with a = 0 and b = 3, the minimum is -1 + 3 * -1 = -4 and the maximum is 4.
        const float smin = (&lo.x)[k], smax = (&hi.x)[k], d0 = (&dlo.x)[k], d1 = (&dhi.x)[k];
        (&minimum.x)[k] = std::min({smin, smin + b * d0, a * d0, a * d1});
        (&maximum.x)[k] = std::max({smax, smax + b * d1, a * d0, a * d1});
    }
}

void ShapeModule::UpdateMeshCache(const Mesh* mesh)
{
    // The cache is emptied first and the flag set again only at the end, so each early return
    // leaves it marked as having no mesh.
    m_HasMesh = false;
    m_TotalArea = 0.0f;
    m_Triangles.clear();
    m_Vertices.clear();
    m_MeshBounds = AABB::zero;
    if (mesh == nullptr || mesh->GetSubMeshCount() < 1)
        return;
    const SubMesh& sub = mesh->GetSubMesh(0);
    m_MeshBounds = sub.localAABB;
    const uint16_t* indices = mesh->GetSubMeshBuffer16(0);
    // A sub-mesh starting past the end of the buffer has 0 bytes left; a plain unsigned
    // subtraction would wrap to a huge size.
    const size_t bytesLeft = mesh->GetIndexBuffer().size() > sub.firstByte ? mesh->GetIndexBuffer().size() - sub.firstByte : 0;
    // Index data beyond the buffer counts as absent.
    const uint32_t indexCount = indices != nullptr ? uint32_t(std::min<size_t>(sub.indexCount, bytesLeft / sizeof(uint16_t))) : 0;
    std::vector<uint16_t, StlAllocatorWithLabel<uint16_t, kMemTempAlloc>> strip;
    if (sub.topology == 1)
    {
        strip.resize(size_t(CountTrianglesInStrip(indices, indexCount)) * 3);
        if (!strip.empty())
            ConvertStripToTriangles(indices, indexCount, strip.data());
        // From here `indices` points into `strip`, so the vector has to outlive the triangle loop.
        indices = strip.data();
    }
    else if (sub.topology != 0)
        return;
    const uint32_t listCount = sub.topology == 1 ? uint32_t(strip.size()) : indexCount;
    const uint32_t vertexCount = mesh->GetVertexCount();
    const VertexData& data = mesh->GetVertexData();
    StrideIterator<Vector3f> positions = data.MakeStrideIteratorVector3f(0);
    StrideIterator<Vector3f> normals = data.MakeStrideIteratorVector3f(1);
    StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(2);
    if (positions.operator->() == nullptr)
        return;
    m_Vertices.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        m_Vertices[v].position = positions[v];
        // A zero normal gives the particle no direction, so it stands still unless random
        // directions are on.
        m_Vertices[v].normal = normals.operator->() != nullptr ? normals[v] : Vector3f(0.0f, 0.0f, 0.0f);
        // White leaves the particle's own colour unchanged in StartOnMesh.
        m_Vertices[v].color = colors.operator->() != nullptr ? colors[v] : ColorRGBA32(255, 255, 255, 255);
    }
    // An incomplete last triangle is dropped: 7 indices give 2 triangles.
    for (uint32_t t = 0; t + 2 < listCount; t += 3)
    {
        ShapeMeshTriangle tri;
        tri.indices[0] = indices[t];
        tri.indices[1] = indices[t + 1];
        tri.indices[2] = indices[t + 2];
        // Indices from the mesh data that reach past its vertices are left out.
        if (tri.indices[0] >= vertexCount || tri.indices[1] >= vertexCount || tri.indices[2] >= vertexCount)
            continue;
        const Vector3f& a = m_Vertices[tri.indices[0]].position;
        tri.area = 0.5f * Magnitude(Cross(m_Vertices[tri.indices[1]].position - a, m_Vertices[tri.indices[2]].position - a));
        // Only the kept triangles count towards the total, which must match the list that
        // StartOnMesh walks.
        m_TotalArea += tri.area;
        m_Triangles.push_back(tri);
    }
    // With the largest triangles first, the linear search in StartOnMesh tends to end early.
    std::sort(m_Triangles.begin(), m_Triangles.end(), [](const ShapeMeshTriangle& x, const ShapeMeshTriangle& y) { return x.area > y.area; });
    m_HasMesh = true;
}

void ShapeModule::StartOnMesh(ParticleBuffer& ps, const ParticleSystemPlaybackState& state, const Matrix4x4f& emission, size_t first)
{
    // Without a cache the new particles keep the position and velocity they already have.
    if (!HasMeshCache())
        return;
    const size_t count = ps.GetCount();
    for (size_t i = first; i < count; ++i)
    {
        Vector3f position, normal;
        ColorRGBA32 color;
        if (placementMode == 0)
        {
            // Each vertex of the mesh is a candidate whatever the size of its triangles, so
            // densely modelled areas receive more particles.
            const ShapeMeshVertex& v = m_Vertices[random.NextU32() % m_Vertices.size()];
            position = v.position, normal = v.normal, color = v.color;
        }
        else
        {
            // Triangles are chosen in proportion to area. With areas 6, 3 and 1 and a target of 7,
            // the sums 6 and 9 select the second.
            const float target = (1.0f - random.NextFloat01()) * m_TotalArea;
            // Adding in sorted order can round to slightly less than the stored total; if the
            // target is never reached, the largest triangle is used.
            const ShapeMeshTriangle* chosen = &m_Triangles[0];
            float sum = 0.0f;
            for (const ShapeMeshTriangle& t : m_Triangles)
            {
                sum += t.area;
                if (sum >= target)
                {
                    chosen = &t;
                    break;
                }
            }
            float w[3];
            w[0] = random.NextFloat01();
            w[1] = random.NextFloat01();
            // Pairs outside the triangle are mirrored back in, which keeps the spread even: 0.8
            // and 0.7 become 0.2 and 0.3, leaving 0.5 for the third corner.
            if (w[0] + w[1] > 1.0f)
                w[0] = 1.0f - w[0], w[1] = 1.0f - w[1];
            w[2] = 1.0f - w[0] - w[1];
            if (placementMode == 1)
            {
                // Mode 1 moves the point onto an edge by giving one corner's weight to the other
                // two, so the sum stays 1: (0.5, 0.3, 0.2) with k = 2 becomes (0.6, 0.4, 0).
                const uint32_t k = random.NextU32() % 3u;
                const float half = w[k] * 0.5f;
                w[(k + 1) % 3] += half;
                w[(k + 2) % 3] += half;
                w[k] = 0.0f;
            }
            position = normal = Vector3f(0.0f, 0.0f, 0.0f);
            float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int j = 0; j < 3; ++j)
            {
                const ShapeMeshVertex& v = m_Vertices[chosen->indices[j]];
                position += v.position * w[j];
                normal += v.normal * w[j];
                rgba[0] += w[j] * float(v.color.r) / 255.0f;
                rgba[1] += w[j] * float(v.color.g) / 255.0f;
                rgba[2] += w[j] * float(v.color.b) / 255.0f;
                rgba[3] += w[j] * float(v.color.a) / 255.0f;
            }
            // Rounds to the nearest byte, so 0.5 becomes 128, and clamps sums that rounding pushes
            // above 1.
            const auto byte = [](float v) { return v > 1.0f ? uint8_t(255) : uint8_t(std::max(v, 0.0f) * 255.0f + 0.5f); };
            color = ColorRGBA32(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
        }
        PlaceParticle(state, ps, emission, i, position, normal, randomDirection);
        const ColorRGBA32 c = ps.color[i];
        // Multiplies the start colour by the mesh colour. Adding 1 before the shift makes 255 an
        // exact identity, while 0 still gives 0: 200 times 128 is (200 * 129) >> 8 = 100.
        ps.color[i] = ColorRGBA32(uint8_t((c.r * (color.r + 1u)) >> 8), uint8_t((c.g * (color.g + 1u)) >> 8), uint8_t((c.b * (color.b + 1u)) >> 8),
            uint8_t((c.a * (color.a + 1u)) >> 8));
    }
}
