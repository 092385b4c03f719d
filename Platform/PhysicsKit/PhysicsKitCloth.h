#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"

class KitShape;

// Our own cloth model: a position-based solver over a triangle mesh with
// stretch constraints along the edges and bending constraints across
// shared edges, gravity, damping, external and random acceleration,
// pinned (attached) vertices that may tear loose and pull their bodies,
// sphere, capsule, box, triangle, convex and height-field colliders with
// friction and two-way impulses, pressure
// in a closed mesh, tearing and self-collision between vertices. The
// simulation is deterministic: the same mesh, settings and steps give the
// same positions bit for bit.

// Flags of an attached vertex.
enum
{
    kKitClothAttachmentTwoWay = 1,  // the attached body feels the cloth's pull
    kKitClothAttachmentTearable = 2, // the attachment lets go when overstretched
};

// Mesh flags of a cloth mesh description.
enum
{
    kKitClothMesh16BitIndices = 2,
    kKitClothMeshTearable = 0x100,
};

// How far one constrained vertex may stray from its target, and where it may
// not go. The allowed region is a sphere inside the one of radius
// `maxDistance` around the target: `maxDistanceBias` (-1..1) moves it along
// the constrain normal by bias x maxDistance / 2 and shrinks its radius to
// maxDistance x (1 - |bias| / 2), so -1 keeps the vertex on the inner half
// and 1 on the outer half. The collision sphere, centred at
// target - normal x (collisionSphereRadius + collisionSphereDistance) with
// radius collisionSphereRadius, is a region the vertex is pushed out of (a
// backstop that touches the target at distance 0). Without a usable normal
// neither the bias nor the sphere acts.
struct KitClothConstrainCoefficients
{
    float maxDistance = 0.0f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.0f;
    float collisionSphereDistance = 0.0f;
};

struct KitClothMeshDesc
{
    const Vector3f* points = nullptr;
    uint32_t pointCount = 0;
    const uint32_t* triangles = nullptr; // three per triangle
    uint32_t indexCount = 0;
    uint32_t flags = kKitClothMesh16BitIndices;
};

// A cooked cloth mesh: the rest positions, 16-bit triangles and the
// constraint topology derived from them.
struct KitClothMesh
{
    std::vector<Vector3f> restPositions;
    std::vector<uint16_t> triangles;
    struct Edge
    {
        uint16_t a, b;
        float restLength;
    };
    std::vector<Edge> stretch; // each triangle edge once
    std::vector<Edge> bending; // the far corners of two triangles sharing an edge
    bool closed = false;       // every edge shared by exactly two triangles
    uint32_t flags = 0;
};

// False, with a reason in `error`, for a description the 16-bit mesh cannot
// hold (more than 65,535 points, or a tearable mesh whose torn copies could
// pass that), indices outside the points, an index count that is not a
// multiple of 3, or non-finite points.
bool CookKitClothMesh(const KitClothMeshDesc& desc, KitClothMesh& out, std::string& error);

struct KitClothSettings
{
    float thickness = 0.01f;        // kept from colliders
    float stretchingStiffness = 1.0f; // 0..1 per iteration
    float bendingStiffness = 0.5f;  // 0..1 per iteration
    float damping = 0.01f;          // 0..1 of the velocity lost per step
    bool useGravity = true;
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    Vector3f externalAcceleration{0.0f, 0.0f, 0.0f};
    Vector3f randomAcceleration{0.0f, 0.0f, 0.0f}; // per-axis amplitude
    int solverIterations = 5;
    uint32_t randomSeed = 0x12345678u;
    // Mass per area; every vertex carries an equal share of the cloth's
    // mass. It weighs the impulses the cloth gives rigid bodies.
    float density = 1.0f;
    // Above 0, a closed mesh is held at `pressure` times its starting
    // volume; an open mesh ignores it.
    float pressure = 0.0f;
    // 0..1 of a vertex's sliding along a collider it touches lost per step.
    float friction = 0.0f;
    // Above 0, colliders added with a body tag receive the impulse the
    // cloth gives them, times this factor.
    float collisionResponse = 0.0f;
    // With a tearable mesh, an edge stretched past `tearFactor` times its
    // rest length tears at one end, while the vertex count stays within
    // `maxVertices` (never past 65,535).
    bool tearable = false;
    float tearFactor = 2.0f;
    uint32_t maxVertices = 0;
    // A tearable attachment lets its vertex go once an edge from it is
    // stretched past this factor times its rest length (above 1 to tear).
    float attachmentTearFactor = 1.5f;
    // 0..1 of the cloth's pull on a two-way attached vertex that its body
    // takes as an impulse.
    float attachmentResponse = 0.2f;
    // Vertices keep `thickness` apart from every vertex that was farther
    // than that at rest (neighbours at rest closer than that are left be).
    bool selfCollision = false;
};

// The impulse the cloth gave the colliders of one body tag in a step.
struct KitClothBodyImpulse
{
    int body;
    Vector3f impulse;
};

class KitCloth
{
public:
    // The cloth starts at the mesh's rest positions moved by `offset`. The
    // mesh is shared, not copied: it must outlive the cloth. The cloth keeps
    // its own copy of the triangles, which tearing rewrites.
    KitCloth(const KitClothMesh& mesh, const KitClothSettings& settings, const Vector3f& offset = Vector3f(0, 0, 0));

    // A pinned vertex stays where it is put; false for an index past the
    // vertices. `flags` are kKitClothAttachment bits; `body` (0 or more)
    // tags the body a two-way attachment pulls.
    bool AttachVertex(uint32_t index, const Vector3f& position, uint32_t flags = 0, int body = -1);
    void FreeVertex(uint32_t index);
    bool IsAttached(uint32_t index) const { return index < m_InverseMass.size() && m_InverseMass[index] == 0.0f; }
    // The attached vertices that tore loose in the last step, in order.
    const std::vector<uint32_t>& GetTornAttachments() const { return m_TornAttachments; }
    // `body` (0 or more) tags a collider whose body takes impulses back.
    void AddSphereCollider(const Vector3f& center, float radius, int body = -1);
    void AddCapsuleCollider(const Vector3f& a, const Vector3f& b, float radius, int body = -1);
    // An oriented box: its pose and half extents.
    void AddBoxCollider(const Vector3f& center, const Quaternionf& rotation, const Vector3f& halfExtents, int body = -1);
    // One triangle of a mesh, in world space; vertices stay on the side they
    // started the step on.
    void AddTriangleCollider(const Vector3f& a, const Vector3f& b, const Vector3f& c, int body = -1);
    // A convex hull given by its face planes in world space (dot(normal, p)
    // <= offset inside, unit normals pointing out); a vertex inside the hull
    // grown by the thickness leaves through the plane it is least deep
    // behind. Fewer than four planes, or a plane that is not finite, adds
    // nothing.
    void AddConvexCollider(const Vector3f* normals, const float* offsets, uint32_t planeCount, int body = -1);
    // A grid of heights: `heights` holds rows × columns samples, row major,
    // already scaled; sample (r, c) stands at (r × rowSpacing, height,
    // c × columnSpacing) in the frame of `pose`, each cell split along its
    // (r, c) to (r + 1, c + 1) diagonal, solid below. A vertex over the grid
    // and below the surface grown by the thickness goes up to it.
    void AddHeightFieldCollider(const Vector3f& position, const Quaternionf& rotation, int rows, int columns, float rowSpacing, float columnSpacing,
                                std::vector<float> heights, int body = -1);
    // The same over a height-field shape of a scene, read where it lies
    // without a copy of its grid: the shape must outlive the next step or
    // the next ClearColliders, whichever comes first. Other shapes add
    // nothing.
    void AddHeightFieldCollider(const KitShape& shape, int body = -1);
    void ClearColliders();
    // Per body tag, in the order the tags were first added, the impulse of
    // the last step (already scaled by the collision response).
    const std::vector<KitClothBodyImpulse>& GetBodyImpulses() const { return m_BodyImpulses; }

    // Moves every vertex to `positions` (count must match) and forgets its
    // velocity; false otherwise.
    bool SetPositions(const Vector3f* positions, uint32_t count);
    // Each vertex stays within `maxDistance[i]` of `targets[i]` after every
    // step (a negative distance leaves the vertex free); an empty set turns
    // the constraint off. False when the counts do not match the vertices.
    // The same as setting the targets and coefficients with no bias and no
    // collision sphere.
    bool SetConstrainPositions(const Vector3f* targets, const float* maxDistance, uint32_t count);
    // The three parts of the constraint one by one: the targets (an empty
    // set turns the constraint off), the coefficients and the normals the
    // bias and the collision sphere go along. The constraint acts once
    // targets and coefficients are both set for every vertex; normals are
    // optional. False, with nothing changed, when a non-empty set's count is
    // not the vertex count.
    bool SetConstrainPositions(const Vector3f* targets, uint32_t count);
    bool SetConstrainCoefficients(const KitClothConstrainCoefficients* coefficients, uint32_t count);
    bool SetConstrainNormals(const Vector3f* normals, uint32_t count);
    // A sleeping cloth does not move until woken.
    void PutToSleep() { m_Sleeping = true; }
    void WakeUp() { m_Sleeping = false; }
    bool IsSleeping() const { return m_Sleeping; }

    // One step; a step of zero or negative length (or not finite) does
    // nothing, as does a step of a sleeping cloth.
    void Simulate(float deltaTime);

    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    std::vector<Vector3f> ComputeNormals() const;
    // The current triangles (torn vertices replace their parents in the
    // triangles that went with them) and, per vertex, the vertex it was torn
    // from (its own index for the vertices of the mesh). Torn vertices come
    // after the existing ones.
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    const std::vector<uint16_t>& GetParentIndices() const { return m_Parents; }
    float GetVertexMass() const { return m_VertexMass; }
    float ComputeVolume() const;
    float GetRestVolume() const { return m_RestVolume; }
    const KitClothSettings& GetSettings() const { return m_Settings; }
    KitClothSettings& GetSettings() { return m_Settings; }

private:
    float NextRandom(); // -1..1
    void SolveEdges(const std::vector<KitClothMesh::Edge>& edges, float stiffness);
    void SolvePressure();
    void Collide(bool last, float deltaTime);
    void ApplyFriction();
    void SolveSelfCollision();
    void Attachments(float deltaTime);
    void Tear();
    bool SplitVertex(uint16_t vertex, uint16_t other);

    struct Sphere
    {
        Vector3f center;
        float radius;
        int body;
    };
    struct Capsule
    {
        Vector3f a, b;
        float radius;
        int body;
    };
    struct Box
    {
        Vector3f center;
        Quaternionf rotation;
        Vector3f halfExtents;
        int body;
    };
    struct Triangle
    {
        Vector3f a, b, c, normal;
        int body;
    };
    struct Convex
    {
        uint32_t firstPlane, planeCount;
        int body;
    };
    struct HeightField
    {
        Vector3f position;
        Quaternionf rotation;
        int rows, columns;
        float rowSpacing, columnSpacing;
        // Row major; empty when `shape` gives the heights.
        std::vector<float> heights;
        const KitShape* shape;
        int body;
        float Height(int row, int column) const;
    };
    void AddImpulse(int body, const Vector3f& impulse);

    const KitClothMesh& m_Mesh;
    std::vector<uint16_t> m_Triangles;
    std::vector<KitClothMesh::Edge> m_Stretch;
    std::vector<KitClothMesh::Edge> m_Bending;
    std::vector<Vector3f> m_RestPositions;
    std::vector<uint16_t> m_Parents;
    std::vector<Vector3f> m_ContactNormals;
    std::vector<KitClothBodyImpulse> m_BodyImpulses;
    bool m_Closed = false;
    float m_VertexMass = 1.0f;
    float m_RestVolume = 0.0f;
    KitClothSettings m_Settings;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Previous;
    std::vector<float> m_InverseMass;
    std::vector<uint32_t> m_AttachFlags;
    std::vector<int> m_AttachBody;
    std::vector<uint32_t> m_TornAttachments;
    std::vector<Sphere> m_Spheres;
    std::vector<Capsule> m_Capsules;
    std::vector<Box> m_Boxes;
    std::vector<Triangle> m_TriangleColliders;
    std::vector<Convex> m_Convexes;
    std::vector<Vector3f> m_ConvexNormals;
    std::vector<float> m_ConvexOffsets;
    std::vector<HeightField> m_HeightFields;
    void Constrain();

    std::vector<Vector3f> m_ConstrainTargets;
    std::vector<KitClothConstrainCoefficients> m_ConstrainCoefficients;
    std::vector<Vector3f> m_ConstrainNormals;
    uint32_t m_Random;
    bool m_Sleeping = false;
};

// A set of cloths stepped together: one job of the job scheduler per scene,
// scenes in parallel, the cloths of one scene in order on one thread.
class KitClothScene
{
public:
    void AddCloth(KitCloth& cloth) { m_Cloths.push_back(&cloth); }
    void RemoveCloth(KitCloth& cloth);
    bool IsEmpty() const { return m_Cloths.empty(); }
    size_t GetClothCount() const { return m_Cloths.size(); }
    // The scene's gravity acts on each of its cloths in place of the cloth's
    // own, so a change reaches cloths made before it.
    void SetGravity(const Vector3f& gravity) { m_Gravity = gravity; }
    const Vector3f& GetGravity() const { return m_Gravity; }
    // The scene's gravity scaled by `gravityScale` for this step.
    void Simulate(float deltaTime, float gravityScale = 1.0f);

private:
    std::vector<KitCloth*> m_Cloths;
    Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
};

// Steps every non-empty scene by `deltaTime` (nothing for a step that is
// not positive and finite), through the job scheduler when there is one,
// and returns once all are done. The results do not depend on the number
// of workers.
void SimulateKitClothScenes(const std::vector<KitClothScene*>& scenes, float deltaTime, float gravityScale = 1.0f);
