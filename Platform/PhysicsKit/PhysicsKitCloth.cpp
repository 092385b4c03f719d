/*
 * Simulates cloth as vertices held together by distance constraints, moved by Verlet integration
 * and repeated constraint passes. Cooking checks a triangle mesh and derives stretch and bending
 * edges from it; a cloth takes working copies of these, because tearing rewrites them. A step
 * works on the current and previous positions, whose difference stands for velocity, and collects
 * impulses for the bodies it touches. Colliders and attachments are set before a step, and
 * impulses, torn attachments and normals are read after it. A scene steps its cloths one after
 * another, while separate scenes may run as parallel jobs.
 */
#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/JobScheduler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

namespace
{
// With 65535 vertices the highest index is 65534, so the index SplitVertex gives to a copy still
// fits in 16 bits.
constexpr uint32_t kMax16BitVertices = 65535;

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Scales the offset from the centre until the point lies on the surface; a point on or outside it
// stays put. With radius 2 and a point 0.5 from the centre, the offset grows by a factor of 4.
void PushOutOfSphere(Vector3f& p, const Vector3f& center, float radius)
{
    const Vector3f d = p - center;
    const float length = Magnitude(d);
    if (length >= radius)
        return;
    // A point at the very centre goes out straight up.
    p = length > 1e-6f ? center + d * (radius / length) : center + Vector3f(0, radius, 0);
}

// Edges in a stable order (sorted by their vertex pair), each with the
// third corners of the triangles that share it. True when every edge has
// exactly two triangles (a closed surface).
bool BuildClothConstraints(const std::vector<uint16_t>& triangles, const std::vector<Vector3f>& rest,
                           std::vector<KitClothMesh::Edge>& stretch, std::vector<KitClothMesh::Edge>& bending)
{
    stretch.clear();
    bending.clear();
    // SolveEdges corrects edges one by one, each seeing the moves made before it, so the edge
    // order affects the result. The sorted map makes that order depend on the mesh alone.
    std::map<std::pair<uint16_t, uint16_t>, std::vector<uint16_t>> edges;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e)
        {
            uint16_t a = triangles[t + size_t(e)], b = triangles[t + size_t((e + 1) % 3)];
            const uint16_t c = triangles[t + size_t((e + 2) % 3)];
            // A triangle that repeats a vertex has an edge without length, which is no use as a
            // constraint.
            if (a == b)
                continue;
            // Neighbouring triangles may run along their shared edge in opposite directions. With
            // the smaller index first both reach the same entry: (0, 1, 2) and (2, 1, 3) meet at
            // key (1, 2) with corners 0 and 3.
            if (a > b)
                std::swap(a, b);
            edges[{a, b}].push_back(c);
        }
    // Measured on the rest shape, so that a rebuild after a tear does not take the present stretch
    // for the new rest length.
    auto length = [&](uint16_t a, uint16_t b) { return Magnitude(rest[a] - rest[b]); };
    bool closed = !edges.empty();
    for (const auto& [pair, corners] : edges)
    {
        stretch.push_back({pair.first, pair.second, length(pair.first, pair.second)});
        // Joining the corners that face each other across an edge resists folding; in the example
        // above this links 0 and 3. A border edge has one corner and gets no link. If three or
        // more triangles share the edge, their corners are chained in triangle order.
        for (size_t i = 0; i + 1 < corners.size(); ++i)
            if (corners[i] != corners[i + 1])
                bending.push_back({corners[i], corners[i + 1], length(corners[i], corners[i + 1])});
        // A border edge has one corner and an edge where three sheets meet has three. Either one
        // leaves no clear inside, and Simulate then keeps the pressure off.
        closed = closed && corners.size() == 2;
    }
    return closed;
}

// One value per vertex, or none (count 0); any other count changes nothing.
template<class T>
bool AssignPerVertex(std::vector<T>& to, const T* from, uint32_t count, size_t vertices)
{
    if (count == 0)
    {
        to.clear();
        return true;
    }
    if (from == nullptr || count != vertices)
        return false;
    to.assign(from, from + count);
    return true;
}
} // namespace

// Checks the description and fills the mesh, or returns false with the reason in error. The output
// is reset first and filled after the last check, so a failed call leaves an empty mesh, whatever
// it held before.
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
        // 32767 vertices double to 65534, which is within the limit; 32768 would need 65536.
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
    // The indices are about to be narrowed to 16 bits and used to look up rest positions, so both
    // steps rely on this range check.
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

    out.closed = BuildClothConstraints(out.triangles, out.restPositions, out.stretch, out.bending);
    return true;
}

// Places the rest shape at the offset, with no velocity and no attachments. A random state of 0
// would stay 0 through every xorshift, so a seed of 0 is replaced by 1.
KitCloth::KitCloth(const KitClothMesh& mesh, const KitClothSettings& settings, const Vector3f& offset)
    : m_Mesh(mesh), m_Settings(settings), m_Random(settings.randomSeed != 0 ? settings.randomSeed : 1u)
{
    m_Positions.reserve(mesh.restPositions.size());
    for (const Vector3f& p : mesh.restPositions)
        m_Positions.push_back(p + offset);
    m_Previous = m_Positions;
    // The solver's weights: 1 for a free vertex, 0 for an attached one, which the solver passes
    // leave in place. They are not physical masses; m_VertexMass holds that and serves to scale
    // the impulses given to bodies.
    m_InverseMass.assign(m_Positions.size(), 1.0f);
    m_AttachFlags.assign(m_Positions.size(), 0u);
    m_AttachBody.assign(m_Positions.size(), -1);
    m_Triangles = mesh.triangles;
    m_Stretch = mesh.stretch;
    m_Bending = mesh.bending;
    m_RestPositions = mesh.restPositions;
    m_Closed = mesh.closed;
    m_Parents.resize(m_Positions.size());
    // A cooked vertex is its own parent. A copy made by SplitVertex names the vertex it was split
    // from, which may be a copy itself, so finding the cooked vertex means following parents until
    // an entry names itself.
    for (size_t i = 0; i < m_Parents.size(); ++i)
        m_Parents[i] = uint16_t(i);
    float area = 0.0f;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        area += 0.5f * Magnitude(Cross(m_RestPositions[m_Triangles[t + 1]] - m_RestPositions[m_Triangles[t]],
                                       m_RestPositions[m_Triangles[t + 2]] - m_RestPositions[m_Triangles[t]]));
    // An unusable density counts as 0. The cloth still moves as usual, but the impulses it hands
    // to bodies come out as zero.
    const float density = std::isfinite(settings.density) && settings.density > 0.0f ? settings.density : 0.0f;
    // The total mass is spread evenly over the vertices: density 0.2 on an area of 2 with 100
    // vertices gives 0.004 for one vertex.
    m_VertexMass = m_Positions.empty() ? 0.0f : density * area / float(m_Positions.size());
    // ComputeVolume reads the positions and triangles, so both must be filled by now. The offset
    // they include does not change the volume of a closed, consistently wound surface.
    m_RestVolume = ComputeVolume();
}

// Pins a vertex by giving it zero inverse mass, so integration and the solver skip it. To move the
// pin, call this again with the new position. Writing the previous position too keeps the jump
// from turning into velocity. Flag bits other than two-way and tearable are dropped, and a
// negative body receives no impulses.
bool KitCloth::AttachVertex(uint32_t index, const Vector3f& position, uint32_t flags, int body)
{
    if (index >= m_Positions.size() || !Finite(position))
        return false;
    m_Positions[index] = position;
    m_Previous[index] = position;
    m_InverseMass[index] = 0.0f;
    m_AttachFlags[index] = flags & (kKitClothAttachmentTwoWay | kKitClothAttachmentTearable);
    m_AttachBody[index] = body;
    return true;
}

// Gives the vertex its weight back and forgets the body; the position stays as it is. An index out
// of range is ignored. Attachments calls this for the vertices that tear loose.
void KitCloth::FreeVertex(uint32_t index)
{
    if (index >= m_InverseMass.size())
        return;
    m_InverseMass[index] = 1.0f;
    m_AttachFlags[index] = 0;
    m_AttachBody[index] = -1;
}

void KitCloth::AddSphereCollider(const Vector3f& center, float radius, int body) { m_Spheres.push_back({center, std::max(radius, 0.0f), body}); }
void KitCloth::AddCapsuleCollider(const Vector3f& a, const Vector3f& b, float radius, int body)
{
    m_Capsules.push_back({a, b, std::max(radius, 0.0f), body});
}

void KitCloth::AddBoxCollider(const Vector3f& center, const Quaternionf& rotation, const Vector3f& halfExtents, int body)
{
    m_Boxes.push_back({center, rotation, Max(halfExtents, Vector3f(0, 0, 0)), body});
}

// The normal is computed once here and reused for each vertex tested. Its sign does not decide
// which side is solid, since pushOffTriangle takes the side from where the vertex started the
// step.
void KitCloth::AddTriangleCollider(const Vector3f& a, const Vector3f& b, const Vector3f& c, int body)
{
    const Vector3f n = Cross(b - a, c - a);
    const float length = Magnitude(n);
    // A triangle without area has no normal. Written as a negated test, the check turns away NaN
    // as well.
    if (!(length > 1e-12f) || !std::isfinite(length))
        return;
    m_TriangleColliders.push_back({a, b, c, n / length, body});
}

// Adds a hull bounded by planes, where a point is inside when Dot(normal, point) is less than the
// offset for each of them. Fewer than four planes cannot enclose a volume. Normals are stored as
// given, so they need unit length for the push in Collide to land exactly on the face.
void KitCloth::AddConvexCollider(const Vector3f* normals, const float* offsets, uint32_t planeCount, int body)
{
    if (normals == nullptr || offsets == nullptr || planeCount < 4)
        return;
    for (uint32_t i = 0; i < planeCount; ++i)
        if (!Finite(normals[i]) || !std::isfinite(offsets[i]) || !(SqrMagnitude(normals[i]) > 0.5f))
            return;
    // The start index has to be taken before the planes are appended. After a first hull with 6
    // planes, the next one starts at plane 6.
    m_Convexes.push_back({uint32_t(m_ConvexNormals.size()), planeCount, body});
    m_ConvexNormals.insert(m_ConvexNormals.end(), normals, normals + planeCount);
    m_ConvexOffsets.insert(m_ConvexOffsets.end(), offsets, offsets + planeCount);
}

// Takes a grid that owns its heights: rows run along local x, columns along local z, and heights
// point along local y. The whole collider is dropped if any value is unusable, so Collide can look
// up cells without checking again.
void KitCloth::AddHeightFieldCollider(const Vector3f& position, const Quaternionf& rotation, int rows, int columns, float rowSpacing, float columnSpacing,
                                      std::vector<float> heights, int body)
{
    if (rows < 2 || columns < 2 || heights.size() != size_t(rows) * size_t(columns) || !(rowSpacing > 0.0f) || !(columnSpacing > 0.0f) ||
        !std::isfinite(rowSpacing) || !std::isfinite(columnSpacing) || !Finite(position))
        return;
    for (float h : heights)
        if (!std::isfinite(h))
            return;
    const float length = Magnitude(rotation);
    if (!(length > 1e-6f) || !std::isfinite(length))
        return;
    m_HeightFields.push_back({position, rotation / length, rows, columns, rowSpacing, columnSpacing, std::move(heights), nullptr, body});
}

// Takes the grid from a shape and keeps a pointer to it instead of copying the heights. The shape
// must therefore stay alive until ClearColliders is called. Its pose is read once here, so a later
// move of the shape needs the collider to be added again.
void KitCloth::AddHeightFieldCollider(const KitShape& shape, int body)
{
    int rows = 0, columns = 0;
    Vector3f scale;
    if (!shape.GetHeightFieldGrid(rows, columns, scale) || rows < 2 || columns < 2 || !(scale.x > 0.0f) || !(scale.z > 0.0f) ||
        !std::isfinite(scale.x) || !std::isfinite(scale.z))
        return;
    const KitPose pose = shape.GetGlobalPose();
    const float length = Magnitude(pose.rotation);
    if (!Finite(pose.position) || !(length > 1e-6f) || !std::isfinite(length))
        return;
    m_HeightFields.push_back({pose.position, pose.rotation / length, rows, columns, scale.x, scale.z, {}, &shape, body});
}

// Samples are stored row by row: with 5 columns, row 2 and column 3 is at 13.
float KitCloth::HeightField::Height(int row, int column) const
{
    if (shape != nullptr)
        return shape->GetHeightFieldHeight(row, column);
    return heights[size_t(row) * size_t(columns) + size_t(column)];
}

void KitCloth::ClearColliders()
{
    m_Spheres.clear();
    m_Capsules.clear();
    m_Boxes.clear();
    m_TriangleColliders.clear();
    m_Convexes.clear();
    // Hulls refer to these arrays by index, so they have to be emptied together with the hull
    // list.
    m_ConvexNormals.clear();
    m_ConvexOffsets.clear();
    m_HeightFields.clear();
    // Dropping the entries here also forgets bodies that no longer have a collider; Simulate
    // merely sets their impulses to zero.
    m_BodyImpulses.clear();
}

float KitCloth::NextRandom()
{
    // xorshift32: the same seed gives the same sequence everywhere.
    m_Random ^= m_Random << 13;
    m_Random ^= m_Random >> 17;
    m_Random ^= m_Random << 5;
    // The low 24 bits fit a float exactly. They map 0 to -1, 0x7FFFFF to 0 and 0xFFFFFF to about
    // 1.
    return float(m_Random & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}

// Moves the ends of each edge towards its rest length, shared out by inverse mass. At rest length
// 1, length 1.5 and full stiffness, two free ends move 0.25 each; if one is attached, the other
// moves the whole 0.5. Positions change at once, so later edges in the list work with the
// corrected values.
void KitCloth::SolveEdges(const std::vector<KitClothMesh::Edge>& edges, float stiffness)
{
    for (const KitClothMesh::Edge& e : edges)
    {
        const float wa = m_InverseMass[e.a], wb = m_InverseMass[e.b];
        const float w = wa + wb;
        // With both ends attached nothing can move, and the division by w below would fail.
        if (w == 0.0f)
            continue;
        const Vector3f d = m_Positions[e.b] - m_Positions[e.a];
        const float length = Magnitude(d);
        // An edge with no length gives no direction to push along.
        if (length <= 1e-9f)
            continue;
        const Vector3f correction = d * ((length - e.restLength) / (length * w) * stiffness);
        m_Positions[e.a] += correction * wa;
        m_Positions[e.b] -= correction * wb;
    }
}

// Adds up the signed volumes of the tetrahedra between the origin and each triangle. Parts outside
// the body cancel for a closed surface, and summing in double limits what that cancelling costs in
// precision. The sign follows the winding, at rest and in motion alike.
float KitCloth::ComputeVolume() const
{
    double volume = 0.0;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const Vector3f& a = m_Positions[m_Triangles[t]];
        const Vector3f& b = m_Positions[m_Triangles[t + 1]];
        const Vector3f& c = m_Positions[m_Triangles[t + 2]];
        volume += double(Dot(a, Cross(b, c)));
    }
    return float(volume / 6.0);
}

void KitCloth::SolvePressure()
{
    // One volume constraint over the closed surface: C = V - pressure * V0,
    // with the gradient of V at each vertex the sum of (pj x pk) / 6 over
    // its triangles (i, j, k).
    const float target = m_Settings.pressure * m_RestVolume;
    // At pressure 1.2 and a rest volume of 1, a present volume of 1 gives c = -0.2, and the
    // vertices then move along the gradient, which enlarges the volume.
    const float c = ComputeVolume() - target;
    if (!std::isfinite(c) || c == 0.0f)
        return;
    // The gradient is gathered completely before any vertex moves, so all vertices answer to the
    // same shape.
    std::vector<Vector3f> gradient(m_Positions.size(), Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t i = m_Triangles[t], j = m_Triangles[t + 1], k = m_Triangles[t + 2];
        gradient[i] += Cross(m_Positions[j], m_Positions[k]) / 6.0f;
        gradient[j] += Cross(m_Positions[k], m_Positions[i]) / 6.0f;
        gradient[k] += Cross(m_Positions[i], m_Positions[j]) / 6.0f;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < gradient.size(); ++i)
        sum += m_InverseMass[i] * SqrMagnitude(gradient[i]);
    // The sum vanishes when the vertices are all attached or the surface has collapsed, and
    // dividing by it would throw the vertices far away.
    if (!(sum > 1e-12f) || !std::isfinite(sum))
        return;
    const float s = c / sum;
    for (size_t i = 0; i < gradient.size(); ++i)
        m_Positions[i] -= gradient[i] * (s * m_InverseMass[i]);
}

// Keeps one running total per body. A linear search does for a short list, and it leaves the
// entries in the order in which the bodies were first touched.
void KitCloth::AddImpulse(int body, const Vector3f& impulse)
{
    for (KitClothBodyImpulse& entry : m_BodyImpulses)
        if (entry.body == body)
        {
            entry.impulse += impulse;
            return;
        }
    m_BodyImpulses.push_back({body, impulse});
}

// Pushes free vertices out of the colliders, one collider after another, so a later one has the
// last word where they overlap. Impulses add up over the solver passes, while contact normals are
// recorded in the last pass only. Needs dt above 0, which Simulate ensures, and m_ContactNormals
// sized to the vertices.
void KitCloth::Collide(bool last, float dt)
{
    const float thickness = std::max(m_Settings.thickness, 0.0f);
    const bool twoWay = m_Settings.collisionResponse > 0.0f && std::isfinite(m_Settings.collisionResponse);
    // Each push of a vertex out of a body's collider changes that vertex's
    // momentum by mass * push / dt; the body takes the opposite share.
    const float impulseScale = twoWay ? -m_VertexMass * m_Settings.collisionResponse / dt : 0.0f;
    // Follows up a push. An unchanged position means there was no contact, so neither a normal nor
    // an impulse is recorded. With mass 0.01, response 1, dt 0.02 and a push of 0.001, the body
    // receives 0.0005 in the opposite direction.
    auto moved = [&](size_t i, const Vector3f& before, const Vector3f& normal, int body) {
        const Vector3f& p = m_Positions[i];
        if (p == before)
            return;
        if (last)
            m_ContactNormals[i] = normal;
        if (twoWay && body >= 0)
            AddImpulse(body, (p - before) * impulseScale);
    };
    auto push = [&](size_t i, const Vector3f& center, float radius, int body) {
        Vector3f& p = m_Positions[i];
        const Vector3f before = p;
        PushOutOfSphere(p, center, radius + thickness);
        moved(i, before, NormalizeSafe(p - center), body);
    };
    // Out through the nearest face of the box grown by the thickness.
    auto pushOutOfBox = [&](size_t i, const Box& box) {
        Vector3f& p = m_Positions[i];
        const Vector3f local = RotateVectorByQuat(Inverse(box.rotation), p - box.center);
        const Vector3f h = box.halfExtents + Vector3f(thickness, thickness, thickness);
        const float depth[3] = {h.x - std::fabs(local.x), h.y - std::fabs(local.y), h.z - std::fabs(local.z)};
        if (!(depth[0] > 0.0f && depth[1] > 0.0f && depth[2] > 0.0f))
            return;
        // The smallest depth marks the nearest face. For half extents of 1 and thickness 0.1, the
        // local point (0.9, 0.2, 0) has depths 0.2, 0.9 and 1.1, so it leaves through +x and ends
        // at 1.1.
        const int axis = depth[0] <= depth[1] && depth[0] <= depth[2] ? 0 : (depth[1] <= depth[2] ? 1 : 2);
        Vector3f out(0, 0, 0);
        (&out.x)[axis] = (&local.x)[axis] < 0.0f ? -1.0f : 1.0f;
        const Vector3f normal = RotateVectorByQuat(box.rotation, out);
        const Vector3f before = p;
        p += normal * depth[axis];
        moved(i, before, normal, box.body);
    };
    // A vertex that crossed a triangle, or came within the thickness of it,
    // goes back to the side it started the step on.
    auto pushOffTriangle = [&](size_t i, const Triangle& t) {
        Vector3f& p = m_Positions[i];
        // The signed distance at the start of the step tells which side the vertex belongs to.
        // With thickness 0.1, going from 0.5 to -0.2 counts as crossing, and the vertex is put
        // back at +0.1.
        const float from = Dot(m_Previous[i] - t.a, t.normal);
        const float to = Dot(p - t.a, t.normal);
        const float side = from < 0.0f ? -1.0f : 1.0f;
        if (side * to >= thickness || side * from < -thickness)
            return;
        const Vector3f onPlane = p - t.normal * to;
        const Vector3f e0 = t.b - t.a, e1 = t.c - t.a, d = onPlane - t.a;
        const float d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1), d20 = Dot(d, e0), d21 = Dot(d, e1);
        const float det = d00 * d11 - d01 * d01;
        if (!(det > 0.0f))
            return;
        // Barycentric coordinates of the point projected onto the plane. Outside these bounds the
        // vertex passes beside the triangle and is left alone.
        const float v = (d11 * d20 - d01 * d21) / det, w = (d00 * d21 - d01 * d20) / det;
        if (v < 0.0f || w < 0.0f || v + w > 1.0f)
            return;
        const Vector3f before = p;
        // Even with zero thickness the vertex is set slightly off the plane, so that the next step
        // can still tell its side.
        p = onPlane + t.normal * (side * std::max(thickness, 1e-4f));
        moved(i, before, t.normal * side, t.body);
    };
    // Out through the face the vertex is least deep behind.
    auto pushOutOfConvex = [&](size_t i, const Convex& hull) {
        Vector3f& p = m_Positions[i];
        float shallowest = -std::numeric_limits<float>::infinity();
        uint32_t face = 0;
        for (uint32_t k = 0; k < hull.planeCount; ++k)
        {
            const uint32_t plane = hull.firstPlane + k;
            // Negative behind the face, which is moved outwards by the thickness. One face with
            // the vertex in front of it is enough to prove that the vertex is outside the hull.
            const float outside = Dot(m_ConvexNormals[plane], p) - m_ConvexOffsets[plane] - thickness;
            if (outside >= 0.0f)
                return;
            if (outside > shallowest)
            {
                shallowest = outside;
                face = plane;
            }
        }
        const Vector3f before = p;
        p -= m_ConvexNormals[face] * shallowest;
        moved(i, before, m_ConvexNormals[face], hull.body);
    };
    // Straight up in the grid's frame onto the surface of the cell below.
    auto pushOntoHeightField = [&](size_t i, const HeightField& field) {
        Vector3f& p = m_Positions[i];
        const Vector3f local = RotateVectorByQuat(Inverse(field.rotation), p - field.position);
        const float u = local.x / field.rowSpacing, v = local.z / field.columnSpacing;
        if (!(u >= 0.0f && v >= 0.0f && u <= float(field.rows - 1) && v <= float(field.columns - 1)))
            return;
        // The last row and column have no cell beyond them, so a vertex exactly on the far border
        // uses the cell before it, with a fraction of 1.
        const int r = std::min(int(u), field.rows - 2), c = std::min(int(v), field.columns - 2);
        const float fu = u - float(r), fv = v - float(c);
        const float h00 = field.Height(r, c), h10 = field.Height(r + 1, c), h01 = field.Height(r, c + 1), h11 = field.Height(r + 1, c + 1);
        float surface;
        Vector3f normal;
        // A cell is split along its diagonal into two flat triangles, and the larger fraction
        // tells which one lies below. With fu = 0.75, fv = 0.25, h00 = 0, h10 = 1 and h11 = 2, the
        // surface is at 0.75 + 0.25 = 1.
        if (fu >= fv)
        {
            // (r, c), (r + 1, c), (r + 1, c + 1)
            surface = h00 + (h10 - h00) * fu + (h11 - h10) * fv;
            normal = Vector3f(-(h10 - h00) / field.rowSpacing, 1.0f, -(h11 - h10) / field.columnSpacing);
        }
        else
        {
            // (r, c), (r + 1, c + 1), (r, c + 1)
            surface = h00 + (h11 - h01) * fu + (h01 - h00) * fv;
            normal = Vector3f(-(h11 - h01) / field.rowSpacing, 1.0f, -(h01 - h00) / field.columnSpacing);
        }
        const float depth = surface + thickness - local.y;
        if (!(depth > 0.0f))
            return;
        const Vector3f up = RotateVectorByQuat(field.rotation, Vector3f(0, 1, 0));
        const Vector3f before = p;
        p += up * depth;
        moved(i, before, RotateVectorByQuat(field.rotation, NormalizeSafe(normal)), field.body);
    };
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        if (m_InverseMass[i] == 0.0f)
            continue;
        for (const Sphere& s : m_Spheres)
            push(i, s.center, s.radius, s.body);
        for (const Capsule& c : m_Capsules)
        {
            const Vector3f axis = c.b - c.a;
            const float axis2 = SqrMagnitude(axis);
            // The closest point on the capsule's axis, which reduces the test to a sphere there. A
            // capsule whose ends coincide acts as a sphere at that point.
            const float t = axis2 > 0.0f ? std::clamp(Dot(m_Positions[i] - c.a, axis) / axis2, 0.0f, 1.0f) : 0.0f;
            push(i, c.a + axis * t, c.radius, c.body);
        }
        for (const Box& b : m_Boxes)
            pushOutOfBox(i, b);
        for (const Triangle& t : m_TriangleColliders)
            pushOffTriangle(i, t);
        for (const Convex& hull : m_Convexes)
            pushOutOfConvex(i, hull);
        for (const HeightField& field : m_HeightFields)
            pushOntoHeightField(i, field);
    }
}

// Shifts the position but not the previous one, so the lost sliding is also missing from the next
// step's velocity. For a move of (0.3, -0.1, 0) on a floor with normal (0, 1, 0) and friction 0.5,
// x is pulled back by 0.15. Friction 1 stops the sliding altogether.
void KitCloth::ApplyFriction()
{
    const float friction = std::clamp(m_Settings.friction, 0.0f, 1.0f);
    if (!(friction > 0.0f))
        return;
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        const Vector3f& n = m_ContactNormals[i];
        if (m_InverseMass[i] == 0.0f || SqrMagnitude(n) == 0.0f)
            continue;
        // The motion of this step along the collider's surface.
        const Vector3f move = m_Positions[i] - m_Previous[i];
        const Vector3f tangential = move - n * Dot(move, n);
        m_Positions[i] -= tangential * friction;
    }
}

void KitCloth::SolveSelfCollision()
{
    const float thickness = m_Settings.thickness;
    if (!(thickness > 0.0f) || !std::isfinite(thickness) || m_Positions.size() < 2)
        return;
    // Vertices in cells of the thickness: a pair closer than that shares a
    // cell or lies in neighbouring ones. Cells keep their vertices in index
    // order and pairs are visited in index order, so the result does not
    // depend on the hash table's layout.
    // Cell coordinates are clamped so that far-flung vertices stay within
    // the integers (they share the outermost cells).
    auto cellOf = [&](const Vector3f& p) {
        auto cell = [&](float v) { return int64_t(std::clamp(std::floor(double(v) / double(thickness)), -1e15, 1e15)); };
        return std::array<int64_t, 3>{cell(p.x), cell(p.y), cell(p.z)};
    };
    // Different cells may share a key and so a bucket. This does no harm, as the distance test
    // below discards vertices that are not close.
    auto key = [](int64_t x, int64_t y, int64_t z) {
        return uint64_t(x) * 73856093ull ^ uint64_t(y) * 19349663ull ^ uint64_t(z) * 83492791ull;
    };
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    for (uint32_t i = 0; i < m_Positions.size(); ++i)
    {
        // A value that is not finite cannot be turned into a cell number, so the pass is given up
        // before anything has moved.
        if (!Finite(m_Positions[i]))
            return;
        const auto c = cellOf(m_Positions[i]);
        cells[key(c[0], c[1], c[2])].push_back(i);
    }
    const float rest2 = thickness * thickness;
    for (uint32_t i = 0; i < m_Positions.size(); ++i)
    {
        const auto c = cellOf(m_Positions[i]);
        for (int64_t dz = -1; dz <= 1; ++dz)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx)
                {
                    const auto it = cells.find(key(c[0] + dx, c[1] + dy, c[2] + dz));
                    if (it == cells.end())
                        continue;
                    for (uint32_t j : it->second)
                    {
                        // Looking at higher indices only skips the vertex itself and keeps a pair
                        // from being handled again from its other end.
                        if (j <= i)
                            continue;
                        const float w = m_InverseMass[i] + m_InverseMass[j];
                        // Vertices that already lie within the thickness in the rest shape are
                        // left out, or a fine mesh would be forced apart against its own stretch
                        // edges. This also covers a torn copy and its parent, which share a rest
                        // position.
                        if (w == 0.0f || SqrMagnitude(m_RestPositions[i] - m_RestPositions[j]) <= rest2)
                            continue;
                        const Vector3f d = m_Positions[j] - m_Positions[i];
                        const float length2 = SqrMagnitude(d);
                        if (length2 >= rest2)
                            continue;
                        const float length = std::sqrt(length2);
                        // Two vertices on one spot part along the rest offset.
                        const Vector3f direction = length > 1e-6f ? d / length : NormalizeSafe(m_RestPositions[j] - m_RestPositions[i]);
                        // With thickness 0.1, a distance of 0.06 and two free vertices, each moves
                        // 0.02 and the gap becomes 0.1.
                        const Vector3f correction = direction * ((thickness - length) / w);
                        m_Positions[i] -= correction * m_InverseMass[i];
                        m_Positions[j] += correction * m_InverseMass[j];
                    }
                }
    }
}

// Looks at the edges between an attached and a free vertex after the solver has finished, when the
// remaining stretch shows how hard the cloth pulls. That stretch can tear the attachment, push the
// body, or both in the same step.
void KitCloth::Attachments(float dt)
{
    m_TornAttachments.clear();
    const float tearFactor = m_Settings.attachmentTearFactor;
    const bool canTear = tearFactor > 1.0f && std::isfinite(tearFactor);
    const float response = std::isfinite(m_Settings.attachmentResponse) ? std::clamp(m_Settings.attachmentResponse, 0.0f, 1.0f) : 0.0f;
    // Tears are noted first and carried out after the loop. Freeing a vertex at once would change
    // its weight, and its remaining edges would no longer count as attached.
    std::vector<bool> torn(m_Positions.size(), false);
    for (const KitClothMesh::Edge& e : m_Stretch)
        for (int side = 0; side < 2; ++side)
        {
            const uint16_t held = side == 0 ? e.a : e.b, other = side == 0 ? e.b : e.a;
            if (m_InverseMass[held] != 0.0f || m_InverseMass[other] == 0.0f || m_AttachFlags[held] == 0)
                continue;
            const Vector3f d = m_Positions[other] - m_Positions[held];
            const float length = Magnitude(d);
            if (!std::isfinite(length))
                continue;
            if ((m_AttachFlags[held] & kKitClothAttachmentTearable) != 0 && canTear && length > e.restLength * tearFactor)
                torn[held] = true;
            // The body is pulled towards the cloth by the edge's stretch,
            // as much momentum as the vertex would have gained.
            if ((m_AttachFlags[held] & kKitClothAttachmentTwoWay) != 0 && m_AttachBody[held] >= 0 && response > 0.0f &&
                length > e.restLength && length > 1e-9f)
                AddImpulse(m_AttachBody[held], d * ((length - e.restLength) / length * m_VertexMass * response / dt));
        }
    for (uint32_t i = 0; i < torn.size(); ++i)
        if (torn[i])
        {
            FreeVertex(i);
            m_TornAttachments.push_back(i);
        }
}

// Divides the triangles around a vertex between it and a new copy, and returns false if nothing
// was changed. An attached vertex is not split. The edge lists still describe the old triangles
// afterwards, so the caller has to rebuild them.
bool KitCloth::SplitVertex(uint16_t vertex, uint16_t other)
{
    if (m_InverseMass[vertex] == 0.0f)
        return false;
    // The triangles around the vertex on the far side of the plane through
    // it, normal to the stretched edge, go with a new copy of the vertex;
    // the others keep it. Both sides must keep a triangle.
    const Vector3f origin = m_Positions[vertex];
    const Vector3f direction = m_Positions[other] - origin;
    std::vector<size_t> moving;
    size_t staying = 0;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a != vertex && b != vertex && c != vertex)
            continue;
        const Vector3f centroid = (m_Positions[a] + m_Positions[b] + m_Positions[c]) / 3.0f;
        if (Dot(centroid - origin, direction) > 0.0f)
            moving.push_back(t);
        else
            ++staying;
    }
    if (moving.empty() || staying == 0)
        return false;
    // The index the copy will get once it is appended below. Tear checks the vertex limit
    // beforehand, so the cast loses nothing.
    const uint16_t copy = uint16_t(m_Positions.size());
    for (size_t t : moving)
        for (size_t k = 0; k < 3; ++k)
            if (m_Triangles[t + k] == vertex)
                m_Triangles[t + k] = copy;
    // These per-vertex arrays must grow together, since they share one index. The copy starts on
    // the same spot with the same velocity, so nothing jumps; the halves drift apart in later
    // steps. It takes over no attachment.
    m_Positions.push_back(m_Positions[vertex]);
    m_Previous.push_back(m_Previous[vertex]);
    m_InverseMass.push_back(m_InverseMass[vertex]);
    m_AttachFlags.push_back(0);
    m_AttachBody.push_back(-1);
    m_RestPositions.push_back(m_RestPositions[vertex]);
    m_ContactNormals.push_back(Vector3f(0, 0, 0));
    m_Parents.push_back(vertex);
    return true;
}

void KitCloth::Tear()
{
    const uint32_t limit = std::min<uint32_t>(m_Settings.maxVertices, kMax16BitVertices);
    if (!m_Settings.tearable || (m_Mesh.flags & kKitClothMeshTearable) == 0 || !(m_Settings.tearFactor > 1.0f) ||
        m_Positions.size() >= limit)
        return;
    // At most one tear at each vertex per step, edges in their stable order.
    std::vector<bool> touched(m_Positions.size(), false);
    bool tore = false;
    // SplitVertex does not touch m_Stretch, so the loop is not disturbed and its indices stay
    // within touched, which has the size from before the first tear.
    for (const KitClothMesh::Edge& e : m_Stretch)
    {
        if (m_Positions.size() >= limit)
            break;
        // After a split, the triangles at these vertices may belong to a copy, and the old edge
        // may no longer exist. It is judged again in the next step, with rebuilt edges.
        if (touched[e.a] || touched[e.b])
            continue;
        const float length = Magnitude(m_Positions[e.b] - m_Positions[e.a]);
        if (!(length > e.restLength * m_Settings.tearFactor))
            continue;
        // The second end is tried only if the first cannot be split, so an edge causes at most one
        // new vertex.
        if (SplitVertex(e.a, e.b) || SplitVertex(e.b, e.a))
        {
            touched[e.a] = touched[e.b] = true;
            tore = true;
        }
    }
    // Splitting opens new borders, so the edges are derived again from the changed triangles. A
    // closed cloth that is torn open also loses its pressure this way.
    if (tore)
        m_Closed = BuildClothConstraints(m_Triangles, m_RestPositions, m_Stretch, m_Bending);
}

bool KitCloth::SetPositions(const Vector3f* positions, uint32_t count)
{
    if (positions == nullptr || count != m_Positions.size())
        return false;
    // One sum tests three components, as NaN or infinity in any of them carries through. The check
    // comes before the assignment, so a refused call changes nothing.
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(positions[i].x + positions[i].y + positions[i].z))
            return false;
    m_Positions.assign(positions, positions + count);
    // With both positions equal, the cloth starts again without velocity.
    m_Previous = m_Positions;
    return true;
}

bool KitCloth::SetConstrainPositions(const Vector3f* targets, const float* maxDistance, uint32_t count)
{
    if (count == 0)
    {
        m_ConstrainTargets.clear();
        m_ConstrainCoefficients.clear();
        m_ConstrainNormals.clear();
        return true;
    }
    if (targets == nullptr || maxDistance == nullptr || count != m_Positions.size())
        return false;
    m_ConstrainTargets.assign(targets, targets + count);
    // Everything but the maximum distance goes back to its default, and the normals are dropped,
    // so the backstop sphere and the bias from earlier calls no longer apply.
    m_ConstrainCoefficients.assign(count, KitClothConstrainCoefficients());
    for (uint32_t i = 0; i < count; ++i)
        m_ConstrainCoefficients[i].maxDistance = maxDistance[i];
    m_ConstrainNormals.clear();
    return true;
}

bool KitCloth::SetConstrainPositions(const Vector3f* targets, uint32_t count)
{
    return AssignPerVertex(m_ConstrainTargets, targets, count, m_Positions.size());
}

bool KitCloth::SetConstrainCoefficients(const KitClothConstrainCoefficients* coefficients, uint32_t count)
{
    return AssignPerVertex(m_ConstrainCoefficients, coefficients, count, m_Positions.size());
}

bool KitCloth::SetConstrainNormals(const Vector3f* normals, uint32_t count)
{
    return AssignPerVertex(m_ConstrainNormals, normals, count, m_Positions.size());
}

// Keeps vertices within a distance of their targets and out of a backstop sphere behind them. It
// needs targets and coefficients for exactly the present vertex count, and otherwise does nothing.
// Normals are optional; without a usable one, the backstop and the bias are skipped for that
// vertex.
void KitCloth::Constrain()
{
    const size_t n = m_Positions.size();
    if (m_ConstrainTargets.size() != n || m_ConstrainCoefficients.size() != n)
        return;
    const bool haveNormals = m_ConstrainNormals.size() == n;
    auto finite = [](const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& target = m_ConstrainTargets[i];
        const KitClothConstrainCoefficients& c = m_ConstrainCoefficients[i];
        if (!finite(target))
            continue;
        Vector3f normal(0, 0, 0);
        if (haveNormals && finite(m_ConstrainNormals[i]))
        {
            const float length = Magnitude(m_ConstrainNormals[i]);
            if (length > 1e-5f)
                normal = m_ConstrainNormals[i] / length;
        }
        const bool oriented = SqrMagnitude(normal) > 0.0f;
        Vector3f& p = m_Positions[i];
        // The backstop first, so that the maximum distance, applied last,
        // holds exactly whatever the sphere asked for.
        const float radius = c.collisionSphereRadius;
        if (oriented && radius > 0.0f && std::isfinite(radius) && std::isfinite(c.collisionSphereDistance))
        {
            // The sphere lies behind the target, its surface at collisionSphereDistance from it.
            // Radius 1 and distance 0.2 put the centre 1.2 behind, so the vertex can sink at most
            // 0.2 straight back.
            const Vector3f centre = target - normal * (radius + c.collisionSphereDistance);
            const Vector3f d = p - centre;
            const float length = Magnitude(d);
            if (length < radius)
                p = centre + (length > 1e-6f ? d * (radius / length) : normal * radius);
        }
        const float limit = c.maxDistance;
        // A negative or non-finite limit means no limit for this vertex, while 0 holds it exactly
        // on its target.
        if (!(limit >= 0.0f) || !std::isfinite(limit))
            continue;
        const float bias = oriented && std::isfinite(c.maxDistanceBias) ? std::clamp(c.maxDistanceBias, -1.0f, 1.0f) : 0.0f;
        // The bias moves the allowed sphere along the normal and shrinks it to match. With limit 2
        // and bias 1, the centre is 1 in front and the reach is 1, so the vertex may go 2 forwards
        // but not backwards.
        const Vector3f centre = target + normal * (bias * limit * 0.5f);
        const float reach = limit * (1.0f - std::fabs(bias) * 0.5f);
        const Vector3f d = p - centre;
        const float length = Magnitude(d);
        if (length > reach)
            p = centre + (length > 0.0f ? d * (reach / length) : Vector3f(0, 0, 0));
    }
}

// Advances the cloth by one step; a bad dt or a sleeping cloth leaves it untouched. Friction
// follows the solver because it needs the last pass's contact normals. Constrain comes after the
// colliders and so overrules them, and Attachments measures the edges before Tear rebuilds them.
void KitCloth::Simulate(float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt) || m_Sleeping)
        return;
    // Totals start from zero in each step, but the entries stay, so a body touched earlier may be
    // listed with a zero impulse.
    for (KitClothBodyImpulse& entry : m_BodyImpulses)
        entry.impulse = Vector3f(0, 0, 0);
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
        // With current 1.0, previous 0.9, keep 0.99, acceleration -10 and dt 0.1, the new value is
        // 1.0 + 0.099 - 0.1 = 0.999. Damping acts per step, not per second, so its effect depends
        // on the step rate.
        m_Positions[i] = current + (current - m_Previous[i]) * keep + a * (dt * dt);
        m_Previous[i] = current;
    }
    // At least one pass must run, because Collide records the contact normals in the last one.
    // Stiffness applies per pass: 0.5 over 4 passes leaves 0.0625 of a lone edge's error.
    const int iterations = std::clamp(m_Settings.solverIterations, 1, 100);
    const float stretch = std::clamp(m_Settings.stretchingStiffness, 0.0f, 1.0f);
    const float bend = std::clamp(m_Settings.bendingStiffness, 0.0f, 1.0f);
    const bool pressure = m_Closed && m_Settings.pressure > 0.0f && std::isfinite(m_Settings.pressure) && m_RestVolume != 0.0f;
    m_ContactNormals.assign(m_Positions.size(), Vector3f(0, 0, 0));
    for (int k = 0; k < iterations; ++k)
    {
        SolveEdges(m_Stretch, stretch);
        SolveEdges(m_Bending, bend);
        if (pressure)
            SolvePressure();
        if (m_Settings.selfCollision)
            SolveSelfCollision();
        Collide(k + 1 == iterations, dt);
    }
    ApplyFriction();
    Constrain();
    Attachments(dt);
    Tear();
}

// The cross products are added without normalising, so larger triangles weigh more. A vertex whose
// sum is almost zero gets a zero normal instead of an arbitrary direction.
std::vector<Vector3f> KitCloth::ComputeNormals() const
{
    std::vector<Vector3f> normals(m_Positions.size(), Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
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

// Takes the pointer out of the list and keeps the order of the others; the cloth itself is not
// destroyed.
void KitClothScene::RemoveCloth(KitCloth& cloth) { m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end()); }

void KitClothScene::Simulate(float dt, float gravityScale)
{
    for (KitCloth* cloth : m_Cloths)
    {
        KitClothSettings& settings = cloth->GetSettings();
        const Vector3f gravity = settings.gravity;
        // The scene's gravity stands in for the cloth's own during the step, and the caller's
        // setting is put back afterwards. Since settings and cloth are written here, a cloth must
        // not belong to two scenes that run at once.
        settings.gravity = m_Gravity * gravityScale;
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

// Steps the scenes that have cloths, in parallel where the scheduler allows it, and returns when
// they are done. A scene should be listed once, or two jobs would step it at the same time.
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
    // The jobs receive pointers into the vector, which is why it is complete before the first one
    // is submitted. Without a group, or when a submission is refused, the scene is simulated right
    // here.
    for (ClothSceneJob& job : jobs)
        if (group < 0 || !scheduler->SubmitJob(group, &SimulateClothSceneJob, &job, nullptr))
            SimulateClothSceneJob(&job);
    // The job data lives in this function, so it may not return while jobs are still running.
    if (group >= 0)
        scheduler->WaitForGroup(group);
}
