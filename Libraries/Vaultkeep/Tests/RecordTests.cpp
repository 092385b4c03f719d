// The stored bytes of the asset and component records, how a reader honours
// their property counts and stored flags, and damaged records.
#include <gtest/gtest.h>
#include <deque>
#include <vector>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Records.h"

namespace recordtest
{
using Bytes = std::vector<uint8_t>;

Vx2Settings RecordMemorySettings()
{
    Vx2Settings s;
    s.saveLocation = Vx2Settings::Memory;
    return s;
}

template<class T>
Bytes Body(const T& value, Vx2Settings settings = RecordMemorySettings())
{
    Vx2Writer writer(settings);
    Vx2Body::WriteElement(writer, value);
    Vx2Bytes bytes;
    writer.Stream().ReadAllBytes(bytes);
    return Bytes(bytes.begin(), bytes.end());
}

template<class T>
Vx2Error ReadBody(const Bytes& bytes, T& out, Vx2Reader** keep = nullptr)
{
    static std::deque<Vx2Reader> readers;
    Vx2Reader& reader = readers.emplace_back(bytes.data(), bytes.size(), RecordMemorySettings());
    if (keep)
        *keep = &reader;
    Vx2Body::ReadElement(reader, out);
    return reader.Status();
}

Vx2TextureRecord SomeTexture()
{
    Vx2TextureRecord t;
    t.png = {0x89, 'P', 'N', 'G'};
    t.filterMode = 2;
    t.anisoLevel = 4;
    t.wrapMode = 1;
    t.mipMapBias = -0.5f;
    return t;
}

Vx2MeshRecord SomeMesh()
{
    Vx2MeshRecord m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.triangles = {0, 1, 2};
    m.hasSubmeshes = true;
    m.submeshes = {{0, 1, 2}};
    m.hasSkinning = true;
    m.bindposes = {Matrix4x4f::identity()};
    m.boneWeights = {{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0}};
    m.hasNormals = m.hasUV = m.hasUV2 = m.hasTangents = m.hasColors = true;
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.uv = {{0, 0}, {1, 0}, {0, 1}};
    m.uv2 = m.uv;
    m.tangents = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    m.colors = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    return m;
}
} // namespace recordtest

using namespace recordtest;

TEST(Vx2Records, EveryRecordReadsBackAsWrittenAlsoInsideAList)
{
    Vx2Folder folder;
    Vx2TransformRecord transform{4, {1, 2, 3}, {0, 0, 0.6f, 0.8f}, {2, 2, 2}, "Player"};
    Vx2SkinnedMeshRendererRecord skinned;
    skinned.bones = {transform, transform};
    skinned.localBounds = AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3));
    skinned.quality = 2;
    skinned.mesh = SomeMesh();
    skinned.blendShapeWeights = {0.25f, 75};
    Vx2MaterialRecord material{"Test/Tint", 2, true, {1, 0.5f, 0.25f, 1}, {{"_MainTex", SomeTexture(), {0.5f, 0}, {2, 2}}}};
    Vx2SpriteRecord sprite{SomeTexture(), {0, 0, 64, 32}, {0.25f, 0.5f}, 50, "dice"};
    Vx2MeshColliderRecord meshCollider;
    meshCollider.mesh = SomeMesh();
    meshCollider.mesh.hasTangents = false;
    meshCollider.mesh.tangents.clear();
    meshCollider.convex = true;
    meshCollider.isTrigger = true;

    const auto check = [&](const auto& value, const char* name) {
        using T = std::decay_t<decltype(value)>;
        const std::string id = std::string("records?tag=") + name;
        ASSERT_EQ(kVx2Ok, Vx2::Save(value, id)) << name;
        T back{};
        ASSERT_EQ(kVx2Ok, Vx2::Load(id, back)) << name;
        EXPECT_EQ(Body(back), Body(value)) << name;
        // Two of them in a list: each record ends where the next begins.
        const std::string listId = std::string("records?tag=list") + name;
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<T>{value, value}, listId)) << name;
        std::vector<T> list;
        ASSERT_EQ(kVx2Ok, Vx2::LoadList(listId, list)) << name;
        ASSERT_EQ(list.size(), 2u) << name;
        EXPECT_EQ(Body(list[1]), Body(value)) << name;
    };
    check(SomeTexture(), "texture");
    check(SomeMesh(), "mesh");
    check(material, "material");
    check(transform, "transform");
    check(Vx2BoxColliderRecord{3, {0, 1, 0}, {1, 2, 3}, true}, "box");
    check(Vx2CapsuleColliderRecord{5, {0, 1, 0}, 0.5f, 2, 1, false}, "capsule");
    check(Vx2SphereColliderRecord{3, {1, 0, 0}, 0.75f, true}, "sphere");
    check(meshCollider, "meshcollider");
    check(skinned, "skinned");
    check(sprite, "sprite");
}

TEST(Vx2Records, PropertyCountsDecideWhatIsRead)
{
    // The writer's count 6 covers five properties; a reader reads those.
    Bytes texture = Body(SomeTexture());
    ASSERT_EQ(texture[0], 6);
    Vx2TextureRecord back;
    ASSERT_EQ(kVx2Ok, ReadBody(texture, back));
    EXPECT_EQ(back.mipMapBias, -0.5f);

    // Count 1: only the image; the other properties keep their defaults.
    Bytes onlyImage = {1, 4, 0, 0, 0, 0x89, 'P', 'N', 'G'};
    ASSERT_EQ(kVx2Ok, ReadBody(onlyImage, back));
    EXPECT_EQ(back.png, (Bytes{0x89, 'P', 'N', 'G'}));
    EXPECT_FALSE(back.Has(1));
    EXPECT_EQ(back.filterMode, 0);

    // A transform with count 3 has no tag.
    Bytes transform = Body(Vx2TransformRecord{4, {1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}, "Player"});
    transform[0] = 3;
    transform.resize(1 + 12 + 16 + 12);
    Vx2TransformRecord t;
    ASSERT_EQ(kVx2Ok, ReadBody(transform, t));
    EXPECT_EQ(t.position, Vector3f(1, 2, 3));
    EXPECT_FALSE(t.Has(3));
    EXPECT_TRUE(t.tag.empty());
}

TEST(Vx2Records, MaterialWithoutColourOrTexturesHasTheExactBytes)
{
    Vx2MaterialRecord m;
    m.shaderName = "Diffuse";
    const Bytes body = Body(m);
    Bytes name = Body(std::string("Diffuse"));
    name.insert(name.end(), {2, 0, 0, 0, 0, 0});
    EXPECT_EQ(body, name);
}

TEST(Vx2Records, MeshFlagsBelongToEachRecord)
{
    // A mesh collider's mesh goes without tangents; the mesh written after it
    // has them again.
    Vx2Writer writer(RecordMemorySettings());
    Vx2MeshColliderRecord collider;
    collider.mesh = SomeMesh();
    Vx2Body::WriteElement(writer, collider);
    EXPECT_TRUE(writer.settings.saveTangents);
    Vx2Body::WriteElement(writer, SomeMesh());
    Vx2Bytes bytes;
    writer.Stream().ReadAllBytes(bytes);
    Vx2Reader reader(bytes.data(), bytes.size(), RecordMemorySettings());
    Vx2MeshColliderRecord colliderBack;
    Vx2MeshRecord mesh;
    ASSERT_TRUE(Vx2Body::ReadElement(reader, colliderBack));
    EXPECT_FALSE(colliderBack.mesh.hasTangents);
    EXPECT_TRUE(colliderBack.mesh.tangents.empty());
    EXPECT_EQ(colliderBack.mesh.colors, SomeMesh().colors);
    ASSERT_TRUE(Vx2Body::ReadElement(reader, mesh));
    EXPECT_TRUE(mesh.hasTangents);
    EXPECT_EQ(mesh.tangents.size(), 3u);
    EXPECT_TRUE(reader.settings.saveTangents);

    // Fewer than four flag bytes: the reader's settings say which arrays
    // follow (here vertices and triangles only), and stay as they were.
    Vx2Settings bare = RecordMemorySettings();
    bare.saveNormals = bare.saveSubmeshes = bare.saveSkinning = bare.saveUV = bare.saveUV2 = false;
    bare.saveTangents = bare.saveColors = false;
    Bytes shortFlags = {2, 1, 1, 1, 0, 0, 0};
    const Bytes vertex = Body(Vector3f(1, 2, 3));
    shortFlags.insert(shortFlags.end(), vertex.begin(), vertex.end());
    shortFlags.insert(shortFlags.end(), {0, 0, 0, 0});
    Vx2Reader shortReader(shortFlags.data(), shortFlags.size(), bare);
    Vx2MeshRecord m;
    ASSERT_TRUE(Vx2Body::ReadElement(shortReader, m)) << shortReader.Status();
    EXPECT_EQ(m.vertices, std::vector<Vector3f>{Vector3f(1, 2, 3)});
    EXPECT_FALSE(m.hasNormals);
    EXPECT_EQ(shortReader.Remaining(), 0);
    EXPECT_FALSE(shortReader.settings.saveNormals);

    // Flags that switch normals off hold for that record only.
    Vx2Settings noNormals = RecordMemorySettings();
    noNormals.saveNormals = false;
    Vx2Writer w2(noNormals);
    Vx2Body::WriteElement(w2, SomeMesh());
    Vx2Bytes b2;
    w2.Stream().ReadAllBytes(b2);
    Vx2Reader r2(b2.data(), b2.size(), RecordMemorySettings());
    ASSERT_TRUE(Vx2Body::ReadElement(r2, m));
    EXPECT_FALSE(m.hasNormals);
    EXPECT_TRUE(r2.settings.saveNormals);
}

// Damaged records fail the read with a clear status and allocate nothing for
// counts the bytes cannot hold.
TEST(Vx2Records, DamagedRecordsFailCleanly)
{
    const Bytes texture = Body(SomeTexture());
    const Bytes mesh = Body(SomeMesh());
    Vx2SkinnedMeshRendererRecord skinnedValue;
    skinnedValue.bones.resize(2);
    const Bytes skinned = Body(skinnedValue);
    struct Case
    {
        const char* name;
        Bytes bytes;
        int kind;  // 0 texture, 1 mesh, 2 skinned
        Vx2Error error;
    };
    auto cut = [](Bytes b, size_t n) {
        b.resize(n);
        return b;
    };
    const Case cases[] = {
        {"empty texture", {}, 0, kVx2EndOfStream},
        {"texture cut in its image", cut(texture, 7), 0, kVx2EndOfStream},
        {"texture image larger than the bytes", {6, 0xFF, 0xFF, 0xFF, 0x7F}, 0, kVx2EndOfStream},
        {"texture image length negative", {6, 0xFF, 0xFF, 0xFF, 0xFF}, 0, kVx2InvalidData},
        {"mesh cut in its flags", cut(mesh, 5), 1, kVx2EndOfStream},
        {"mesh cut in its vertices", cut(mesh, 20), 1, kVx2EndOfStream},
        {"mesh with a huge vertex count", {7, 1, 1, 1, 1, 1, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F}, 1, kVx2EndOfStream},
        {"mesh with a negative submesh count", {7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1,
            kVx2InvalidData},
        {"skinned renderer cut in its bones", cut(skinned, 10), 2, kVx2EndOfStream},
        {"skinned renderer with an unknown lead byte", {1, 0, 0, 0, 0}, 2, kVx2InvalidData},
    };
    for (const Case& c : cases)
    {
        Vx2Error error = kVx2Ok;
        if (c.kind == 0)
        {
            Vx2TextureRecord v;
            error = ReadBody(c.bytes, v);
        }
        else if (c.kind == 1)
        {
            Vx2MeshRecord v;
            error = ReadBody(c.bytes, v);
        }
        else
        {
            Vx2SkinnedMeshRendererRecord v;
            error = ReadBody(c.bytes, v);
        }
        EXPECT_EQ(error, c.error) << c.name;
    }
}
