#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include "Runtime/Core/JobScheduler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace
{
constexpr uint32_t kMax16BitVertices = 65535;

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void PushOutOfSphere(Vector3f& p, const Vector3f& center, float radius)
{
    const Vector3f d = p - center;
    const float length = Magnitude(d);
    if (length >= radius)
        return;
    // A point at the very centre goes out straight up.
    p = length > 1e-6f ? center + d * (radius / length) : center + Vector3f(0, radius, 0);
}
} // namespace

bool CookKitClothMesh(const KitClothMeshDesc& desc, KitClothMesh& out, std::string& error)
{
    out = KitClothMesh();
    if (desc.points == nullptr || desc.pointCount == 0 || desc.triangles == nullptr || desc.indexCount == 0)
    {
        error = "a cloth mesh needs points and triangles";
        return false;
    }
    if ((desc.flags & kKitClothMesh16BitIndices) == 0)
    {
        error = "cloth meshes are cooked with 16-bit indices only";
        return false;
    }
    if (desc.pointCount > kMax16BitVertices)
    {
        error = "a cloth mesh with 16-bit indices may not have more than 65535 vertices (it has " + std::to_string(desc.pointCount) + ")";
        return false;
    }
    // Tearing may double the vertices: the copies need 16-bit indices too.
    if ((desc.flags & kKitClothMeshTearable) != 0 && uint64_t(desc.pointCount) * 2 > kMax16BitVertices)
    {
        error = "a tearable cloth mesh may not have more than 32767 vertices (it has " + std::to_string(desc.pointCount) + ")";
        return false;
    }
    if (desc.indexCount % 3 != 0)
    {
        error = "the cloth mesh's index count is not a multiple of 3";
        return false;
    }
    for (uint32_t i = 0; i < desc.pointCount; ++i)
        if (!Finite(desc.points[i]))
        {
            error = "a cloth mesh point is not finite";
            return false;
        }
    for (uint32_t i = 0; i < desc.indexCount; ++i)
        if (desc.triangles[i] >= desc.pointCount)
        {
            error = "a cloth mesh index refers past its points";
            return false;
        }
    out.flags = desc.flags;
    out.restPositions.assign(desc.points, desc.points + desc.pointCount);
    out.triangles.resize(desc.indexCount);
    for (uint32_t i = 0; i < desc.indexCount; ++i)
        out.triangles[i] = uint16_t(desc.triangles[i]);

    // Edges in a stable order (sorted by their vertex pair), each with the
    // third corners of the triangles that share it.
    std::map<std::pair<uint16_t, uint16_t>, std::vector<uint16_t>> edges;
    for (size_t t = 0; t + 2 < out.triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e)
        {
            uint16_t a = out.triangles[t + size_t(e)], b = out.triangles[t + size_t((e + 1) % 3)];
            const uint16_t c = out.triangles[t + size_t((e + 2) % 3)];
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            edges[{a, b}].push_back(c);
        }
    auto length = [&](uint16_t a, uint16_t b) { return Magnitude(out.restPositions[a] - out.restPositions[b]); };
    for (const auto& [pair, corners] : edges)
    {
        out.stretch.push_back({pair.first, pair.second, length(pair.first, pair.second)});
        for (size_t i = 0; i + 1 < corners.size(); ++i)
            if (corners[i] != corners[i + 1])
                out.bending.push_back({corners[i], corners[i + 1], length(corners[i], corners[i + 1])});
    }
    return true;
}

KitCloth::KitCloth(const KitClothMesh& mesh, const KitClothSettings& settings, const Vector3f& offset)
    : m_Mesh(mesh), m_Settings(settings), m_Random(settings.randomSeed != 0 ? settings.randomSeed : 1u)
{
    m_Positions.reserve(mesh.restPositions.size());
    for (const Vector3f& p : mesh.restPositions)
        m_Positions.push_back(p + offset);
    m_Previous = m_Positions;
    m_InverseMass.assign(m_Positions.size(), 1.0f);
}

bool KitCloth::AttachVertex(uint32_t index, const Vector3f& position)
{
    if (index >= m_Positions.size() || !Finite(position))
        return false;
    m_Positions[index] = position;
    m_Previous[index] = position;
    m_InverseMass[index] = 0.0f;
    return true;
}

void KitCloth::FreeVertex(uint32_t index)
{
    if (index < m_InverseMass.size())
        m_InverseMass[index] = 1.0f;
}

void KitCloth::AddSphereCollider(const Vector3f& center, float radius) { m_Spheres.push_back({center, std::max(radius, 0.0f)}); }
void KitCloth::AddCapsuleCollider(const Vector3f& a, const Vector3f& b, float radius) { m_Capsules.push_back({a, b, std::max(radius, 0.0f)}); }

void KitCloth::ClearColliders()
{
    m_Spheres.clear();
    m_Capsules.clear();
}

float KitCloth::NextRandom()
{
    // xorshift32: the same seed gives the same sequence everywhere.
    m_Random ^= m_Random << 13;
    m_Random ^= m_Random >> 17;
    m_Random ^= m_Random << 5;
    return float(m_Random & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}

void KitCloth::SolveEdges(const std::vector<KitClothMesh::Edge>& edges, float stiffness)
{
    for (const KitClothMesh::Edge& e : edges)
    {
        const float wa = m_InverseMass[e.a], wb = m_InverseMass[e.b];
        const float w = wa + wb;
        if (w == 0.0f)
            continue;
        const Vector3f d = m_Positions[e.b] - m_Positions[e.a];
        const float length = Magnitude(d);
        if (length <= 1e-9f)
            continue;
        const Vector3f correction = d * ((length - e.restLength) / (length * w) * stiffness);
        m_Positions[e.a] += correction * wa;
        m_Positions[e.b] -= correction * wb;
    }
}

void KitCloth::Collide()
{
    const float thickness = std::max(m_Settings.thickness, 0.0f);
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        if (m_InverseMass[i] == 0.0f)
            continue;
        Vector3f& p = m_Positions[i];
        for (const Sphere& s : m_Spheres)
            PushOutOfSphere(p, s.center, s.radius + thickness);
        for (const Capsule& c : m_Capsules)
        {
            const Vector3f axis = c.b - c.a;
            const float axis2 = SqrMagnitude(axis);
            const float t = axis2 > 0.0f ? std::clamp(Dot(p - c.a, axis) / axis2, 0.0f, 1.0f) : 0.0f;
            PushOutOfSphere(p, c.a + axis * t, c.radius + thickness);
        }
    }
}

bool KitCloth::SetPositions(const Vector3f* positions, uint32_t count)
{
    if (positions == nullptr || count != m_Positions.size())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(positions[i].x + positions[i].y + positions[i].z))
            return false;
    m_Positions.assign(positions, positions + count);
    m_Previous = m_Positions;
    return true;
}

bool KitCloth::SetConstrainPositions(const Vector3f* targets, const float* maxDistance, uint32_t count)
{
    if (count == 0)
    {
        m_ConstrainTargets.clear();
        m_ConstrainDistances.clear();
        return true;
    }
    if (targets == nullptr || maxDistance == nullptr || count != m_Positions.size())
        return false;
    m_ConstrainTargets.assign(targets, targets + count);
    m_ConstrainDistances.assign(maxDistance, maxDistance + count);
    return true;
}

void KitCloth::Simulate(float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt) || m_Sleeping)
        return;
    Vector3f acceleration = m_Settings.externalAcceleration;
    if (m_Settings.useGravity)
        acceleration += m_Settings.gravity;
    const float keep = 1.0f - std::clamp(m_Settings.damping, 0.0f, 1.0f);
    const bool random = SqrMagnitude(m_Settings.randomAcceleration) > 0.0f;
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        if (m_InverseMass[i] == 0.0f)
            continue;
        Vector3f a = acceleration;
        if (random)
            a += Vector3f(NextRandom() * m_Settings.randomAcceleration.x, NextRandom() * m_Settings.randomAcceleration.y,
                          NextRandom() * m_Settings.randomAcceleration.z);
        const Vector3f current = m_Positions[i];
        m_Positions[i] = current + (current - m_Previous[i]) * keep + a * (dt * dt);
        m_Previous[i] = current;
    }
    const int iterations = std::clamp(m_Settings.solverIterations, 1, 100);
    const float stretch = std::clamp(m_Settings.stretchingStiffness, 0.0f, 1.0f);
    const float bend = std::clamp(m_Settings.bendingStiffness, 0.0f, 1.0f);
    for (int k = 0; k < iterations; ++k)
    {
        SolveEdges(m_Mesh.stretch, stretch);
        SolveEdges(m_Mesh.bending, bend);
        Collide();
    }
    if (m_ConstrainTargets.size() == m_Positions.size())
        for (size_t i = 0; i < m_Positions.size(); ++i)
        {
            const float limit = m_ConstrainDistances[i];
            if (!(limit >= 0.0f) || !std::isfinite(m_ConstrainTargets[i].x + m_ConstrainTargets[i].y + m_ConstrainTargets[i].z))
                continue;
            const Vector3f d = m_Positions[i] - m_ConstrainTargets[i];
            const float length = Magnitude(d);
            if (length > limit)
                m_Positions[i] = m_ConstrainTargets[i] + (length > 0.0f ? d * (limit / length) : Vector3f(0, 0, 0));
        }
}

std::vector<Vector3f> KitCloth::ComputeNormals() const
{
    std::vector<Vector3f> normals(m_Positions.size(), Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < m_Mesh.triangles.size(); t += 3)
    {
        const uint16_t a = m_Mesh.triangles[t], b = m_Mesh.triangles[t + 1], c = m_Mesh.triangles[t + 2];
        const Vector3f n = Cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3f& n : normals)
    {
        const float length = Magnitude(n);
        n = length > 1e-5f ? n / length : Vector3f(0, 0, 0);
    }
    return normals;
}

void KitClothScene::RemoveCloth(KitCloth& cloth) { m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end()); }

void KitClothScene::Simulate(float dt, float gravityScale)
{
    for (KitCloth* cloth : m_Cloths)
    {
        KitClothSettings& settings = cloth->GetSettings();
        const Vector3f gravity = settings.gravity;
        settings.gravity = gravity * gravityScale;
        cloth->Simulate(dt);
        settings.gravity = gravity;
    }
}

namespace
{
struct ClothSceneJob
{
    KitClothScene* scene;
    float deltaTime;
    float gravityScale;
};

void* SimulateClothSceneJob(void* data)
{
    const ClothSceneJob& job = *static_cast<const ClothSceneJob*>(data);
    job.scene->Simulate(job.deltaTime, job.gravityScale);
    return nullptr;
}
} // namespace

void SimulateKitClothScenes(const std::vector<KitClothScene*>& scenes, float dt, float gravityScale)
{
    if (!(dt > 0.0f) || !std::isfinite(dt) || !std::isfinite(gravityScale))
        return;
    std::vector<ClothSceneJob> jobs;
    for (KitClothScene* scene : scenes)
        if (scene != nullptr && !scene->IsEmpty())
            jobs.push_back({scene, dt, gravityScale});
    if (jobs.empty())
        return;
    JobScheduler* scheduler = GetJobScheduler();
    const int group = scheduler != nullptr ? scheduler->BeginGroup(int(jobs.size())) : -1;
    for (ClothSceneJob& job : jobs)
        if (group < 0 || !scheduler->SubmitJob(group, &SimulateClothSceneJob, &job, nullptr))
            SimulateClothSceneJob(&job);
    if (group >= 0)
        scheduler->WaitForGroup(group);
}
