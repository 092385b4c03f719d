// The records of engine assets and components, decimals, bone weights and
// enumeration values as scripts write and read them: every call below goes
// through a member of Vx2Writer or Vx2Reader found by class name, member name
// and parameter types.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptObjectTest.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptMemberCalls.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/TestMain/LogCapture.h"

// A namespace of its own: the test sources are compiled in batches.
namespace Vx2RecordScript
{
using vx2scriptcalls::BytesReader;
using vx2scriptcalls::Call;
using vx2scriptcalls::Invoke;
using vx2scriptcalls::Outcome;
using vx2scriptcalls::Str;
using vx2scriptcalls::SaveAndDispose;
using vx2scriptcalls::Writer;

// A script's reader over bytes, with default settings.
ScriptObject* Reader(const std::vector<uint8_t>& bytes) { return BytesReader(bytes, Vx2SettingsNewFromNative(Vx2Settings())); }

// The bytes the native writer writes for what `write` writes.
std::vector<uint8_t> NativeBytes(Vx2Folder& folder, const std::function<void(Vx2Writer&)>& write)
{
    // The name "native" is used again by each call. Save(false) stores the writer's content as the
    // whole file, so a later call replaces what an earlier one left, and the returned bytes belong
    // to this call's `write` alone. The result is a copy, which is why a caller can hold it across
    // further calls.
    std::unique_ptr<Vx2Writer> native = Vx2Writer::Create("native");
    write(*native);
    EXPECT_EQ(native->Save(false), kVx2Ok);
    // The writer is let go before the file is read back, the same order SaveAndDispose keeps on
    // the script side.
    native.reset();
    return folder.Read("native");
}

// The record the native library takes of an object, as bytes: two objects
// with the same bytes hold the same stored state.
template<class Record, class Native>
std::vector<uint8_t> RecordBytes(Vx2Folder& folder, ::Object& object)
{
    // The static_cast to Native is unchecked, so the caller must pair Record and Native with the
    // real class of the object. A wrong pair would read the object as something it isn't, and no
    // error would point to it.
    return NativeBytes(folder, [&](Vx2Writer& w) {
        Record record;
        Vx2Engine::Capture(static_cast<Native&>(object), record);
        Vx2Records::Write(w, record);
    });
}

// Engine state that the tests in this namespace need but the fixture doesn't set up. It is
// prepared once, before the first test runs, and nothing here takes it down again.
struct RecordEnvironment : testing::Environment
{
    // The device is made only when there is none yet, so another environment in the same test
    // program may have set one first. The null device draws nothing, so no window or graphics card
    // is needed.
    void SetUp() override
    {
        // Textures are made and encoded on the device's thread of work; the
        // transform record names a tag.
        if (!IsGfxDevice())
            SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        Prismcode::InitPrismcode();
        TagManager::RegisterDefaultTagsAndLayerMasks();
    }
};
// The constant exists for its initializer: registering has to happen before the tests are run, and
// static initialization is early enough. Google Test takes ownership of the environment, so it
// must not be deleted here.
const testing::Environment* const g_RecordEnvironment = testing::AddGlobalTestEnvironment(new RecordEnvironment);

// The makers of the objects the tests store.
class Vx2ScriptRecords : public vx2scriptobjects::ObjectTest
{
protected:
    // An image of 3 by 2 pixels with its sampling settings set as well. Every call makes a new
    // texture, which the fixture destroys after the test.
    static Texture2D& MakeTexture()
    {
        auto* texture = static_cast<Texture2D*>(::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(3, 2, kTexFormatRGBA32, 0, 1, 0);
        std::vector<ColorRGBAf> colors;
        // Red runs over 0, 0.5, 1 along a row and green alternates between 0 and 1. Pixel 4, for
        // instance, gets red 4 % 3 / 2 = 0.5 and green 0. Pixels that differ let a shifted or
        // swapped image show up in the bytes.
        for (int i = 0; i < 6; ++i)
            colors.emplace_back(float(i % 3) / 2.0f, float(i % 2), 1.0f, 1.0f);
        // The count passed is that of the vector, six, which has to match the 3 by 2 block named
        // before it.
        texture->SetPixels(0, 0, 3, 2, int64_t(colors.size()), colors.data(), 0, 0);
        texture->Apply(false, false);
        texture->SetFilterMode(2);
        texture->SetAnisoLevel(3);
        texture->SetWrapMode(1);
        texture->SetMipMapBias(-0.25f);
        return *texture;
    }

    // A tetrahedron with every channel the record keeps.
    static Mesh& MakeMesh()
    {
        auto* mesh = static_cast<Mesh*>(::Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // The third tangent has -1 as its last component where the others have 1, so that
        // component can't be dropped or assumed without changing the record.
        const Vector4f tangents[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0, 1, 1}};
        // Twelve indices make four triangles, one for each face, and each of the four vertices is
        // used by three of them.
        const int32_t triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
        mesh->SetVertices(vertices, 4);
        mesh->SetUv(0, uv, 4);
        mesh->SetUv(1, uv, 4);
        mesh->SetTangents(tangents, 4);
        mesh->SetTriangles(triangles, 12, 0);
        // Normals are computed from the vertices and triangles, so this step has to come after
        // both are set.
        mesh->RecalculateNormals();
        return *mesh;
    }

    // A material of a shader the engine finds by name, with a colour and a
    // main texture.
    Material& MakeMaterial()
    {
        // Within one test NamedShader gives the same shader for the same name, so two materials
        // made here share it. Their textures differ, because MakeTexture runs again for each
        // material.
        Shader* shader = NamedShader("Test/Scripted");
        Material* material = Material::CreateMaterial(shader, 0);
        const int32_t main = FastPropertyName("_MainTex").index;
        material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1, 0.5f, 0.25f, 1));
        material->SetTexture(main, &MakeTexture());
        // The offset and scale belong to the material's texture slot, not to the texture, so they
        // use the same property index as SetTexture above.
        material->SetTextureOffset(main, Vector2f(0.5f, 0));
        material->SetTextureScale(main, Vector2f(2, 3));
        return *material;
    }

    // Gives the tests the bytes of a stored file by its name. Google Test builds a new fixture for
    // each test, so each test has a folder object of its own.
    Vx2Folder folder;

};

// One component class with a record: a component holding distinctive
// state, a fresh one to fill, and the native record's bytes of either.
struct ComponentCase
{
    // Used twice: as the parameter type name that picks the right overload of Write or Read, and
    // as the label of the trace when a check fails.
    const char* type;
    const char* read;
    // The functions return a reference to the base class. The lambdas that fill them spell out `->
    // ::Object&`, because a deduced return type would drop the reference and try to return the
    // object by value.
    std::function<::Object&()> make;
    // Must give a component whose record differs from that of `make`; the test asserts this before
    // it reads.
    std::function<::Object&()> fresh;
    std::function<std::vector<uint8_t>(Vx2Folder&, ::Object&)> recordBytes;
};

// Puts the two types of RecordBytes behind one common signature, so that components of different
// classes fit in a single table.
template<class Record, class Native>
std::function<std::vector<uint8_t>(Vx2Folder&, ::Object&)> BytesOf()
{
    return [](Vx2Folder& folder, ::Object& o) { return RecordBytes<Record, Native>(folder, o); };
}

// Each component written by name gives the bytes the native writer writes
// for it; read by name into a fresh component, it gives that component the
// same stored state. Reading on past the record is the end-of-stream error.
TEST_F(Vx2ScriptRecords, ComponentsWrittenByNameFillAnotherByName)
{
    // One row for each component class. A new row needs the script's type name, the name of the
    // Read_ member, a maker with state that differs from a fresh component, and the matching pair
    // of record and class for BytesOf.
    const ComponentCase cases[] = {
        {"TevloEngine.Transform", "Read_Transform",
            [] () -> ::Object& {
                Transform& t = Make<Transform>();
                t.SetPosition(Vector3f(1, 2, 3));
                t.SetRotation(Quaternionf(0, 1, 0, 0));
                t.SetLocalScale(Vector3f(2, 3, 4));
                // The tag must be known when StringToTag looks it up; RecordEnvironment registers
                // the default tags for this.
                t.GetGameObject().SetTag(StringToTag("Player"));
                return t;
            },
            [] () -> ::Object& { return Make<Transform>(); }, BytesOf<Vx2TransformRecord, Transform>()},
        {"TevloEngine.BoxCollider", "Read_BoxCollider",
            [] () -> ::Object& {
                BoxCollider& c = Make<BoxCollider>();
                c.SetCenter(Vector3f(0, 1, 0));
                c.SetSize(Vector3f(2, 3, 4));
                c.SetIsTrigger(true);
                return c;
            },
            [] () -> ::Object& { return Make<BoxCollider>(); }, BytesOf<Vx2BoxColliderRecord, BoxCollider>()},
        {"TevloEngine.CapsuleCollider", "Read_CapsuleCollider",
            [] () -> ::Object& {
                CapsuleCollider& c = Make<CapsuleCollider>();
                c.SetCenter(Vector3f(1, 0, 0));
                c.SetRadius(0.25f);
                c.SetHeight(3);
                c.SetDirection(2);
                c.SetIsTrigger(true);
                return c;
            },
            [] () -> ::Object& { return Make<CapsuleCollider>(); }, BytesOf<Vx2CapsuleColliderRecord, CapsuleCollider>()},
        {"TevloEngine.SphereCollider", "Read_SphereCollider",
            [] () -> ::Object& {
                SphereCollider& c = Make<SphereCollider>();
                c.SetCenter(Vector3f(0, 0, 2));
                c.SetRadius(1.5f);
                c.SetIsTrigger(true);
                return c;
            },
            [] () -> ::Object& { return Make<SphereCollider>(); }, BytesOf<Vx2SphereColliderRecord, SphereCollider>()},
        {"TevloEngine.MeshCollider", "Read_MeshCollider",
            [] () -> ::Object& {
                MeshCollider& c = Make<MeshCollider>();
                c.SetSharedMesh(PPtr<Mesh>(&MakeMesh()));
                c.SetConvex(true);
                c.SetIsTrigger(true);
                return c;
            },
            [] () -> ::Object& { return Make<MeshCollider>(); }, BytesOf<Vx2MeshColliderRecord, MeshCollider>()},
        {"TevloEngine.SkinnedMeshRenderer", "Read_SkinnedMeshRenderer",
            [] () -> ::Object& {
                SkinnedMeshRenderer& r = Make<SkinnedMeshRenderer>();
                // The bone is a transform on a game object of its own, not a child of the
                // renderer's. The fixture finds and destroys it after the test like the others.
                Transform& bone = Make<Transform>();
                bone.SetPosition(Vector3f(0, 5, 0));
                r.SetBones({PPtr<Transform>(&bone)});
                r.SetMesh(PPtr<Mesh>(&MakeMesh()));
                r.SetQuality(2);
                r.SetLocalAABB(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
                return r;
            },
            [] () -> ::Object& { return Make<SkinnedMeshRenderer>(); },
            BytesOf<Vx2SkinnedMeshRendererRecord, SkinnedMeshRenderer>()},
    };
    for (const ComponentCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        ::Object& saved = c.make();
        // Taken through the native path before the script's writer runs, so it is an independent
        // answer that both the written file and the filled component are compared with.
        const std::vector<uint8_t> stored = c.recordBytes(folder, saved);
        ScriptObject* writer = Writer("records");
        ASSERT_EQ(Call("Vx2Writer", "Write", {c.type}, writer, {Wrapper(saved)}).raised, "");
        SaveAndDispose(writer);
        EXPECT_EQ(folder.Read("records"), stored);

        ::Object& target = c.fresh();
        // Without this check a read that did nothing could pass: if the fresh component already
        // had the stored state, the comparison after the read would hold anyway.
        ASSERT_NE(c.recordBytes(folder, target), stored);
        ScriptObject* reader = Reader(folder.Read("records"));
        Outcome filled = Call("Vx2Reader", c.read, {c.type}, reader, {Wrapper(target)});
        ASSERT_EQ(filled.raised, "") << filled.message;
        // The member fills the component it was handed and gives nothing back, unlike the asset
        // reads in the next test, which return a new object.
        EXPECT_EQ(filled.result, nullptr);
        EXPECT_EQ(c.recordBytes(folder, target), stored);
        // The file holds a single record and the first read has used it up, so the same reader has
        // nothing left for a second component.
        EXPECT_EQ(Call("Vx2Reader", c.read, {c.type}, reader, {Wrapper(c.fresh())}).raised, "EndOfStreamException");
    }
}

// Textures, meshes and materials written by name give the native writer's
// bytes, and read by name come back as new assets with the same record.
TEST_F(Vx2ScriptRecords, AssetsWrittenByNameComeBackAsNewAssets)
{
    // There is no `fresh` here as in ComponentCase: reading an asset makes the object itself, so
    // the Read_ member takes no parameters.
    struct Case
    {
        const char* type;
        const char* read;
        std::function<::Object&()> make;
        std::function<std::vector<uint8_t>(Vx2Folder&, ::Object&)> recordBytes;
    };
    // The material's maker captures `this` because MakeMaterial needs the fixture's shader mapper.
    // The texture and mesh makers are static and capture nothing.
    const Case cases[] = {
        {"TevloEngine.Texture2D", "Read_Texture2D", [] () -> ::Object& { return MakeTexture(); }, BytesOf<Vx2TextureRecord, Texture2D>()},
        {"TevloEngine.Mesh", "Read_Mesh", [] () -> ::Object& { return MakeMesh(); }, BytesOf<Vx2MeshRecord, Mesh>()},
        {"TevloEngine.Material", "Read_Material", [this] () -> ::Object& { return MakeMaterial(); },
            BytesOf<Vx2MaterialRecord, Material>()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ::Object& saved = c.make();
        const std::vector<uint8_t> stored = c.recordBytes(folder, saved);
        ScriptObject* writer = Writer("assets");
        ASSERT_EQ(Call("Vx2Writer", "Write", {c.type}, writer, {Wrapper(saved)}).raised, "");
        SaveAndDispose(writer);
        EXPECT_EQ(folder.Read("assets"), stored);

        // The reader works on the native bytes. The check above has just shown the script's file
        // to be equal to them, so both directions are tied to the same record.
        ScriptObject* reader = Reader(stored);
        Outcome made = Call("Vx2Reader", c.read, {}, reader);
        ASSERT_EQ(made.raised, "") << made.message;
        ASSERT_NE(made.result, nullptr);
        // Compares the full name of the class the script would see, so a wrapper of a base class
        // or of another asset type fails here.
        EXPECT_EQ(std::string(made.result->klass->fullName.c_str()), c.type);
        ::Object* loaded = ScriptingWrapperToObject(made.result, saved.GetClassID());
        ASSERT_NE(loaded, nullptr);
        // The saved object is still alive, and handing it back would satisfy the byte comparison
        // below. This makes sure the loaded one is a different object.
        EXPECT_NE(loaded, &saved);
        EXPECT_EQ(c.recordBytes(folder, *loaded), stored);
        EXPECT_EQ(Call("Vx2Reader", c.read, {}, reader).raised, "EndOfStreamException");
    }

    // The material's texture is a new texture of the stored image.
    Material& material = MakeMaterial();
    // The loop compared records only as bytes. This part looks at the engine's side of a loaded
    // material: shader, colour, texture and scale.
    ScriptObject* writer = Writer("material");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.Material"}, writer, {Wrapper(material)}).raised, "");
    SaveAndDispose(writer);
    Outcome made = Call("Vx2Reader", "Read_Material", {}, Reader(folder.Read("material")));
    ASSERT_NE(made.result, nullptr) << made.message;
    auto& back = ScriptingObjectToObject<Material>(made.result);
    const int32_t main = FastPropertyName("_MainTex").index;
    // The shader is the very same object, since it is looked up by name and not stored, while the
    // texture checked further down is a separate one.
    EXPECT_EQ(back.GetShader(), material.GetShader());
    // An exact comparison works because 1, 0.5 and 0.25 have exact float values.
    EXPECT_EQ(back.GetColor(FastPropertyName("_Color").index), ColorRGBAf(1, 0.5f, 0.25f, 1));
    ASSERT_NE(back.GetTexture(main), nullptr);
    EXPECT_NE(back.GetTexture(main), material.GetTexture(main));
    EXPECT_EQ(back.GetTextureScale(main), Vector2f(2, 3));
}

// A mesh collider's record goes without tangents, and so does every mesh the
// same writer writes after it; a writer that wrote none keeps them.
TEST_F(Vx2ScriptRecords, AMeshColliderSwitchesTangentsOffForTheRestOfItsWriter)
{
    // One mesh serves all three files: "plain" holds the mesh alone, "after" the collider and then
    // the mesh, and "collider" the collider alone. A difference between the two mesh records can
    // therefore only come from what the writer wrote before.
    Mesh& mesh = MakeMesh();
    MeshCollider& collider = Make<MeshCollider>();
    collider.SetSharedMesh(PPtr<Mesh>(&mesh));
    ScriptObject* plain = Writer("plain");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.Mesh"}, plain, {Wrapper(mesh)}).raised, "");
    SaveAndDispose(plain);
    ScriptObject* after = Writer("after");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.MeshCollider"}, after, {Wrapper(collider)}).raised, "");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.Mesh"}, after, {Wrapper(mesh)}).raised, "");
    SaveAndDispose(after);
    // This file is written just to learn how long the collider's record is, so that it can be cut
    // off the front of "after".
    ScriptObject* colliderOnly = Writer("collider");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.MeshCollider"}, colliderOnly, {Wrapper(collider)}).raised, "");
    SaveAndDispose(colliderOnly);

    const std::vector<uint8_t> first = folder.Read("plain"), both = folder.Read("after"), lead = folder.Read("collider");
    // These two assertions stop the test before the code below reads index 4 of a record that is
    // too short.
    ASSERT_GT(first.size(), 5u);
    ASSERT_GT(both.size(), lead.size() + 5);
    // The flags: their count 7, then normals, uv, uv2, tangents, ...
    EXPECT_EQ(first[0], 7);
    // Index 4 is the tangents flag: the count stands at 0, normals at 1, uv at 2, uv2 at 3. A mesh
    // written alone has it set.
    EXPECT_EQ(first[4], 1);
    // Records lie one after another with nothing between them, so whatever follows the collider's
    // length is the mesh's record. If that didn't hold, the flag count checked next would not be
    // 7.
    const std::vector<uint8_t> second(both.begin() + std::ptrdiff_t(lead.size()), both.end());
    EXPECT_EQ(second[0], 7);
    EXPECT_EQ(second[4], 0);
    // The flag alone could be cleared while the data was still written; a shorter record shows
    // that the tangents themselves are gone.
    EXPECT_LT(second.size(), first.size());
}

// A record cut short anywhere, or damaged, raises the library's error into
// the script: nothing is made, and a component to fill keeps its state.
TEST_F(Vx2ScriptRecords, CutOrDamagedRecordsRaiseAndChangeNothing)
{
    struct Case
    {
        const char* type;
        const char* read;
        // The object whose record is cut; the component to fill (null for an
        // asset).
        std::function<::Object&()> make;
        // A pointer here, not a reference as in ComponentCase, because null is a proper answer: it
        // tells the loop that the read takes no target and makes an asset.
        std::function<::Object*()> fresh;
        std::function<std::vector<uint8_t>(Vx2Folder&, ::Object&)> recordBytes;
    };
    // The same nine classes as in the two tests above. The rows that give a null target are the
    // three asset types.
    const Case cases[] = {
        {"TevloEngine.Texture2D", "Read_Texture2D", [] () -> ::Object& { return MakeTexture(); }, [] { return nullptr; },
            BytesOf<Vx2TextureRecord, Texture2D>()},
        {"TevloEngine.Mesh", "Read_Mesh", [] () -> ::Object& { return MakeMesh(); }, [] { return nullptr; },
            BytesOf<Vx2MeshRecord, Mesh>()},
        {"TevloEngine.Material", "Read_Material", [this] () -> ::Object& { return MakeMaterial(); }, [] { return nullptr; },
            BytesOf<Vx2MaterialRecord, Material>()},
        {"TevloEngine.Transform", "Read_Transform",
            [] () -> ::Object& {
                Transform& t = Make<Transform>();
                t.SetPosition(Vector3f(1, 2, 3));
                return t;
            },
            [] { return &static_cast<::Object&>(Make<Transform>()); }, BytesOf<Vx2TransformRecord, Transform>()},
        {"TevloEngine.BoxCollider", "Read_BoxCollider", [] () -> ::Object& { return Make<BoxCollider>(); },
            [] { return &static_cast<::Object&>(Make<BoxCollider>()); }, BytesOf<Vx2BoxColliderRecord, BoxCollider>()},
        {"TevloEngine.CapsuleCollider", "Read_CapsuleCollider", [] () -> ::Object& { return Make<CapsuleCollider>(); },
            [] { return &static_cast<::Object&>(Make<CapsuleCollider>()); }, BytesOf<Vx2CapsuleColliderRecord, CapsuleCollider>()},
        {"TevloEngine.SphereCollider", "Read_SphereCollider", [] () -> ::Object& { return Make<SphereCollider>(); },
            [] { return &static_cast<::Object&>(Make<SphereCollider>()); }, BytesOf<Vx2SphereColliderRecord, SphereCollider>()},
        {"TevloEngine.MeshCollider", "Read_MeshCollider",
            [] () -> ::Object& {
                MeshCollider& c = Make<MeshCollider>();
                c.SetSharedMesh(PPtr<Mesh>(&MakeMesh()));
                return c;
            },
            [] { return &static_cast<::Object&>(Make<MeshCollider>()); }, BytesOf<Vx2MeshColliderRecord, MeshCollider>()},
        {"TevloEngine.SkinnedMeshRenderer", "Read_SkinnedMeshRenderer",
            [] () -> ::Object& {
                SkinnedMeshRenderer& r = Make<SkinnedMeshRenderer>();
                r.SetBones({PPtr<Transform>(&Make<Transform>())});
                r.SetMesh(PPtr<Mesh>(&MakeMesh()));
                return r;
            },
            [] { return &static_cast<::Object&>(Make<SkinnedMeshRenderer>()); },
            BytesOf<Vx2SkinnedMeshRendererRecord, SkinnedMeshRenderer>()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const std::vector<uint8_t> whole = c.recordBytes(folder, c.make());
        ::Object* target = c.fresh();
        // The target's state before any of the damaged reads, for the comparison at the end of the
        // round. For an asset it stays empty and isn't used.
        const std::vector<uint8_t> before = target != nullptr ? c.recordBytes(folder, *target) : std::vector<uint8_t>();
        std::vector<std::vector<uint8_t>> bad;
        // Makes each proper prefix, from the empty one up to one byte short. A record of 3 bytes
        // gives the lengths 0, 1 and 2; the whole record is left out because it would load.
        for (size_t length = 0; length < whole.size(); ++length)
            bad.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        for (const std::vector<uint8_t>& bytes : bad)
        {
            ScriptObject* reader = Reader(bytes);
            // The same target is handed to the read of each prefix, while the reader is new each
            // time, so one failed read can't shift where the next one starts.
            Outcome o = target != nullptr ? Call("Vx2Reader", c.read, {c.type}, reader, {Wrapper(*target)})
                                          : Call("Vx2Reader", c.read, {}, reader);
            // Either error is accepted, since it depends on where the cut falls which one the
            // library meets first. The message gives the length of the prefix that behaved
            // otherwise.
            EXPECT_TRUE(o.raised == "EndOfStreamException" || o.raised == "Vx2InvalidDataException")
                << bytes.size() << " of " << whole.size() << " bytes: " << o.raised;
            EXPECT_EQ(o.result, nullptr) << bytes.size();
        }
        if (target != nullptr)
        {
            // One comparison after all prefixes is enough for a lasting change: nothing in the
            // loop sets the target back, so what a failed read altered would still be visible
            // here.
            EXPECT_EQ(c.recordBytes(folder, *target), before);
        }
    }

    // Damaged rather than short.
    struct Damage
    {
        const char* what;
        const char* read;
        // Null means that the Read_ member takes no parameters and makes an asset; otherwise it is
        // the type name of the component to fill.
        const char* type;
        std::vector<uint8_t> bytes;
        // Here the exact error is expected, because each row is built to fail at one known place.
        const char* raised;
    };
    // The four bytes of an int32, lowest first: -1 becomes FF FF FF FF, and 1000000, which is
    // 0x000F4240, becomes 40 42 0F 00. The top byte is shifted as unsigned to keep the sign out of
    // it.
    const auto le = [](int32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)};
    };
    const auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const std::vector<uint8_t>& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The count 7 and then seven flags, of which the first two, normals and uv, are set. The
    // vertex count comes next in the record, and the mesh row below puts its damaged value there.
    const std::vector<uint8_t> meshFlags = {7, 1, 1, 0, 0, 0, 0, 0};
    // The rows draw the line between the two errors. A length of -1 can't be right whatever
    // follows, so it is invalid data. A length of 1 << 30 with three bytes behind it is possible
    // in itself but runs past the end. The large counts must likewise raise an error before the
    // reader tries to fill that many elements.
    const Damage damages[] = {
        {"a texture image of a negative length", "Read_Texture2D", nullptr, join({{6}, le(-1)}), "Vx2InvalidDataException"},
        {"a texture image longer than the bytes left", "Read_Texture2D", nullptr, join({{6}, le(1 << 30), {1, 2, 3}}),
            "EndOfStreamException"},
        {"a mesh of more vertices than the bytes hold", "Read_Mesh", nullptr, join({meshFlags, le(0x7fffffff)}),
            "EndOfStreamException"},
        {"a material of more textures than the bytes hold", "Read_Material", nullptr, join({{0, 2, 0}, le(1000000)}),
            "EndOfStreamException"},
        {"a skinned mesh renderer whose lead byte is not 0", "Read_SkinnedMeshRenderer", "TevloEngine.SkinnedMeshRenderer",
            join({{1}, le(0)}), "Vx2InvalidDataException"},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        ScriptObject* reader = Reader(d.bytes);
        // A typed row is handed a new SkinnedMeshRenderer whatever its type says, which fits the
        // one typed row there is. A row for another component needs its own target here.
        Outcome o = d.type != nullptr ? Call("Vx2Reader", d.read, {d.type}, reader, {Wrapper(Make<SkinnedMeshRenderer>())})
                                      : Call("Vx2Reader", d.read, {}, reader);
        EXPECT_EQ(o.raised, d.raised) << o.message;
        EXPECT_EQ(o.result, nullptr);
    }

    // Image bytes the engine cannot decode are the engine's to report: a
    // texture comes back (with the engine's placeholder), nothing raises.
    {
        // In a block of its own, so that this capture ends before the next one begins further
        // down.
        LogCapture log;
        // The length 4 agrees with the four bytes that follow, so the record itself is well formed
        // and just the image inside it can't be decoded. That sets this case apart from the
        // damaged lengths above.
        Outcome o = Call("Vx2Reader", "Read_Texture2D", {}, Reader(join({{1}, le(4), {1, 2, 3, 4}})));
        EXPECT_EQ(o.raised, "") << o.message;
        EXPECT_NE(o.result, nullptr);
    }
    // A shader the engine does not know: the library says so, and no
    // material comes back.
    Vx2MaterialRecord unknown;
    // The record is filled by hand and written natively, without a material behind it. No test
    // shader is registered under this name, so the lookup fails when the record is read.
    unknown.shaderName = "Test/Nowhere";
    const std::vector<uint8_t> nowhere = NativeBytes(folder, [&](Vx2Writer& w) { Vx2Records::Write(w, unknown); });
    LogCapture log;
    Outcome o = Call("Vx2Reader", "Read_Material", {}, Reader(nowhere));
    EXPECT_EQ(o.raised, "NullReferenceException");
    // The exception carries no hint of the cause in this check; the log has to name the shader
    // that was not found.
    EXPECT_TRUE(log.Contains("Test/Nowhere"));
}

// A null or destroyed object raises the null-reference error before a byte
// is written or read: the writer and reader go on where they were.
TEST_F(Vx2ScriptRecords, NullObjectsRaiseBeforeAnyByte)
{
    // These names choose the Write overload. A null argument has no type of its own, so it
    // couldn't tell the overloads apart.
    const char* const written[] = {"TevloEngine.Texture2D", "TevloEngine.Mesh", "TevloEngine.Material", "TevloEngine.Transform",
        "TevloEngine.BoxCollider", "TevloEngine.CapsuleCollider", "TevloEngine.SphereCollider", "TevloEngine.MeshCollider",
        "TevloEngine.SkinnedMeshRenderer", "System.Enum"};
    ScriptObject* writer = Writer("nulls");
    for (const char* type : written)
    {
        // `{nullptr}` is a list with one null argument. It must not be shortened to `{}`, which
        // would call the member with no arguments.
        Outcome o = Call("Vx2Writer", "Write", {type}, writer, {nullptr});
        EXPECT_EQ(o.raised, "NullReferenceException") << type;
    }
    BoxCollider& gone = Make<BoxCollider>();
    // The wrapper has to be taken while the collider is alive. After the destruction below, the
    // script side still holds this object but the engine object behind it is gone, and `gone` must
    // not be used again.
    ScriptObject* goneWrapper = Wrapper(gone);
    DestroyGameObjectHierarchy(gone.GetGameObject());
    EXPECT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.BoxCollider"}, writer, {goneWrapper}).raised, "NullReferenceException");
    int32_t five = 5;
    // Eleven writes have been refused by now, ten for null and one for the destroyed collider. The
    // int32 that follows shows that the writer still works and marks where it stood: the file must
    // be exactly 5, 0, 0, 0.
    ASSERT_EQ(Call("Vx2Writer", "Write", {"System.Int32"}, writer, {&five}).raised, "");
    SaveAndDispose(writer);
    EXPECT_EQ(folder.Read("nulls"), (std::vector<uint8_t>{5, 0, 0, 0}));

    const char* const filled[][2] = {{"Read_Transform", "TevloEngine.Transform"}, {"Read_BoxCollider", "TevloEngine.BoxCollider"},
        {"Read_CapsuleCollider", "TevloEngine.CapsuleCollider"}, {"Read_SphereCollider", "TevloEngine.SphereCollider"},
        {"Read_MeshCollider", "TevloEngine.MeshCollider"}, {"Read_SkinnedMeshRenderer", "TevloEngine.SkinnedMeshRenderer"}};
    // Exactly four bytes, enough for one int32. Had one of the six refused reads taken even a
    // single byte, Read_int below would run past the end instead of giving 5.
    ScriptObject* reader = Reader({5, 0, 0, 0});
    for (const auto& [read, type] : filled)
        EXPECT_EQ(Call("Vx2Reader", read, {type}, reader, {nullptr}).raised, "NullReferenceException") << read;
    Outcome back = Call("Vx2Reader", "Read_int", {}, reader);
    ASSERT_EQ(back.raised, "");
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(back.result)), 5);
}

// Decimals and bone weights by name: their bytes as the format lays them
// out, and back by their Read_ members; as elements, through the generic
// saves and the whole-file load too.
TEST_F(Vx2ScriptRecords, DecimalsAndBoneWeightsKeepTheirLayout)
{
    // 123.45 as a script makes it: 12345 scaled by two places, and -1.
    ScriptClass* decimalClass = ScriptClassFromName(ScriptGetCorlibImage(), "System", "Decimal");
    ASSERT_NE(decimalClass, nullptr);
    // The constructor is chosen by its count of five parameters: the low, middle and high 32 bits,
    // the sign, and the scale.
    ScriptMethod* ctor = ScriptClassFindMethod(decimalClass, ".ctor", 5, 0);
    ASSERT_NE(ctor, nullptr);
    // Builds the value with the runtime's own constructor, not by setting fields, so the tests
    // start from the bits a script would have. The constructor runs on a boxed zero and fills it
    // in place; the value is then copied out of the box.
    const auto make = [&](int32_t lo, bool negative, uint8_t scale) {
        const ScriptDecimal zero{};
        ScriptObject* box = ScriptValueBox(decimalClass, &zero);
        int32_t mid = 0, hi = 0;
        // Value types are passed to the runtime's invoke as pointers to the values, in the order
        // of the constructor's parameters. The locals they point to have to live until the call is
        // done.
        void* args[] = {&lo, &mid, &hi, &negative, &scale};
        EXPECT_EQ(Invoke(ctor, box, std::vector<void*>(args, args + 5)).raised, "");
        return *static_cast<ScriptDecimal*>(ScriptObjectUnbox(box));
    };
    ScriptDecimal price = make(12345, false, 2);
    ScriptDecimal minusOne = make(1, true, 0);

    TevloEngine::BoneWeight weight{};
    weight.m_BoneIndex0 = 1, weight.m_BoneIndex1 = 2, weight.m_BoneIndex2 = 3, weight.m_BoneIndex3 = 4;
    // These weights are powers of two, so their floats are exact and can be compared with plain
    // equality below. In bytes, 0.5 is 00 00 00 3F and 0.25 is 00 00 80 3E.
    weight.m_Weight0 = 0.5f, weight.m_Weight1 = 0.25f, weight.m_Weight2 = 0.125f, weight.m_Weight3 = 0.125f;

    ScriptObject* writer = Writer("values");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"System.Decimal"}, writer, {&price}).raised, "");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"System.Decimal"}, writer, {&minusOne}).raised, "");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"TevloEngine.BoneWeight"}, writer, {&weight}).raised, "");
    SaveAndDispose(writer);
    // A decimal takes 16 bytes: low, middle, high, then flags, each an int32 with its lowest byte
    // first. 12345 is 0x3039, hence 39 30. The bone weight's 32 bytes follow, four indices before
    // four floats, which makes 64 bytes in total.
    const std::vector<uint8_t> expected = {
        0x39, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, // 12345, scale 2
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80,           // 1, negative
        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,              // the bone indices
        0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0, 0x3E, 0, 0, 0, 0x3E // the weights
    };
    EXPECT_EQ(folder.Read("values"), expected);

    // Reads from the expected bytes, not from the file, so the Read_ members are held to the
    // written-out layout itself. The three calls have to follow the order of the values.
    ScriptObject* reader = Reader(expected);
    Outcome a = Call("Vx2Reader", "Read_decimal", {}, reader);
    Outcome b = Call("Vx2Reader", "Read_decimal", {}, reader);
    Outcome c = Call("Vx2Reader", "Read_BoneWeight", {}, reader);
    // The joined string is empty only if none of the three calls raised, so the results can be
    // unboxed after this.
    ASSERT_EQ(a.raised + b.raised + c.raised, "");
    EXPECT_EQ(a.result->klass, decimalClass);
    const auto& first = *static_cast<ScriptDecimal*>(ScriptObjectUnbox(a.result));
    const auto& second = *static_cast<ScriptDecimal*>(ScriptObjectUnbox(b.result));
    EXPECT_EQ(first.lo, 12345u);
    // The scale sits in bits 16 to 23 of the flags, so two places give 2 << 16 = 0x00020000. The
    // sign is the top bit, which is the whole of the flags for -1 below.
    EXPECT_EQ(first.flags, 0x00020000u);
    EXPECT_EQ(second.lo, 1u);
    EXPECT_EQ(second.flags, 0x80000000u);
    const auto& bone = *static_cast<TevloEngine::BoneWeight*>(ScriptObjectUnbox(c.result));
    EXPECT_EQ(bone.m_BoneIndex0, 1);
    EXPECT_EQ(bone.m_BoneIndex3, 4);
    EXPECT_EQ(bone.m_Weight0, 0.5f);
    EXPECT_EQ(bone.m_Weight1, 0.25f);

    // As elements: the tagged generic write of the writer and the whole-file
    // load of the library, which keeps them as boxes of their script types.
    ScriptObject* tagged = Writer("tagged");
    // Looks for the generic definition whose parameters are the value, spelled "!!0" while it is
    // open, and the tag as a string. It can't be called in that form, so it is closed over the
    // decimal class first.
    const ScriptMethod* writeDecimal = nullptr;
    for (const ScriptMethod* m : ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2Writer")->methods)
        if (m->genericDefinition && m->name == "Write" && m->parameters.size() == 2 &&
            ScriptTypeGetName(m->parameters[0]) == "!!0" && ScriptTypeGetName(m->parameters[1]) == "System.String")
            writeDecimal = ScriptMethodMakeGeneric(m, &decimalClass, 1);
    ASSERT_NE(writeDecimal, nullptr);
    // The decimal goes in as a pointer to its value, the string as the object itself.
    ASSERT_EQ(Invoke(writeDecimal, tagged, {&price, Str("price")}).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "Save", {}, tagged).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "Dispose", {}, tagged).raised, "");
    // The same decimal saved natively: its four words in the order low, middle, high, flags, under
    // the tag "price" that stands after the question mark of the path. The two files must then be
    // equal byte for byte.
    ASSERT_EQ(Vx2::Save(Vx2Decimal{12345, 0, 0, 0x00020000}, "native?tag=price"), kVx2Ok);
    EXPECT_EQ(folder.Read("tagged"), folder.Read("native"));
    Vx2ScriptData* data = Vx2::LoadAll(Str("tagged"));
    ASSERT_NE(data, nullptr);
    ScriptObject* value = nullptr;
    ASSERT_TRUE(data->Find(Str("price"), value));
    ASSERT_NE(value, nullptr);
    // The class is checked before the cast below, which reads the box as a decimal without a check
    // of its own.
    EXPECT_EQ(value->klass, decimalClass);
    EXPECT_EQ(static_cast<ScriptDecimal*>(ScriptObjectUnbox(value))->lo, 12345u);
}

// An enumeration value is stored as its int32, as the enumeration serializer
// stores it, and reads back through Read_int; one of another width is the
// invalid-cast error, with nothing written.
TEST_F(Vx2ScriptRecords, EnumerationValuesAreStoredAsTheirInt32)
{
    ScriptClass* space = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "Space");
    ASSERT_NE(space, nullptr);
    // The box is meant for the System.Enum parameter, so the class has to be an enumeration for
    // the calls below to test anything.
    ASSERT_TRUE(space->enumType);
    const int32_t self = 1;
    ScriptObject* boxed = ScriptValueBox(space, &self);
    ScriptClass* key = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2Keys/Key");
    ASSERT_NE(key, nullptr);
    const Vx2Keys::Key tag = Vx2Keys::_Tag;
    // The value is read through the pointer, so `tag` must have the type of the native enumeration
    // and not a plain int: the box takes its width from the class.
    ScriptObject* narrow = ScriptValueBox(key, &tag);

    ScriptObject* writer = Writer("enums");
    ASSERT_EQ(Call("Vx2Writer", "Write", {"System.Enum"}, writer, {boxed}).raised, "");
    Outcome refused = Call("Vx2Writer", "Write", {"System.Enum"}, writer, {narrow});
    EXPECT_EQ(refused.raised, "InvalidCastException");
    // The message has to name the enumeration that was refused, so a script's author can tell
    // which value it was.
    EXPECT_NE(refused.message.find("Vx2Keys/Key"), std::string::npos) << refused.message;
    SaveAndDispose(writer);
    const std::vector<uint8_t> stored = folder.Read("enums");
    EXPECT_EQ(stored, NativeBytes(folder, [](Vx2Writer& w) { w.Write(Vx2Enum{1}); }));
    // Just the four bytes of the accepted value 1, which also shows that the refused write before
    // the save left nothing behind.
    EXPECT_EQ(stored, (std::vector<uint8_t>{1, 0, 0, 0}));
    Outcome back = Call("Vx2Reader", "Read_int", {}, Reader(stored));
    ASSERT_EQ(back.raised, "");
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(back.result)), 1);
}
} // namespace Vx2RecordScript
