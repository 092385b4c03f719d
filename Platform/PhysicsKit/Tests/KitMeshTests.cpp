/*
 * Checks how triangle and convex meshes travel from a descriptor through a cooked byte stream to a
 * mesh object, and from there into a shape that rays can hit. A quad and a pyramid built by hand
 * feed most cases, so the expected counts, corners and distances can be worked out on paper.
 * Cooking fills a stream and Create reads it back; the refusal cases spoil either the descriptor
 * before cooking or the bytes before loading. A mesh that loads is released once by its creator,
 * even where a shape still uses it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitByteStream.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using kittest::ByteStream;

// The corners are 0 (0,0,0), 1 (1,0,0), 2 (1,0,1) and 3 (0,0,1). Both triangles share the diagonal
// 0-2 and are wound to face +y: for 0, 2, 1 the edge product (1,0,1) x (1,0,0) is (0,1,0). The
// downward rays further on rely on that side facing up.
const float kQuad[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
const uint16_t kQuadTriangles[] = {0, 2, 1, 0, 3, 2};

// The descriptor holds pointers into the arrays above. A test that swaps in its own array must
// keep it alive until the cook call returns.
KitTriangleMeshDesc QuadDesc()
{
    KitTriangleMeshDesc d;
    d.numVertices = 4;
    d.numTriangles = 2;
    d.points = kQuad;
    d.triangles = kQuadTriangles;
    d.flags = kKitMesh16BitIndices;
    return d;
}

// A pyramid over the square (±1, 0, ±1) with its apex at (0, 2, 0), and a
// point inside it that the hull drops.
const float kPyramid[] = {1, 0, 1, 1, 0, -1, -1, 0, -1, -1, 0, 1, 0, 2, 0, 0, 0.5f, 0};

// The flags stay at their defaults, which must already ask for the hull to be computed: a later
// case sets them to 0 and expects a refusal.
KitConvexMeshDesc PyramidDesc()
{
    KitConvexMeshDesc d;
    d.numVertices = 6;
    d.points = kPyramid;
    return d;
}
} // namespace

TEST(KitMeshes, TrianglesCookAndComeBackWithTheirWinding)
{
    for (bool flip : {false, true})
    {
        KitTriangleMeshDesc d = QuadDesc();
        if (flip)
            d.flags |= kKitMeshFlipNormals;
        ByteStream stream;
        ASSERT_TRUE(KitCookTriangleMesh(d, stream));
        KitTriangleMesh* mesh = KitTriangleMesh::Create(stream);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), 4);
        ASSERT_EQ(mesh->GetTriangleCount(), 2);
        Vector3f corners[3];
        ASSERT_TRUE(mesh->GetTriangle(1, corners));
        EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
        // Triangle 1 is given as 0, 3, 2, so its second corner is vertex 3 at (0,0,1). Flipping
        // keeps the first corner and swaps the other two, which gives 0, 2, 3 and turns the normal
        // round.
        EXPECT_EQ(corners[1], flip ? Vector3f(1, 0, 1) : Vector3f(0, 0, 1));
        EXPECT_EQ(corners[2], flip ? Vector3f(0, 0, 1) : Vector3f(1, 0, 1));
        // With two triangles the valid indices are 0 and 1, so the test tries the first index on
        // either side of that range.
        EXPECT_FALSE(mesh->GetTriangle(2, corners));
        EXPECT_FALSE(mesh->GetTriangle(-1, corners));
        KitTriangleMesh::Release(mesh);
    }
    // 32-bit indices cook the same triangles.
    const uint32_t wide[] = {0, 2, 1, 0, 3, 2};
    KitTriangleMeshDesc d = QuadDesc();
    d.triangles = wide;
    // Three 4-byte indices take 12 bytes. The stride and the cleared 16-bit flag must change
    // together with the array, because they are what tells the cooker how to read it.
    d.triangleStrideBytes = 12;
    d.flags = 0;
    ByteStream stream;
    ASSERT_TRUE(KitCookTriangleMesh(d, stream));
    KitTriangleMesh* mesh = KitTriangleMesh::Create(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
    KitTriangleMesh::Release(mesh);
}

TEST(KitMeshes, CookingRefusesWhatItCannotBuild)
{
    const uint16_t pastTheEnd[] = {0, 2, 4};
    const float nanPoints[] = {0, 0, 0, 1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1};
    // Five points are enough in number for a hull, but all have y = 0 and enclose no volume.
    const float flat[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0.5f, 0, 0.5f};
    const float line[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    struct Case
    {
        const char* name;
        bool convex;
        KitTriangleMeshDesc triangles;
        KitConvexMeshDesc hull;
    };
    // A case fills the descriptor of its own kind and leaves the other at its defaults; the convex
    // field decides which of the two is cooked.
    std::vector<Case> cases;
    KitTriangleMeshDesc d = QuadDesc();
    d.triangles = pastTheEnd;
    d.numTriangles = 1;
    cases.push_back({"an index past the vertices", false, d, {}});
    d = QuadDesc();
    // One triangle, 0, 2, 1, keeps every index inside the three points, so the NaN is the only
    // thing left to refuse.
    d.numVertices = 3;
    d.numTriangles = 1;
    d.points = nanPoints;
    cases.push_back({"a NaN point", false, d, {}});
    d = QuadDesc();
    d.numTriangles = 0;
    cases.push_back({"no triangles", false, d, {}});
    d = QuadDesc();
    // Three 16-bit indices take 6 bytes, so a step of 4 would make neighbouring triangles overlap.
    d.triangleStrideBytes = 4;
    cases.push_back({"a stride shorter than a triangle", false, d, {}});
    KitConvexMeshDesc h = PyramidDesc();
    h.points = flat;
    h.numVertices = 5;
    cases.push_back({"a flat hull", true, {}, h});
    h.points = line;
    h.numVertices = 4;
    cases.push_back({"points on a line", true, {}, h});
    h = PyramidDesc();
    h.numVertices = 3;
    cases.push_back({"three points", true, {}, h});
    h = PyramidDesc();
    h.flags = 0;
    cases.push_back({"no hull computation asked for", true, {}, h});
    for (const Case& c : cases)
    {
        LogCapture log;
        ByteStream stream;
        EXPECT_FALSE(c.convex ? KitCookConvexMesh(c.hull, stream) : KitCookTriangleMesh(c.triangles, stream)) << c.name;
        // Refused input must leave the stream empty, so partial output cannot be taken for a mesh.
        EXPECT_TRUE(stream.bytes.empty()) << c.name;
        EXPECT_TRUE(log.Contains("Cooking a")) << c.name;
    }
}

TEST(KitMeshes, HullsKeepTheirCornersAndFacePlanes)
{
    ByteStream stream;
    ASSERT_TRUE(KitCookConvexMesh(PyramidDesc(), stream));
    KitConvexMesh* hull = KitConvexMesh::Create(stream);
    ASSERT_NE(hull, nullptr);
    // Six points go in and five come out, since the point at (0, 0.5, 0) lies inside. The base
    // must also stay one square: split into two triangles it would raise the plane count to six.
    EXPECT_EQ(hull->GetVertexCount(), 5);
    EXPECT_EQ(hull->GetPlaneCount(), 5); // the square base and four sides
    bool apex = false;
    // The apex is searched for by position because the order of the hull's vertices is not part of
    // what is tested.
    for (int i = 0; i < hull->GetVertexCount(); ++i)
        apex = apex || Magnitude(hull->GetVertex(i) - Vector3f(0, 2, 0)) < 1e-5f;
    EXPECT_TRUE(apex);
    // An index past the end gives a default vector rather than a read beyond the vertices.
    EXPECT_EQ(hull->GetVertex(99), Vector3f());
    KitConvexMesh::Release(hull);

    // More than the kit keeps: a ring of 300 points around a spindle.
    std::vector<float> ring;
    for (int i = 0; i < 300; ++i)
    {
        const float a = float(i) * 6.2831853f / 300.0f;
        ring.insert(ring.end(), {std::cos(a), 0.0f, std::sin(a)});
    }
    // The two tips are added at y = 1 and y = -1, making 302 points that all lie on the hull. None
    // can be dropped as interior to get under the limit of 256.
    ring.insert(ring.end(), {0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f});
    KitConvexMeshDesc many;
    many.numVertices = 302;
    // The pointer is taken after the last insert, because growing the vector can move its storage.
    many.points = ring.data();
    LogCapture log;
    ByteStream refused;
    EXPECT_FALSE(KitCookConvexMesh(many, refused));
    EXPECT_TRUE(log.Contains("more than 256 vertices"));
}

// Cooked data is outside input: every cut and every damaged field is
// refused without reading past the data.
TEST(KitMeshes, DamagedCookedStreamsAreRefused)
{
    ByteStream triangles;
    ASSERT_TRUE(KitCookTriangleMesh(QuadDesc(), triangles));
    ByteStream hull;
    ASSERT_TRUE(KitCookConvexMesh(PyramidDesc(), hull));
    // Runs from an empty stream to one that lacks just the last byte, so each field is cut at
    // every position; the complete stream is left out.
    for (size_t cut = 0; cut < triangles.bytes.size(); ++cut)
    {
        LogCapture log;
        ByteStream s;
        s.bytes.assign(triangles.bytes.begin(), triangles.bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(KitTriangleMesh::Create(s), nullptr) << cut;
    }
    for (size_t cut = 0; cut < hull.bytes.size(); ++cut)
    {
        LogCapture log;
        ByteStream s;
        s.bytes.assign(hull.bytes.begin(), hull.bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(KitConvexMesh::Create(s), nullptr) << cut;
    }
    // Takes the bytes by value, so each case damages its own copy and the cooked original stays
    // whole. Four bytes are overwritten at the given offset, which must leave room for them.
    auto patch = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        std::memcpy(bytes.data() + at, &value, sizeof(value));
        return bytes;
    };
    const uint32_t nan = 0x7FC00000u;
    const uint32_t far = 0x447A0000u; // 1000.0f
    // Header: tag, version, two counts; then points (12 bytes each), then
    // triangles or planes.
    struct Case
    {
        const char* name;
        bool convex;
        std::vector<uint8_t> bytes;
    };
    // The header takes 16 bytes. The quad's four points take 48, so its triangles start at 64; the
    // hull's five corners take 60, so its planes start at 76. A hull with 5 corners has at most 2
    // * 5 - 4 = 6 faces, which makes 11 planes impossible.
    const Case cases[] = {
        {"another tag", false, patch(triangles.bytes, 0, 0x12345678u)},
        {"a later version", false, patch(triangles.bytes, 4, 2)},
        {"a vertex count the data does not hold", false, patch(triangles.bytes, 8, 0x00300000u)},
        {"a huge triangle count", false, patch(triangles.bytes, 12, 0xFFFFFFFFu)},
        {"no triangles", false, patch(triangles.bytes, 12, 0)},
        {"a NaN point", false, patch(triangles.bytes, 16 + 4, nan)},
        {"an index past the vertices", false, patch(triangles.bytes, 16 + 48 + 4, 4)},
        {"the tag of the other kind", true, patch(hull.bytes, 0, 0x544D4B54u)},
        {"more planes than a hull of its corners has", true, patch(hull.bytes, 12, 11)},
        {"more corners than the kit keeps", true, patch(hull.bytes, 8, 257)},
        {"a corner outside a face", true, patch(hull.bytes, 16, far)},
        {"a plane that is not of unit length", true, patch(hull.bytes, 16 + 60, far)},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ByteStream s;
        s.bytes = c.bytes;
        if (c.convex)
            EXPECT_EQ(KitConvexMesh::Create(s), nullptr) << c.name;
        else
            EXPECT_EQ(KitTriangleMesh::Create(s), nullptr) << c.name;
        EXPECT_GT(log.Count(), 0u) << c.name;
    }
}

// A mesh outlives its creator's reference while a shape uses it, and rays
// name the triangle they hit and the hull face's own normal.
TEST(KitMeshes, ShapesHoldTheirMeshesAndRaysSeeThem)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    ByteStream stream;
    ASSERT_TRUE(KitCookTriangleMesh(QuadDesc(), stream));
    KitTriangleMesh* mesh = KitTriangleMesh::Create(stream);
    ASSERT_NE(mesh, nullptr);
    KitShapeDesc d;
    d.kind = kKitShapeMesh;
    d.triangleMesh = mesh;
    d.meshFlags = kKitMeshSmoothSphereCollisions;
    KitActor* ground = scene->CreateStaticActor(d);
    ASSERT_NE(ground, nullptr);
    // From here the shape's reference keeps the mesh alive; the checks and rays below would
    // otherwise use freed memory.
    KitTriangleMesh::Release(mesh);
    KitShape* shape = ground->GetShape(0);
    EXPECT_EQ(shape->GetKind(), kKitShapeMesh);
    EXPECT_EQ(shape->GetTriangleMesh(), mesh);
    EXPECT_EQ(shape->GetMeshFlags(), uint32_t(kKitMeshSmoothSphereCollisions));
    KitRaycastHit hit;
    // The shared diagonal runs along x = z. This ray comes down at x = 0.25, z = 0.75, on the side
    // of triangle 1; the next one mirrors it and meets triangle 0.
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0.25f, 3, 0.75f), Vector3f(0, -1, 0), 10, ~0u, kKitQueryAll, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.faceID, 1);
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(0.75f, 3, 0.25f), Vector3f(0, -1, 0), 10, ~0u, kKitQueryAll, hit));
    EXPECT_EQ(hit.faceID, 0);

    ByteStream hullStream;
    ASSERT_TRUE(KitCookConvexMesh(PyramidDesc(), hullStream));
    KitConvexMesh* hull = KitConvexMesh::Create(hullStream);
    KitShapeDesc h;
    h.kind = kKitShapeConvex;
    h.convexMesh = hull;
    // Ten units along x keeps the pyramid clear of the quad, so neither shape can block the rays
    // meant for the other.
    h.localPose.position = Vector3f(10, 0, 0);
    KitActor* pyramid = scene->CreateStaticActor(h);
    ASSERT_NE(pyramid, nullptr);
    KitConvexMesh::Release(hull);
    EXPECT_EQ(pyramid->GetShape(0)->GetConvexMesh(), hull);
    // The side 2x + y = 2 (about x = 10), met at x = 10.75 by a ray at height
    // 0.5.
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(15, 0.5f, 0), Vector3f(-1, 0, 0), 10, ~0u, kKitQueryAll, hit));
    EXPECT_NEAR(hit.distance, 4.25f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, 2.0f / std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f / std::sqrt(5.0f), 1e-5f);
    EXPECT_EQ(hit.faceID, 0);
    // A ray starting inside the hull does not hit it.
    EXPECT_FALSE(pyramid->GetShape(0)->Raycast(Vector3f(10, 0.5f, 0), Vector3f(1, 0, 0), 10, hit));
    scene->ReleaseActor(pyramid);
    scene->ReleaseActor(ground);
    KitScene::Release(scene);
}
