// The stored bytes of the asset and component records, how a reader honours
// their property counts and stored flags, and damaged records.
#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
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
    // The weights of a skinned renderer's blend shapes carry no count: a
    // single value keeps them (below); inside a list they are left out, so
    // the element after one still reads as written.
    {
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<Vx2SkinnedMeshRendererRecord>{skinned, skinned}, "records?tag=weights"));
        std::vector<Vx2SkinnedMeshRendererRecord> list;
        ASSERT_EQ(kVx2Ok, Vx2::LoadList("records?tag=weights", list));
        ASSERT_EQ(list.size(), 2u);
        Vx2SkinnedMeshRendererRecord without = skinned;
        without.blendShapeWeights.clear();
        EXPECT_EQ(Body(list[0]), Body(without));
        EXPECT_EQ(Body(list[1]), Body(without));
    }
    skinned.blendShapeWeights.clear();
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

TEST(Vx2Records, MeshFlagsStayWithTheWriterAndTheReader)
{
    // A mesh collider's mesh goes without tangents, and so does every mesh
    // the writer writes after it.
    Vx2Writer writer(RecordMemorySettings());
    Vx2MeshColliderRecord collider;
    collider.mesh = SomeMesh();
    Vx2Body::WriteElement(writer, collider);
    EXPECT_FALSE(writer.settings.saveTangents);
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
    EXPECT_FALSE(mesh.hasTangents);
    EXPECT_TRUE(mesh.tangents.empty());
    EXPECT_EQ(mesh.colors, SomeMesh().colors);
    EXPECT_EQ(reader.Remaining(), 0);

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

    // A record's flags become the reader's: a record after it with too few
    // flags of its own is read with them (colours only here), though the
    // reader began with every array on.
    Vx2Settings onlyColors = bare;
    onlyColors.saveColors = true;
    Vx2Writer w2(onlyColors);
    Vx2Body::WriteElement(w2, SomeMesh());
    Vx2Bytes b2;
    w2.Stream().ReadAllBytes(b2);
    Bytes stream(b2.begin(), b2.end());
    stream.insert(stream.end(), shortFlags.begin(), shortFlags.end() - 4);
    stream.insert(stream.end(), {0, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 6});
    Vx2Reader r2(stream.data(), stream.size(), RecordMemorySettings());
    ASSERT_TRUE(Vx2Body::ReadElement(r2, m));
    EXPECT_FALSE(m.hasNormals);
    EXPECT_FALSE(r2.settings.saveNormals);
    ASSERT_TRUE(Vx2Body::ReadElement(r2, m)) << r2.Status();
    EXPECT_FALSE(m.hasNormals);
    EXPECT_FALSE(m.hasSubmeshes);
    EXPECT_EQ(m.vertices, std::vector<Vector3f>{Vector3f(1, 2, 3)});
    EXPECT_EQ(m.colors, (std::vector<ColorRGBA32>{{9, 8, 7, 6}}));
    EXPECT_EQ(r2.Remaining(), 0);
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

namespace recordtest
{
// The stored forms as the file format describes them, built byte by byte
// apart from the library: what another implementation of the format writes
// and expects. Numbers are little-endian, a bool one byte, a string its
// UTF-8 length in 7-bit groups and its bytes, an array an int32 count and
// its elements.
struct FormatBytes
{
    Bytes b;
    FormatBytes& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    FormatBytes& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    FormatBytes& F32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return I32(int32_t(u));
    }
    FormatBytes& Bool(bool v) { return U8(v ? 1 : 0); }
    FormatBytes& Str(const std::string& text)
    {
        uint32_t n = uint32_t(text.size());
        for (; n >= 0x80; n >>= 7)
            U8(uint8_t(n | 0x80));
        U8(uint8_t(n));
        b.insert(b.end(), text.begin(), text.end());
        return *this;
    }
    FormatBytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            F32(v);
        return *this;
    }
    FormatBytes& Add(const Bytes& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// Texture record: count 6, the PNG bytes counted, filter mode, anisotropic
// level, wrap mode, mip-map bias.
Bytes FormatTexture(const Bytes& png, int32_t filter, int32_t aniso, int32_t wrap, float bias)
{
    FormatBytes f;
    f.U8(6).I32(int32_t(png.size())).Add(png).I32(filter).I32(aniso).I32(wrap).F32(bias);
    return f.b;
}

// Mesh record of one triangle with the arrays its seven flags select:
// normals, uv, uv2, tangents, submeshes, skinning, colours.
Bytes FormatTriangleMesh(const bool flags[7])
{
    FormatBytes f;
    f.U8(7);
    for (int i = 0; i < 7; ++i)
        f.Bool(flags[i]);
    f.I32(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    f.I32(3).I32(0).I32(1).I32(2);
    if (flags[4])
        f.I32(1).I32(3).I32(0).I32(1).I32(2);
    if (flags[5])
    {
        f.I32(1).Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        f.I32(3);
        for (int i = 0; i < 3; ++i)
            f.I32(0).I32(0).I32(0).I32(0).Floats({1, 0, 0, 0});
    }
    if (flags[0])
        f.I32(3).Floats({0, 0, 1, 0, 0, 1, 0, 0, 1});
    if (flags[1])
        f.I32(3).Floats({0, 0, 1, 0, 0, 1});
    if (flags[2])
        f.I32(3).Floats({0, 0, 1, 0, 0, 1});
    if (flags[3])
        f.I32(3).Floats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1});
    if (flags[6])
        f.I32(3).Add({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    return f.b;
}

// Transform record: count 4, world position, world rotation, local scale, tag.
Bytes FormatTransform()
{
    FormatBytes f;
    f.U8(4).Floats({1, 2, 3}).Floats({0, 0, 0.6f, 0.8f}).Floats({2, 2, 2}).Str("Player");
    return f.b;
}

template<class T>
bool ReadsBackTo(const Bytes& stored, const Bytes& expected)
{
    T back{};
    Vx2Reader* reader = nullptr;
    if (ReadBody(stored, back, &reader) != kVx2Ok || reader->Remaining() != 0)
        return false;
    return Body(back) == expected;
}
} // namespace recordtest

// Every record, stored as the format describes it: the library reads it (to
// the last byte) and writes the same bytes from what it read, and what the
// library writes from the values is exactly that stored form.
TEST(Vx2Records, RecordsOfTheFormatReadHereAndTheReverse)
{
    const Bytes png = {0x89, 'P', 'N', 'G'};
    const bool allFlags[7] = {true, true, true, true, true, true, true};
    const bool noTangents[7] = {true, true, true, false, true, true, true};
    Vx2MeshRecord mesh = SomeMesh();

    Vx2SkinnedMeshRendererRecord skinned;
    skinned.bones = {Vx2TransformRecord{4, {1, 2, 3}, {0, 0, 0.6f, 0.8f}, {2, 2, 2}, "Player"}};
    skinned.localBounds = AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3));
    skinned.quality = 2;
    skinned.mesh = mesh;
    skinned.blendShapeWeights = {0.25f, 75};
    Vx2MeshColliderRecord meshCollider;
    meshCollider.mesh = mesh;
    meshCollider.convex = true;
    meshCollider.isTrigger = true;

    struct Case
    {
        const char* name;
        Bytes stored;  // as the format gives it
        Bytes written; // what the library writes from the values
        std::function<bool(const Bytes&)> readsBack;
    };
    const Case cases[] = {
        {"texture", FormatTexture(png, 2, 4, 1, -0.5f), Body(SomeTexture()),
            [](const Bytes& b) { return ReadsBackTo<Vx2TextureRecord>(b, b); }},
        {"mesh", FormatTriangleMesh(allFlags), Body(mesh), [](const Bytes& b) { return ReadsBackTo<Vx2MeshRecord>(b, b); }},
        {"material", FormatBytes().Str("Test/Tint").U8(2).Bool(true).Floats({1, 0.5f, 0.25f, 1}).I32(1).Str("_MainTex")
                         .Add(FormatTexture(png, 2, 4, 1, -0.5f)).Floats({0.5f, 0, 2, 2}).b,
            Body(Vx2MaterialRecord{"Test/Tint", 2, true, {1, 0.5f, 0.25f, 1}, {{"_MainTex", SomeTexture(), {0.5f, 0}, {2, 2}}}}),
            [](const Bytes& b) { return ReadsBackTo<Vx2MaterialRecord>(b, b); }},
        {"material without colour or textures", FormatBytes().Str("Diffuse").U8(2).Bool(false).I32(0).b,
            Body(Vx2MaterialRecord{"Diffuse", 2, false, {}, {}}), [](const Bytes& b) { return ReadsBackTo<Vx2MaterialRecord>(b, b); }},
        {"transform", FormatTransform(), Body(Vx2TransformRecord{4, {1, 2, 3}, {0, 0, 0.6f, 0.8f}, {2, 2, 2}, "Player"}),
            [](const Bytes& b) { return ReadsBackTo<Vx2TransformRecord>(b, b); }},
        {"box collider", FormatBytes().U8(3).Floats({0, 1, 0, 1, 2, 3}).Bool(true).b,
            Body(Vx2BoxColliderRecord{3, {0, 1, 0}, {1, 2, 3}, true}), [](const Bytes& b) { return ReadsBackTo<Vx2BoxColliderRecord>(b, b); }},
        {"capsule collider", FormatBytes().U8(5).Floats({0, 1, 0, 0.5f, 2}).I32(1).Bool(false).b,
            Body(Vx2CapsuleColliderRecord{5, {0, 1, 0}, 0.5f, 2, 1, false}),
            [](const Bytes& b) { return ReadsBackTo<Vx2CapsuleColliderRecord>(b, b); }},
        {"sphere collider", FormatBytes().U8(3).Floats({1, 0, 0, 0.75f}).Bool(true).b,
            Body(Vx2SphereColliderRecord{3, {1, 0, 0}, 0.75f, true}),
            [](const Bytes& b) { return ReadsBackTo<Vx2SphereColliderRecord>(b, b); }},
        // The collider's mesh has no tangents, whatever the writer's settings.
        {"mesh collider", FormatBytes().U8(4).Add(FormatTriangleMesh(noTangents)).Bool(true).Bool(false).Bool(true).b,
            Body(meshCollider), [](const Bytes& b) { return ReadsBackTo<Vx2MeshColliderRecord>(b, b); }},
        // Lead byte 0, the bones, the bounds (centre and size), the quality,
        // the mesh, then one weight per blend shape with no count.
        {"skinned mesh renderer", FormatBytes().U8(0).I32(1).Add(FormatTransform()).Floats({0, 1, 0, 2, 4, 6}).I32(2)
                                      .Add(FormatTriangleMesh(allFlags)).Floats({0.25f, 75}).b,
            Body(skinned), [](const Bytes& b) { return ReadsBackTo<Vx2SkinnedMeshRendererRecord>(b, b); }},
        {"sprite", FormatBytes().Add(FormatTexture(png, 2, 4, 1, -0.5f)).Floats({0, 0, 64, 32, 0.25f, 0.5f, 50}).Str("dice").b,
            Body(Vx2SpriteRecord{SomeTexture(), {0, 0, 64, 32}, {0.25f, 0.5f}, 50, "dice"}),
            [](const Bytes& b) { return ReadsBackTo<Vx2SpriteRecord>(b, b); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.stored);
        EXPECT_TRUE(c.readsBack(c.stored));
    }
}

// A skinned renderer whose mesh has no blend shapes ends with its mesh: the
// record of such a renderer, as the format gives it, reads here.
TEST(Vx2Records, SkinnedRendererWithoutBlendShapesEndsWithItsMesh)
{
    const Bytes stored = FormatBytes().U8(0).I32(0).Floats({0, 0, 0, 0, 0, 0}).I32(0).Add(FormatTriangleMesh(
                             std::array<bool, 7>{true, true, true, true, true, true, true}.data())).b;
    Vx2SkinnedMeshRendererRecord back;
    Vx2Reader* reader = nullptr;
    ASSERT_EQ(kVx2Ok, ReadBody(stored, back, &reader));
    EXPECT_EQ(reader->Remaining(), 0);
    EXPECT_TRUE(back.blendShapeWeights.empty());
    EXPECT_EQ(back.mesh.vertices.size(), 3u);
}
