#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/JobScheduler.h"

namespace
{
// An n x n cell square in the xz plane at height y, `size` across.
struct Square
{
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    Square(int n, float size, float y)
    {
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                points.emplace_back(size * float(x) / float(n), y, size * float(z) / float(n));
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                const uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n) + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
    KitClothMeshDesc Desc(uint32_t flags = kKitClothMesh16BitIndices) const
    {
        KitClothMeshDesc desc;
        desc.points = points.data();
        desc.pointCount = uint32_t(points.size());
        desc.triangles = triangles.data();
        desc.indexCount = uint32_t(triangles.size());
        desc.flags = flags;
        return desc;
    }
};

uint64_t Hash(const std::vector<Vector3f>& points)
{
    uint64_t h = 1469598103934665603ull;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(points.data());
    for (size_t i = 0; i < points.size() * sizeof(Vector3f); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

constexpr int kCells = 12;
const Vector3f kSphere(1.0f, 1.3f, 0.3f);
constexpr float kRadius = 0.5f;

// The square pinned at its two corners of the z = 0 edge, falling onto a
// sphere, with a little random wind.
std::vector<Vector3f> Drape(const KitClothMesh& mesh, int steps, float* lastMove = nullptr)
{
    KitClothSettings settings;
    settings.damping = 0.05f;
    settings.solverIterations = 8;
    settings.thickness = 0.02f;
    settings.randomAcceleration = Vector3f(0.2f, 0.0f, 0.2f);
    KitCloth cloth(mesh, settings);
    EXPECT_TRUE(cloth.AttachVertex(0, mesh.restPositions[0]));
    EXPECT_TRUE(cloth.AttachVertex(kCells, mesh.restPositions[kCells]));
    EXPECT_FALSE(cloth.AttachVertex(uint32_t(mesh.restPositions.size()), Vector3f(0, 0, 0)));
    cloth.AddSphereCollider(kSphere, kRadius);
    cloth.AddCapsuleCollider(Vector3f(-1, -3, -1), Vector3f(3, -3, 3), 0.25f);
    std::vector<Vector3f> before;
    for (int i = 0; i < steps; ++i)
    {
        before = cloth.GetPositions();
        cloth.Simulate(1.0f / 60.0f);
    }
    if (lastMove != nullptr)
    {
        *lastMove = 0.0f;
        for (size_t i = 0; i < before.size(); ++i)
            *lastMove = std::max(*lastMove, Magnitude(cloth.GetPositions()[i] - before[i]));
    }
    return cloth.GetPositions();
}

TEST(KitCloth, ASquarePinnedAtTwoCornersSettlesOverASphere)
{
    Square square(kCells, 2.0f, 2.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    EXPECT_EQ(mesh.stretch.size(), size_t(3 * kCells * kCells + 2 * kCells));
    EXPECT_FALSE(mesh.bending.empty());
    float lastMove = 0.0f;
    const std::vector<Vector3f> settled = Drape(mesh, 900, &lastMove);
    int touching = 0;
    for (size_t i = 0; i < settled.size(); ++i)
    {
        const Vector3f& p = settled[i];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_GE(Magnitude(p - kSphere), kRadius - 1e-3f) << i;
        touching += Magnitude(p - kSphere) < kRadius + 0.05f;
    }
    // The sphere holds part of the cloth up.
    EXPECT_GT(touching, 3);
    // The pins held, the cloth hangs below them and has come to rest.
    EXPECT_EQ(settled[0], square.points[0]);
    EXPECT_EQ(settled[kCells], square.points[kCells]);
    EXPECT_LT(settled[settled.size() / 2].y, 1.9f);
    EXPECT_LT(lastMove, 0.01f);
    // Normals of the draped cloth are unit length.
    KitClothSettings settings;
    KitCloth flat(mesh, settings);
    for (const Vector3f& n : flat.ComputeNormals())
        EXPECT_NEAR(Magnitude(n), 1.0f, 1e-5f);
}

TEST(KitCloth, TheSameSimulationTwiceGivesTheSamePositions)
{
    Square square(kCells, 2.0f, 2.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    const uint64_t first = Hash(Drape(mesh, 200));
    const uint64_t second = Hash(Drape(mesh, 200));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, Hash(Drape(mesh, 201)));
}

// Cloth scenes stepped as jobs: the same positions with no workers and with
// eight; empty scenes and steps of no length are skipped.
uint64_t SimulateScenes(const KitClothMesh& mesh, int workers)
{
    if (workers > 0)
        CreateJobScheduler(workers);
    KitClothSettings settings;
    settings.randomAcceleration = Vector3f(0.5f, 0.1f, 0.5f);
    std::vector<KitCloth> cloths;
    cloths.reserve(12);
    for (int i = 0; i < 12; ++i)
    {
        settings.randomSeed = uint32_t(i + 1);
        cloths.emplace_back(mesh, settings, Vector3f(float(i), 0, 0));
        cloths.back().AttachVertex(0, mesh.restPositions[0] + Vector3f(float(i), 0, 0));
    }
    std::vector<KitClothScene> scenes(5);
    for (size_t i = 0; i < cloths.size(); ++i)
        scenes[i % 4].AddCloth(cloths[i]); // scene 4 stays empty
    std::vector<KitClothScene*> list;
    for (KitClothScene& s : scenes)
        list.push_back(&s);
    list.push_back(nullptr);
    for (int step = 0; step < 60; ++step)
    {
        SimulateKitClothScenes(list, 1.0f / 60.0f, 1.0f);
        SimulateKitClothScenes(list, 0.0f, 1.0f);
    }
    std::vector<Vector3f> all;
    for (const KitCloth& c : cloths)
        all.insert(all.end(), c.GetPositions().begin(), c.GetPositions().end());
    if (workers > 0)
        DestroyJobScheduler();
    return Hash(all);
}

TEST(KitCloth, SceneJobsGiveTheSameResultWithAndWithoutWorkers)
{
    Square square(6, 1.0f, 1.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error));
    DestroyJobScheduler();
    EXPECT_EQ(SimulateScenes(mesh, 0), SimulateScenes(mesh, 8));
}

TEST(KitCloth, StepsOfNoLengthChangeNothing)
{
    Square square(4, 1.0f, 1.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error));
    KitClothSettings settings;
    KitCloth cloth(mesh, settings);
    const uint64_t start = Hash(cloth.GetPositions());
    for (float dt : {0.0f, -0.1f, NAN, INFINITY})
        cloth.Simulate(dt);
    EXPECT_EQ(Hash(cloth.GetPositions()), start);
}

TEST(KitCloth, CookingRefusesWhatSixteenBitIndicesCannotHold)
{
    struct Case
    {
        uint32_t points;
        uint32_t flags;
        bool cooks;
        const char* message;
    };
    const Case cases[] = {
        {65535, kKitClothMesh16BitIndices, true, ""},
        {65536, kKitClothMesh16BitIndices, false, "may not have more than 65535 vertices (it has 65536)"},
        {32767, kKitClothMesh16BitIndices | kKitClothMeshTearable, true, ""},
        {32768, kKitClothMesh16BitIndices | kKitClothMeshTearable, false, "tearable cloth mesh may not have more than 32767"},
        {3, 0, false, "16-bit indices only"},
    };
    for (const Case& c : cases)
    {
        std::vector<Vector3f> points(c.points);
        for (uint32_t i = 0; i < c.points; ++i)
            points[i] = Vector3f(float(i % 256), float(i / 256), 0.0f);
        const std::vector<uint32_t> triangles = {0, 1, 2};
        KitClothMeshDesc desc;
        desc.points = points.data();
        desc.pointCount = c.points;
        desc.triangles = triangles.data();
        desc.indexCount = 3;
        desc.flags = c.flags;
        KitClothMesh mesh;
        std::string error;
        EXPECT_EQ(CookKitClothMesh(desc, mesh, error), c.cooks) << c.points;
        if (!c.cooks)
        {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            EXPECT_TRUE(mesh.restPositions.empty());
        }
        else
            EXPECT_EQ(mesh.flags, c.flags);
    }
    // Indices past the points, a partial triangle and NaN points.
    Square square(2, 1.0f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    square.triangles[4] = uint32_t(square.points.size());
    EXPECT_FALSE(CookKitClothMesh(square.Desc(), mesh, error));
    square.triangles[4] = 0;
    square.triangles.pop_back();
    EXPECT_FALSE(CookKitClothMesh(square.Desc(), mesh, error));
    square.triangles.push_back(0);
    square.points[1].x = NAN;
    EXPECT_FALSE(CookKitClothMesh(square.Desc(), mesh, error));
}
} // namespace

namespace
{
TEST(KitCloth, SleepingClothsStayAndConstrainedVerticesKeepNearTheirTargets)
{
    Square square(4, 2.0f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    KitCloth cloth(mesh, KitClothSettings());
    const uint32_t n = uint32_t(square.points.size());

    cloth.PutToSleep();
    cloth.Simulate(0.02f);
    EXPECT_EQ(Hash(cloth.GetPositions()), Hash(square.points)) << "asleep: nothing moves";
    cloth.WakeUp();

    // Every vertex may fall 0.1 below where it started, vertex 0 not at all.
    std::vector<float> limits(n, 0.1f);
    limits[0] = 0.0f;
    EXPECT_FALSE(cloth.SetConstrainPositions(square.points.data(), limits.data(), n - 1));
    ASSERT_TRUE(cloth.SetConstrainPositions(square.points.data(), limits.data(), n));
    for (int i = 0; i < 50; ++i)
        cloth.Simulate(0.02f);
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_LE(Magnitude(cloth.GetPositions()[i] - square.points[i]), limits[i] + 1e-5f) << i;
    EXPECT_LT(cloth.GetPositions()[n - 1].y, -0.05f);

    // New positions: a count that does not match or a NaN is refused.
    std::vector<Vector3f> moved(square.points);
    for (Vector3f& p : moved)
        p.y += 1.0f;
    EXPECT_FALSE(cloth.SetPositions(moved.data(), n - 1));
    moved[3].x = std::nanf("");
    EXPECT_FALSE(cloth.SetPositions(moved.data(), n));
    moved[3].x = square.points[3].x;
    ASSERT_TRUE(cloth.SetPositions(moved.data(), n));
    EXPECT_EQ(cloth.GetPositions()[5].y, 1.0f);
    // An empty set lets the vertices go.
    EXPECT_TRUE(cloth.SetConstrainPositions(nullptr, nullptr, 0));
    for (int i = 0; i < 20; ++i)
        cloth.Simulate(0.02f);
    EXPECT_LT(cloth.GetPositions()[n - 1].y, 0.8f);
}

// A square dropped on a floor made as a convex hull (the planes of a slab)
// or as a height field lands on its top; a hull of fewer than four planes or
// a grid with a height that is not finite adds nothing, and the square falls
// through where the floor would be.
TEST(KitCloth, ConvexAndHeightFieldFloorsHoldAFallingSquare)
{
    Square square(4, 2.0f, 1.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    // The slab -5..5 x -1..0 x -5..5: dot(n, p) <= offset inside.
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float offsets[6] = {5, 5, 0, 1, 5, 5};
    // A 3 x 3 grid over -1..3 at height 0 (rows along x, columns along z).
    const std::vector<float> flat(9, 0.0f);
    std::vector<float> broken(flat);
    broken[4] = std::nanf("");
    struct Case
    {
        const char* name;
        int kind; // 0 convex, 1 height field
        uint32_t planes;
        const std::vector<float>* heights;
        bool holds;
    };
    const Case cases[] = {
        {"slab", 0, 6, nullptr, true},
        {"three planes", 0, 3, nullptr, false},
        {"flat grid", 1, 0, &flat, true},
        {"a height that is not a number", 1, 0, &broken, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KitCloth cloth(mesh, KitClothSettings());
        const float thickness = cloth.GetSettings().thickness;
        for (int i = 0; i < 60; ++i)
        {
            cloth.ClearColliders();
            if (c.kind == 0)
                cloth.AddConvexCollider(normals, offsets, c.planes);
            else
                cloth.AddHeightFieldCollider(Vector3f(-1, 0, -1), Quaternionf::identity(), 3, 3, 2.0f, 2.0f, *c.heights);
            cloth.Simulate(0.02f);
        }
        for (size_t i = 0; i < cloth.GetPositions().size(); ++i)
        {
            const float y = cloth.GetPositions()[i].y;
            if (c.holds)
            {
                EXPECT_GE(y, thickness - 1e-4f) << i;
                EXPECT_LT(y, 0.1f) << i;
            }
            else
            {
                EXPECT_LT(y, -1.0f) << i;
            }
        }
    }
}

// The bias moves the allowed sphere along the constrain normal without
// letting a vertex stray past its maximum distance, and the collision sphere
// is a backstop behind the target. A flat square with normals up, its first
// vertex pinned, falls under gravity against each setting.
TEST(KitCloth, TheBiasAndTheCollisionSphereShapeWhereConstrainedVerticesGo)
{
    Square square(4, 2.0f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    const uint32_t n = uint32_t(square.points.size());
    const std::vector<Vector3f> up(n, Vector3f(0, 1, 0));
    struct Case
    {
        const char* name;
        KitClothConstrainCoefficients c;
        bool normals;
        bool droops; // the far corner ends clearly below its target
    };
    const Case cases[] = {
        {"sphere", {0.3f, 0.0f, 0.0f, 0.0f}, true, true},
        {"outer half", {0.3f, 1.0f, 0.0f, 0.0f}, true, false},
        {"inner half", {0.3f, -1.0f, 0.0f, 0.0f}, true, true},
        {"backstop at the skin", {0.3f, 0.0f, 0.5f, 0.0f}, true, false},
        {"backstop further in", {0.3f, 0.0f, 0.5f, 0.1f}, true, true},
        {"no normals: plain sphere", {0.3f, 1.0f, 0.5f, 0.0f}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KitCloth cloth(mesh, KitClothSettings());
        std::vector<KitClothConstrainCoefficients> coefficients(n, c.c);
        coefficients[0].maxDistance = 0.0f;
        EXPECT_FALSE(cloth.SetConstrainCoefficients(coefficients.data(), n - 1));
        EXPECT_FALSE(cloth.SetConstrainNormals(up.data(), n + 1));
        ASSERT_TRUE(cloth.SetConstrainPositions(square.points.data(), n));
        ASSERT_TRUE(cloth.SetConstrainCoefficients(coefficients.data(), n));
        if (c.normals)
        {
            ASSERT_TRUE(cloth.SetConstrainNormals(up.data(), n));
        }
        for (int i = 0; i < 60; ++i)
            cloth.Simulate(0.02f);
        const float bias = c.normals ? c.c.maxDistanceBias : 0.0f;
        for (uint32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            const Vector3f p = cloth.GetPositions()[i];
            const Vector3f& t = square.points[i];
            const float m = coefficients[i].maxDistance;
            EXPECT_LE(Magnitude(p - t), m + 1e-5f);
            EXPECT_LE(Magnitude(p - (t + Vector3f(0, 1, 0) * (bias * m * 0.5f))), m * (1.0f - std::fabs(bias) * 0.5f) + 1e-5f);
            if (c.normals && c.c.collisionSphereRadius > 0.0f)
            {
                const Vector3f centre = t - Vector3f(0, 1, 0) * (c.c.collisionSphereRadius + c.c.collisionSphereDistance);
                EXPECT_GE(Magnitude(p - centre), c.c.collisionSphereRadius - 0.01f);
            }
        }
        const float far = cloth.GetPositions()[n - 1].y;
        if (c.droops)
        {
            EXPECT_LT(far, -0.08f);
        }
        else
        {
            EXPECT_GT(far, -0.04f);
        }
    }
}
} // namespace

namespace
{
bool AllFinite(const std::vector<Vector3f>& points)
{
    for (const Vector3f& p : points)
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            return false;
    return true;
}

// A square hanging from the two corners of its z = 0 edge, whose pins are
// pulled apart along x until the cloth is stretched far past its size.
struct PulledSquare
{
    Square square{6, 1.0f, 0.0f};
    KitClothMesh mesh;
    explicit PulledSquare(uint32_t flags)
    {
        std::string error;
        EXPECT_TRUE(CookKitClothMesh(square.Desc(flags), mesh, error)) << error;
    }
    void Pull(KitCloth& cloth, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            const float spread = 0.02f * float(i);
            cloth.AttachVertex(0, square.points[0] - Vector3f(spread, 0, 0));
            cloth.AttachVertex(6, square.points[6] + Vector3f(spread, 0, 0));
            cloth.Simulate(1.0f / 60.0f);
        }
    }
};

TEST(KitCloth, AnOverstretchedEdgeTearsBySplittingAVertex)
{
    PulledSquare pulled(kKitClothMesh16BitIndices | kKitClothMeshTearable);
    const uint32_t n = uint32_t(pulled.square.points.size());
    KitClothSettings settings;
    settings.tearable = true;
    settings.tearFactor = 1.5f;
    settings.maxVertices = 2 * n;
    KitCloth cloth(pulled.mesh, settings);
    const std::vector<uint16_t> before = cloth.GetTriangles();
    pulled.Pull(cloth, 120);

    const std::vector<Vector3f>& positions = cloth.GetPositions();
    const std::vector<uint16_t>& triangles = cloth.GetTriangles();
    const std::vector<uint16_t>& parents = cloth.GetParentIndices();
    ASSERT_GT(positions.size(), n) << "the cloth tore";
    ASSERT_LE(positions.size(), 2 * n);
    ASSERT_EQ(parents.size(), positions.size());
    EXPECT_TRUE(AllFinite(positions));
    EXPECT_TRUE(AllFinite(cloth.ComputeNormals()));
    ASSERT_EQ(triangles.size(), before.size()) << "tearing rewrites triangles, it adds none";
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(parents[i], i);
    std::vector<int> uses(positions.size(), 0);
    for (uint16_t v : triangles)
    {
        ASSERT_LT(v, positions.size());
        ++uses[v];
    }
    for (uint32_t v = n; v < positions.size(); ++v)
    {
        // Each copy came from an earlier vertex, and both the copy and the
        // vertex it came from keep triangles of their own.
        EXPECT_LT(parents[v], v);
        EXPECT_GT(uses[v], 0) << v;
        EXPECT_GT(uses[parents[v]], 0) << v;
    }
    // Every corner that changed names a copy whose line of parents leads
    // back to the corner it replaced, and no triangle holds a vertex twice.
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        uint16_t v = triangles[i];
        while (v >= n)
            v = parents[v];
        EXPECT_EQ(v, before[i]) << i;
    }
    for (size_t t = 0; t < triangles.size(); t += 3)
        EXPECT_TRUE(triangles[t] != triangles[t + 1] && triangles[t + 1] != triangles[t + 2] && triangles[t] != triangles[t + 2]);
    // The torn pieces no longer hold the pins together: the cloth lets them
    // go wider than its stretch limit would.
    EXPECT_GT(Magnitude(positions[6] - positions[0]), 1.5f * 1.5f);

    // The same pull repeats exactly.
    KitCloth again(pulled.mesh, settings);
    pulled.Pull(again, 120);
    EXPECT_EQ(Hash(again.GetPositions()), Hash(positions));
    EXPECT_EQ(again.GetTriangles(), triangles);
}

TEST(KitCloth, TearingNeedsATearableMeshTheFlagAndRoom)
{
    struct Case
    {
        uint32_t meshFlags;
        bool tearable;
        float tearFactor;
        uint32_t extraRoom;
        bool tears;
    };
    const Case cases[] = {
        {kKitClothMesh16BitIndices | kKitClothMeshTearable, true, 1.5f, 49, true},
        {kKitClothMesh16BitIndices, true, 1.5f, 49, false},                          // mesh not cooked tearable
        {kKitClothMesh16BitIndices | kKitClothMeshTearable, false, 1.5f, 49, false}, // flag off
        {kKitClothMesh16BitIndices | kKitClothMeshTearable, true, 1.0f, 49, false},  // a factor of 1 or less never tears
        {kKitClothMesh16BitIndices | kKitClothMeshTearable, true, 1.5f, 0, false},   // no room for copies
        {kKitClothMesh16BitIndices | kKitClothMeshTearable, true, 1.5f, 2, true},    // room for two
    };
    for (const Case& c : cases)
    {
        PulledSquare pulled(c.meshFlags);
        const uint32_t n = uint32_t(pulled.square.points.size());
        KitClothSettings settings;
        settings.tearable = c.tearable;
        settings.tearFactor = c.tearFactor;
        settings.maxVertices = n + c.extraRoom;
        KitCloth cloth(pulled.mesh, settings);
        pulled.Pull(cloth, 120);
        EXPECT_EQ(cloth.GetPositions().size() > n, c.tears) << c.meshFlags << " " << c.tearable << " " << c.tearFactor;
        EXPECT_LE(cloth.GetPositions().size(), n + c.extraRoom);
        EXPECT_TRUE(AllFinite(cloth.GetPositions()));
    }
}

// The surface of an n x n x n cube of side `size`: a closed mesh with every
// triangle facing out.
struct CubeSurface
{
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    CubeSurface(int n, float size)
    {
        std::map<int, uint32_t> index;
        auto vertex = [&](int x, int y, int z) {
            const int key = (x * (n + 1) + y) * (n + 1) + z;
            auto it = index.find(key);
            if (it != index.end())
                return it->second;
            points.emplace_back(size * float(x) / float(n), size * float(y) / float(n), size * float(z) / float(n));
            return index[key] = uint32_t(points.size() - 1);
        };
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                    {
                        // (u, v, w) walks the face: w is the fixed axis.
                        auto corner = [&](int u, int v) {
                            int c[3];
                            c[axis] = side * n;
                            c[(axis + 1) % 3] = u;
                            c[(axis + 2) % 3] = v;
                            return vertex(c[0], c[1], c[2]);
                        };
                        const uint32_t a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
                        // u x v points along +axis: counter-clockwise seen from outside on side 1.
                        if (side == 1)
                            triangles.insert(triangles.end(), {a, b, c, a, c, d});
                        else
                            triangles.insert(triangles.end(), {a, c, b, a, d, c});
                    }
    }
};

float SimulatedVolume(float pressure, bool closed)
{
    CubeSurface cube(4, 1.0f);
    if (!closed)
        cube.triangles.resize(cube.triangles.size() - 6); // one cell left open
    KitClothMeshDesc desc;
    desc.points = cube.points.data();
    desc.pointCount = uint32_t(cube.points.size());
    desc.triangles = cube.triangles.data();
    desc.indexCount = uint32_t(cube.triangles.size());
    KitClothMesh mesh;
    std::string error;
    EXPECT_TRUE(CookKitClothMesh(desc, mesh, error)) << error;
    EXPECT_EQ(mesh.closed, closed);
    KitClothSettings settings;
    settings.useGravity = false;
    settings.stretchingStiffness = 0.3f;
    settings.bendingStiffness = 0.1f;
    settings.pressure = pressure;
    KitCloth cloth(mesh, settings);
    if (closed)
    {
        EXPECT_NEAR(cloth.GetRestVolume(), 1.0f, 1e-4f);
    }
    for (int i = 0; i < 200; ++i)
        cloth.Simulate(1.0f / 60.0f);
    EXPECT_TRUE(AllFinite(cloth.GetPositions()));
    return cloth.ComputeVolume();
}

TEST(KitCloth, PressureInflatesAClosedMeshAndLeavesAnOpenOneAlone)
{
    EXPECT_NEAR(SimulatedVolume(0.0f, true), 1.0f, 0.02f) << "no pressure: the cube keeps its volume";
    const float inflated = SimulatedVolume(2.0f, true);
    EXPECT_GT(inflated, 1.3f);
    EXPECT_LT(SimulatedVolume(0.5f, true), 0.8f) << "below 1 it deflates";
    EXPECT_GT(SimulatedVolume(3.0f, true), inflated);
    EXPECT_NEAR(SimulatedVolume(2.0f, false), SimulatedVolume(0.0f, false), 1e-6f) << "an open mesh has no inside";
}

// A small square dropped onto the shoulder of a large sphere: how far it
// has slid sideways after a second.
float Slide(float friction)
{
    Square square(3, 0.3f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    EXPECT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    KitClothSettings settings;
    settings.friction = friction;
    settings.thickness = 0.01f;
    const Vector3f start(1.2f, 5.0f, -0.15f);
    KitCloth cloth(mesh, settings, start);
    cloth.AddSphereCollider(Vector3f(0, 0, 0), 5.0f);
    for (int i = 0; i < 60; ++i)
        cloth.Simulate(1.0f / 60.0f);
    EXPECT_TRUE(AllFinite(cloth.GetPositions()));
    return cloth.GetPositions()[0].x - start.x;
}

TEST(KitCloth, FrictionSlowsSlidingOverACollider)
{
    const float free = Slide(0.0f), some = Slide(0.3f), full = Slide(1.0f);
    EXPECT_GT(free, 0.05f) << "without friction the cloth slides down the slope";
    EXPECT_LT(some, free);
    EXPECT_LT(full, some);
    EXPECT_LT(full, 0.01f) << "full friction holds it where it landed";
}

// A square falling onto a sphere that belongs to a body: the impulse the
// body gets back over the first half second.
Vector3f PushOnBody(float density, float response)
{
    Square square(4, 1.0f, 1.0f);
    KitClothMesh mesh;
    std::string error;
    EXPECT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    KitClothSettings settings;
    settings.density = density;
    settings.collisionResponse = response;
    KitCloth cloth(mesh, settings, Vector3f(-0.5f, 0.0f, -0.5f));
    Vector3f total(0, 0, 0);
    for (int i = 0; i < 30; ++i)
    {
        cloth.ClearColliders();
        cloth.AddSphereCollider(Vector3f(0, 0, 0), 0.5f, 7);
        cloth.AddSphereCollider(Vector3f(5, 0, 0), 0.5f); // a static collider far away
        cloth.Simulate(1.0f / 60.0f);
        for (const KitClothBodyImpulse& entry : cloth.GetBodyImpulses())
        {
            EXPECT_EQ(entry.body, 7);
            total += entry.impulse;
        }
    }
    return total;
}

TEST(KitCloth, TwoWayCollisionPushesTheBodyInProportionToDensityAndResponse)
{
    EXPECT_EQ(PushOnBody(1.0f, 0.0f), Vector3f(0, 0, 0)) << "a response of 0 is one-way collision";
    const Vector3f push = PushOnBody(1.0f, 1.0f);
    EXPECT_LT(push.y, -0.01f) << "the cloth landing on the body pushes it down";
    EXPECT_LT(std::fabs(push.x) + std::fabs(push.z), std::fabs(push.y));
    // Twice the mass per area, or twice the response, twice the impulse.
    EXPECT_NEAR(PushOnBody(2.0f, 1.0f).y, 2.0f * push.y, 1e-4f * std::fabs(push.y) + 1e-6f);
    EXPECT_NEAR(PushOnBody(1.0f, 2.0f).y, 2.0f * push.y, 1e-4f * std::fabs(push.y) + 1e-6f);
    // The mass is the density times the area, shared by the vertices.
    KitClothMesh mesh;
    std::string error;
    Square square(4, 1.0f, 1.0f);
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error));
    KitClothSettings settings;
    settings.density = 3.0f;
    EXPECT_NEAR(KitCloth(mesh, settings).GetVertexMass() * float(square.points.size()), 3.0f, 1e-5f);
}
} // namespace

// An attachment torn away by a sudden pull lets its vertex go only when it
// is tearable and the tear factor allows tearing; the others hold.
TEST(KitCloth, AttachmentsTearLooseOnlyWhenTearableAndOverstretched)
{
    Square square(4, 1.0f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    struct Case
    {
        const char* name;
        uint32_t flags;
        float tearFactor;
        bool tears;
    };
    const Case cases[] = {
        {"tearable", kKitClothAttachmentTearable, 1.5f, true},
        {"tearable and two-way", kKitClothAttachmentTearable | kKitClothAttachmentTwoWay, 1.5f, true},
        {"not tearable", 0, 1.5f, false},
        {"two-way only", kKitClothAttachmentTwoWay, 1.5f, false},
        {"tear factor of 1", kKitClothAttachmentTearable, 1.0f, false},
        {"tear factor past the pull", kKitClothAttachmentTearable, 1000.0f, false},
    };
    for (const Case& c : cases)
    {
        KitClothSettings settings;
        settings.attachmentTearFactor = c.tearFactor;
        KitCloth cloth(mesh, settings);
        ASSERT_TRUE(cloth.AttachVertex(0, mesh.restPositions[0], c.flags, 0));
        ASSERT_TRUE(cloth.AttachVertex(4, mesh.restPositions[4]));
        cloth.Simulate(1.0f / 60.0f);
        EXPECT_TRUE(cloth.GetTornAttachments().empty()) << c.name << ": a gentle step holds";
        // The holder jumps 3 m away within a step.
        ASSERT_TRUE(cloth.AttachVertex(0, Vector3f(-3.0f, 0.0f, 0.0f), c.flags, 0));
        cloth.Simulate(1.0f / 60.0f);
        EXPECT_EQ(cloth.IsAttached(0), !c.tears) << c.name;
        EXPECT_EQ(cloth.GetTornAttachments() == std::vector<uint32_t>{0}, c.tears) << c.name;
        EXPECT_TRUE(cloth.IsAttached(4)) << c.name << ": the other pin is not tearable";
        for (int i = 0; i < 60; ++i)
            cloth.Simulate(1.0f / 60.0f);
        EXPECT_TRUE(AllFinite(cloth.GetPositions())) << c.name;
        if (c.tears)
        {
            EXPECT_LT(cloth.GetPositions()[0].y, -0.1f) << c.name << ": the freed corner falls";
        }
        else
            EXPECT_EQ(cloth.GetPositions()[0], Vector3f(-3.0f, 0.0f, 0.0f)) << c.name;
    }
}

// A two-way attachment hands its body the cloth's pull, in proportion to
// the attachment response; a one-way attachment hands it nothing.
TEST(KitCloth, TwoWayAttachmentsPullTheirBodyByTheResponse)
{
    Square square(4, 1.0f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    auto pull = [&](uint32_t flags, float response) {
        KitClothSettings settings;
        settings.attachmentResponse = response;
        settings.density = 2.0f;
        KitCloth cloth(mesh, settings);
        cloth.AttachVertex(0, mesh.restPositions[0], flags, 3);
        cloth.AttachVertex(4, mesh.restPositions[4], flags, 3);
        Vector3f total(0, 0, 0);
        for (int i = 0; i < 30; ++i)
        {
            cloth.Simulate(1.0f / 60.0f);
            for (const KitClothBodyImpulse& entry : cloth.GetBodyImpulses())
            {
                EXPECT_EQ(entry.body, 3);
                total += entry.impulse;
            }
        }
        EXPECT_TRUE(AllFinite(cloth.GetPositions()));
        return total;
    };
    const Vector3f half = pull(kKitClothAttachmentTwoWay, 0.5f);
    const Vector3f full = pull(kKitClothAttachmentTwoWay, 1.0f);
    EXPECT_LT(half.y, 0.0f) << "the hanging cloth pulls its holder down";
    EXPECT_NEAR(full.y, 2.0f * half.y, 1e-4f * std::fabs(full.y));
    EXPECT_EQ(pull(kKitClothAttachmentTwoWay, 0.0f), Vector3f(0, 0, 0));
    EXPECT_EQ(pull(kKitClothAttachmentTearable, 1.0f), Vector3f(0, 0, 0));
}

// A cloth folded flat onto itself: with self-collision its layers part to
// the thickness, without it they stay where they are.
TEST(KitCloth, SelfCollisionPartsFoldedLayers)
{
    Square square(4, 1.0f, 0.0f);
    KitClothMesh mesh;
    std::string error;
    ASSERT_TRUE(CookKitClothMesh(square.Desc(), mesh, error)) << error;
    // The far row lies on the near one: 1 mm above it, and one vertex on
    // the very spot of its partner.
    std::vector<Vector3f> folded = mesh.restPositions;
    for (int x = 0; x <= 4; ++x)
        folded[size_t(4 * 5 + x)] = folded[size_t(x)] + Vector3f(0, x == 2 ? 0.0f : 0.001f, 0);
    constexpr float kThickness = 0.05f;
    for (bool self : {false, true})
    {
        KitClothSettings settings;
        settings.useGravity = false;
        settings.stretchingStiffness = 0.0f;
        settings.bendingStiffness = 0.0f;
        settings.thickness = kThickness;
        settings.selfCollision = self;
        KitCloth cloth(mesh, settings);
        ASSERT_TRUE(cloth.SetPositions(folded.data(), uint32_t(folded.size())));
        cloth.Simulate(1.0f / 60.0f);
        ASSERT_TRUE(AllFinite(cloth.GetPositions()));
        for (int x = 0; x <= 4; ++x)
        {
            const float gap = Magnitude(cloth.GetPositions()[size_t(4 * 5 + x)] - cloth.GetPositions()[size_t(x)]);
            if (self)
            {
                EXPECT_GE(gap, kThickness - 1e-5f) << x;
            }
            else
                EXPECT_LT(gap, 0.002f) << x;
        }
    }
}
