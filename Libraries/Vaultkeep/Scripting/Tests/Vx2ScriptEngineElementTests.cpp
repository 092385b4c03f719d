// Engine assets and components as the elements of the library's generic
// script forms (Vx2.Save<T>, Vx2.Load<T>, the arrays and lists of them, the
// writer's untagged Write<T>): every call goes through a member found by
// class name, member name and parameter types, closed over the engine class.
// The modules of these classes, the device and the tags are set up by the
// environments of this test program.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptMemberCalls.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptObjectTest.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2Records.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Component.h"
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
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/TestMain/LogCapture.h"

// A namespace of its own: the test sources are compiled in batches.
namespace Vx2EngineElementScript
{
using vx2scriptcalls::GenericMember;
using vx2scriptcalls::Invoke;
using vx2scriptcalls::kText;
using vx2scriptcalls::Member;
using vx2scriptcalls::Outcome;
using vx2scriptcalls::SaveAndDispose;
using vx2scriptcalls::Str;
using vx2scriptcalls::Writer;
// The parameter type is matched as text, so the spelling has to be exact: !!0 stands for the first
// type argument of the generic method, and the class handed to Generic takes its place only when
// the member is closed.
constexpr const char* kList = "System.Collections.Generic.List`1[!!0]";

// A generic member of a class of "Vaultkeep.dll" closed over `argument`,
// found by its open parameter types ("!!0", "System.String"); a test that
// asks for one expects it.
const ScriptMethod* Generic(const char* className, const char* name, const std::vector<std::string>& parameters,
    std::vector<ScriptClass*> arguments)
{
    const ScriptMethod* m = GenericMember(className, name, parameters, std::move(arguments));
    if (m == nullptr)
    {
        // ADD_FAILURE marks the test as failed but lets it run on, so null is still returned to
        // the caller here. An ASSERT would not compile in this place, because it needs a function
        // that returns void.
        ADD_FAILURE() << "no generic member " << className << "." << name;
    }
    return m;
}
const ScriptMethod* Generic(const char* className, const char* name, const std::vector<std::string>& parameters, ScriptClass* argument)
{
    // The vector is spelled out on purpose. A bare {argument} would match the ScriptClass*
    // parameter better than the vector, and this overload would then call itself without end.
    return Generic(className, name, parameters, std::vector<ScriptClass*>{argument});
}

// The plain member whose parameters have these type names; expected too.
const ScriptMethod* Plain(const char* className, const char* name, const std::vector<std::string>& parameters)
{
    const ScriptMethod* m = Member(className, name, parameters);
    if (m == nullptr)
    {
        ADD_FAILURE() << "no member " << className << "." << name;
    }
    return m;
}

ScriptClass* EngineClass(const char* fullName)
{
    // The name is split at its last dot, so "TevloEngine.Mesh" gives the namespace "TevloEngine"
    // and the class "Mesh". The name must hold a dot: without one, rfind returns npos and the
    // whole text would serve as both parts.
    const std::string name(fullName);
    const size_t dot = name.rfind('.');
    return ScriptClassFromName(ScriptImageFind("TevloEngine"), name.substr(0, dot).c_str(), name.substr(dot + 1).c_str());
}

using vx2scriptobjects::ObjectTest;
ScriptObject* Wrapper(::Object& object) { return ObjectTest::Wrapper(object); }

// Builds the list through the script class's own Add, so its size and backing array stay as the
// runtime expects them. A null item is passed on as a null element, which the tests of null
// elements depend on.
ScriptObject* ManagedList(ScriptClass* element, const std::vector<ScriptObject*>& items)
{
    ScriptObject* list = ScriptCollectionNew(ScriptGetGenericListClass(element));
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, 0);
    for (ScriptObject* item : items)
    {
        // The elements are references, so the argument is the object pointer itself and not the
        // address of a variable, unlike the Int32 that another test passes by address.
        void* args[] = {item};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(add, list, args, &exception);
        EXPECT_EQ(exception, nullptr);
    }
    return list;
}

// The slots are written as object pointers, so the element class must be a reference type. The
// order of items is the order of the array.
ScriptArray* ManagedArray(ScriptClass* element, const std::vector<ScriptObject*>& items)
{
    ScriptArray* a = ScriptArrayNew(element, intptr_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        reinterpret_cast<ScriptObject**>(ScriptArrayData(a))[i] = items[i];
    return a;
}

// Reads a loaded array or list into one form, so a test can check both the same way. A null
// collection gives an empty vector, which the callers' check of the size then reports.
std::vector<ScriptObject*> Items(ScriptObject* collection)
{
    std::vector<ScriptObject*> out;
    if (collection == nullptr)
        return out;
    if (ScriptClassIsGenericList(collection->klass))
    {
        // The count comes from _size and not from the length of _items, because the backing array
        // of a list may have spare slots behind the last element.
        auto* list = static_cast<ScriptList*>(collection);
        for (int32_t i = 0; i < list->_size; ++i)
            out.push_back(reinterpret_cast<ScriptObject**>(ScriptArrayData(list->_items))[i]);
        return out;
    }
    auto* a = static_cast<ScriptArray*>(collection);
    for (uintptr_t i = 0; i < ScriptArrayLength(a); ++i)
        out.push_back(reinterpret_cast<ScriptObject**>(ScriptArrayData(a))[i]);
    return out;
}

// The record the native library takes of an object, as the bytes it writes:
// two objects with the same bytes hold the same stored state.
template<class Record, class Native>
std::vector<uint8_t> RecordBytes(Vx2Folder& folder, ::Object& object)
{
    // Each call writes under the one name "record", so a caller that compares two objects has to
    // keep the returned bytes and not go back to the file.
    std::unique_ptr<Vx2Writer> native = Vx2Writer::Create("record");
    Record record;
    // The result is not looked at because the overloads differ: Capture returns bool for a
    // texture, a material or a sprite and void for the others, and this template has to compile
    // for them all. The cast is unchecked, so Native must be the object's real class.
    Vx2Engine::Capture(static_cast<Native&>(object), record);
    Vx2Records::Write(*native, record);
    EXPECT_EQ(native->Save(false), kVx2Ok);
    // The writer is destroyed before the file is read, so the bytes are those of a finished file
    // that nothing holds open.
    native.reset();
    return folder.Read("record");
}

// What the native library stores for an array of the objects' records.
template<class Record, class Native>
Vx2Error NativeArray(const std::vector<::Object*>& objects, const std::string& identifier)
{
    // One record per object, made up front and captured in place, so the index of a record is the
    // index of its object. As above, the objects must all be of the class Native.
    std::vector<Record> records(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        Vx2Engine::Capture(static_cast<Native&>(*objects[i]), records[i]);
    return Vx2::SaveArray(records, identifier);
}

// The makers of the objects the tests store.
class Vx2ScriptEngineElements : public vx2scriptobjects::ObjectTest
{
public:
    // Each maker's `v` gives the object state of its own.
    static Texture2D& MakeTexture(int v)
    {
        auto* texture = static_cast<Texture2D*>(::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(3, 2, kTexFormatRGBA32, 0, 1, 0);
        std::vector<ColorRGBAf> colors;
        // Red runs through 0, 0.5 and 1 and is shifted by v: for v = 1 the first three pixels hold
        // 0.5, 1, 0 and for v = 2 they hold 1, 0, 0.5. The shift repeats after three, so v = 1 and
        // v = 4 share their pixels and differ only in the settings below.
        for (int i = 0; i < 6; ++i)
            colors.emplace_back(float((i + v) % 3) / 2.0f, float(i % 2), 1.0f, 1.0f);
        texture->SetPixels(0, 0, 3, 2, int64_t(colors.size()), colors.data(), 0, 0);
        texture->Apply(false, false);
        // The remainder keeps the filter mode within 0 to 2 for any v that is not negative, while
        // the anisotropy level and the mip bias take v as it is: v = 2 gives level 2 and a bias of
        // -0.5.
        texture->SetFilterMode(v % 3);
        texture->SetAnisoLevel(v);
        texture->SetWrapMode(1);
        texture->SetMipMapBias(-0.25f * float(v));
        return *texture;
    }

    static Mesh& MakeMesh(int v)
    {
        auto* mesh = static_cast<Mesh*>(::Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        const float s = float(v);
        // A tetrahedron with one corner at the origin and the other three at the distance v along
        // the axes. v must not be 0, or all four corners would fall together and the faces would
        // have no normals.
        const Vector3f vertices[] = {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0, 0, s}};
        const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const Vector4f tangents[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0, 1, 1}};
        // Twelve indices make the four faces, three to a face, and each index is below the four
        // vertices set before.
        const int32_t triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
        mesh->SetVertices(vertices, 4);
        mesh->SetUv(0, uv, 4);
        mesh->SetTangents(tangents, 4);
        mesh->SetTriangles(triangles, 12, 0);
        // This comes last because the normals are worked out from the vertices and the triangles,
        // so both must be in place.
        mesh->RecalculateNormals();
        return *mesh;
    }

    Material& MakeMaterial(int v)
    {
        // A material's record names its shader, and loading looks that name up again, so the
        // shader has to be one the engine can find by name or no load of this material could
        // succeed.
        Shader* shader = NamedShader("Test/Elements");
        Material* material = Material::CreateMaterial(shader, 0);
        const int32_t main = FastPropertyName("_MainTex").index;
        // Green is 0.5 for v = 1 and 0.25 for v = 2, both exact in binary. v must not be 0, as it
        // is the divisor.
        material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1, 0.5f / float(v), 0.25f, 1));
        material->SetTexture(main, &MakeTexture(v));
        material->SetTextureScale(main, Vector2f(2, float(v)));
        return *material;
    }

    // The sprite is built by the library from a hand-filled record. The rectangle covers the whole
    // 3 by 2 texture, and v shows in the texture, the name and the pixels per unit: 100 for 1 and
    // 200 for 2.
    static Sprite& MakeSprite(int v)
    {
        Vx2SpriteRecord record;
        EXPECT_TRUE(Vx2Engine::Capture(MakeTexture(v), record.texture));
        record.rect = Rectf(0, 0, 3, 2);
        record.pivot = Vector2f(0.5f, 0.5f);
        record.pixelsPerUnit = 100.0f * float(v);
        record.name = "sprite" + std::to_string(v);
        return *Vx2Engine::MakeSprite(record);
    }

    // Entries are read back through this by the identifier they were saved under, and damaged
    // bytes are put in place through it. As a fixture member it is made anew for each test.
    Vx2Folder folder;

};

// One engine class with a record: objects of distinct state, the native
// record's bytes of one, and the native array of records of several.
struct TypeCase
{
    // The full script name does three jobs: it finds the script class, it is hashed for the check
    // of the file's header, and it is the type name given to the native load.
    const char* type;
    bool component;
    // The tests call this with 1 and 2, and the two objects must differ in their records, or a
    // swap of the elements would go unseen.
    std::function<::Object&(int)> make;
    std::function<std::vector<uint8_t>(Vx2Folder&, ::Object&)> recordBytes;
    std::function<Vx2Error(const std::vector<::Object*>&, const std::string&)> nativeArray;
};

// The record type and the engine class are known only here. Both are bound into plain function
// objects, so the tests can loop over one list of cases without being templates themselves.
template<class Record, class Native>
TypeCase Case(const char* type, bool component, std::function<::Object&(int)> make)
{
    return TypeCase{type, component, std::move(make),
        [](Vx2Folder& folder, ::Object& o) { return RecordBytes<Record, Native>(folder, o); }, &NativeArray<Record, Native>};
}

// The material's maker keeps a reference to the fixture, so the returned cases must not outlive
// it. A new class with a record is covered by the looping tests once it has an entry here.
std::vector<TypeCase> Cases(Vx2ScriptEngineElements& f)
{
    using F = Vx2ScriptEngineElements;
    return {
        Case<Vx2TextureRecord, Texture2D>("TevloEngine.Texture2D", false, [](int v) -> ::Object& { return F::MakeTexture(v); }),
        Case<Vx2MeshRecord, Mesh>("TevloEngine.Mesh", false, [](int v) -> ::Object& { return F::MakeMesh(v); }),
        Case<Vx2MaterialRecord, Material>("TevloEngine.Material", false, [&f](int v) -> ::Object& { return f.MakeMaterial(v); }),
        Case<Vx2SpriteRecord, Sprite>("TevloEngine.Sprite", false, [](int v) -> ::Object& { return F::MakeSprite(v); }),
        Case<Vx2TransformRecord, Transform>("TevloEngine.Transform", true,
            [](int v) -> ::Object& {
                Transform& t = F::Make<Transform>();
                t.SetPosition(Vector3f(float(v), 2, 3));
                t.SetRotation(Quaternionf(0, 1, 0, 0));
                t.SetLocalScale(Vector3f(2, 3, float(v)));
                // The tag belongs to the game object and not to the transform, and both names have
                // to be among the tags that the test environment sets up.
                t.GetGameObject().SetTag(StringToTag(v == 1 ? "Player" : "Respawn"));
                return t;
            }),
        Case<Vx2BoxColliderRecord, BoxCollider>("TevloEngine.BoxCollider", true,
            [](int v) -> ::Object& {
                BoxCollider& c = F::Make<BoxCollider>();
                c.SetCenter(Vector3f(0, float(v), 0));
                c.SetSize(Vector3f(2, 3, 4));
                // The flag is set for the first object and clear for the second, so a load that
                // carried the first element's value over to the next would show in the records.
                c.SetIsTrigger(v == 1);
                return c;
            }),
        Case<Vx2CapsuleColliderRecord, CapsuleCollider>("TevloEngine.CapsuleCollider", true,
            [](int v) -> ::Object& {
                CapsuleCollider& c = F::Make<CapsuleCollider>();
                c.SetCenter(Vector3f(1, 0, 0));
                c.SetRadius(0.25f * float(v));
                c.SetHeight(3);
                // v is used as the direction itself, so the two capsules lie along different axes,
                // with radii of 0.25 and 0.5.
                c.SetDirection(v);
                c.SetIsTrigger(true);
                return c;
            }),
        Case<Vx2SphereColliderRecord, SphereCollider>("TevloEngine.SphereCollider", true,
            [](int v) -> ::Object& {
                SphereCollider& c = F::Make<SphereCollider>();
                c.SetCenter(Vector3f(0, 0, float(v)));
                c.SetRadius(1.5f);
                c.SetIsTrigger(v == 2);
                return c;
            }),
        Case<Vx2MeshColliderRecord, MeshCollider>("TevloEngine.MeshCollider", true,
            [](int v) -> ::Object& {
                MeshCollider& c = F::Make<MeshCollider>();
                // Each collider gets a mesh of its own, scaled by v, so the two differ in geometry
                // as well as in the trigger flag.
                c.SetSharedMesh(PPtr<Mesh>(&F::MakeMesh(v)));
                c.SetConvex(true);
                c.SetIsTrigger(v == 1);
                return c;
            }),
        Case<Vx2SkinnedMeshRendererRecord, SkinnedMeshRenderer>("TevloEngine.SkinnedMeshRenderer", true,
            [](int v) -> ::Object& {
                SkinnedMeshRenderer& r = F::Make<SkinnedMeshRenderer>();
                // The bone is a transform apart from the renderer's own, and its height tells the
                // two renderers apart: 5 for v = 1 and 10 for v = 2.
                Transform& bone = F::Make<Transform>();
                bone.SetPosition(Vector3f(0, float(5 * v), 0));
                r.SetBones({PPtr<Transform>(&bone)});
                r.SetMesh(PPtr<Mesh>(&F::MakeMesh(v)));
                r.SetQuality(v);
                r.SetLocalAABB(AABB(Vector3f(0, float(v), 0), Vector3f(1, 2, 3)));
                return r;
            }),
    };
}

// The engine object behind a loaded element, of the case's class.
::Object* Loaded(ScriptObject* element, const ::Object& like)
{
    // Only the class ID of `like` is used, so any object of the same class will do. A null element
    // gives null, which the callers assert on before they use the object.
    return element != nullptr ? ScriptingWrapperToObject(element, like.GetClassID()) : nullptr;
}

// Each type through the script's Save<T> and Load<T>: the file holds the
// bytes the native library saves for the object, a native save loads
// through the script and the script's save through the native load, and
// what comes back is a new object (a component on a new game object) with
// the same record. The writer's untagged Write<T> writes the record alone.
TEST_F(Vx2ScriptEngineElements, OneValueSavesAsTheNativeLibraryAndLoadsAsANewObject)
{
    for (const TypeCase& c : Cases(*this))
    {
        SCOPED_TRACE(c.type);
        ScriptClass* klass = EngineClass(c.type);
        ASSERT_NE(klass, nullptr);
        ::Object& saved = c.make(1);
        // The record is taken before any save or load, so the later comparisons are against the
        // state the object had at the start.
        const std::vector<uint8_t> record = c.recordBytes(folder, saved);

        Outcome save = Invoke(Generic("Vx2", "Save", {"!!0", kText}, klass), nullptr, {Wrapper(saved), Str("scripted")});
        ASSERT_EQ(save.raised, "") << save.message;
        ASSERT_EQ(Vx2::SaveObject(saved, "native"), kVx2Ok);
        const std::vector<uint8_t> stored = folder.Read("scripted");
        ASSERT_FALSE(stored.empty());
        // Equality is only expected and not asserted, so if the two files differ, the loads below
        // still run and show whether each of them can be read.
        EXPECT_EQ(stored, folder.Read("native"));
        // The header names the registry's serializer of the type.
        const int32_t hash = Vx2Type::GetHash(c.type);
        uint8_t hashBytes[sizeof(hash)];
        std::memcpy(hashBytes, &hash, sizeof(hash));
        // The end is held to the size of the file, because an iterator past the end of a shorter
        // file would be undefined. The hash may stand anywhere in these first 16 bytes.
        const auto headerEnd = stored.begin() + std::ptrdiff_t(std::min<size_t>(stored.size(), 16));
        // std::search returns the end of the range when it finds nothing, so a result other than
        // headerEnd means the four bytes of the hash are there.
        EXPECT_NE(std::search(stored.begin(), headerEnd, std::begin(hashBytes), std::end(hashBytes)), headerEnd);

        for (const char* from : {"scripted", "native"})
        {
            SCOPED_TRACE(from);
            Outcome load = Invoke(Generic("Vx2", "Load", {kText}, klass), nullptr, {Str(from)});
            ASSERT_EQ(load.raised, "") << load.message;
            ASSERT_NE(load.result, nullptr);
            EXPECT_EQ(load.result->klass, klass);
            ::Object* back = Loaded(load.result, saved);
            ASSERT_NE(back, nullptr);
            EXPECT_NE(back, &saved);
            if (c.component)
            {
                // A load that added the component to the saved one's game object would pass the
                // check of the pointers above, so the owners are compared as well.
                EXPECT_NE(&static_cast<Component*>(back)->GetGameObject(), &static_cast<Component&>(saved).GetGameObject());
            }
            EXPECT_EQ(c.recordBytes(folder, *back), record);
        }
        ::Object* native = nullptr;
        ASSERT_EQ(Vx2::LoadObject("scripted", c.type, native), kVx2Ok);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(c.recordBytes(folder, *native), record);

        ScriptObject* writer = Writer("untagged");
        Outcome written = Invoke(Generic("Vx2Writer", "Write", {"!!0"}, klass), writer, {Wrapper(saved)});
        ASSERT_EQ(written.raised, "") << written.message;
        // The writer has to be saved and disposed of before the read, as the file is complete only
        // then.
        SaveAndDispose(writer);
        EXPECT_EQ(folder.Read("untagged"), record);
    }
}

// Two objects of each type in an array and in a list: the array's file is
// the native library's array of their records (so the mesh collider's
// switch of tangents carries on to the second element there too), and both
// come back as two new objects in order with the records of the two.
TEST_F(Vx2ScriptEngineElements, ArraysAndListsOfTwoRoundTrip)
{
    for (const TypeCase& c : Cases(*this))
    {
        SCOPED_TRACE(c.type);
        ScriptClass* klass = EngineClass(c.type);
        ASSERT_NE(klass, nullptr);
        ::Object& first = c.make(1);
        ::Object& second = c.make(2);
        const std::vector<std::vector<uint8_t>> records = {c.recordBytes(folder, first), c.recordBytes(folder, second)};
        // This guards the checks below: if both records were the same, elements that came back in
        // the wrong order would still compare as equal.
        ASSERT_NE(records[0], records[1]);
        const std::vector<ScriptObject*> two = {Wrapper(first), Wrapper(second)};

        Outcome array = Invoke(Generic("Vx2", "Save", {"!!0[]", kText}, klass), nullptr, {ManagedArray(klass, two), Str("array")});
        ASSERT_EQ(array.raised, "") << array.message;
        ASSERT_EQ(c.nativeArray({&first, &second}, "nativeArray"), kVx2Ok);
        EXPECT_EQ(folder.Read("array"), folder.Read("nativeArray"));
        Outcome list = Invoke(Generic("Vx2", "Save", {kList, kText}, klass), nullptr, {ManagedList(klass, two), Str("list")});
        ASSERT_EQ(list.raised, "") << list.message;

        // The last pair reads the native library's file through the script, so that direction is
        // tested on its own even if the two array files were to differ.
        const std::pair<const char*, const char*> loads[] = {{"LoadArray", "array"}, {"LoadList", "list"}, {"LoadArray", "nativeArray"}};
        for (const auto& [load, from] : loads)
        {
            SCOPED_TRACE(from);
            Outcome back = Invoke(Generic("Vx2", load, {kText}, klass), nullptr, {Str(from)});
            ASSERT_EQ(back.raised, "") << back.message;
            const std::vector<ScriptObject*> items = Items(back.result);
            ASSERT_EQ(items.size(), 2u);
            for (size_t i = 0; i < 2; ++i)
            {
                ::Object* made = Loaded(items[i], first);
                // This must stop the test on null, because the next step captures a record from
                // the object behind the pointer.
                ASSERT_NE(made, nullptr);
                EXPECT_NE(made, &first);
                EXPECT_NE(made, &second);
                EXPECT_EQ(c.recordBytes(folder, *made), records[i]) << i;
            }
        }
    }
}

// The other kinds over engine objects: a hash set and a queue of textures,
// a stack of transforms (bottom first, so the same top comes back) and a
// dictionary from names to meshes each come back with new objects holding
// the records of the stored ones, in the stored order.
TEST_F(Vx2ScriptEngineElements, SetsQueuesStacksAndDictionariesOfEngineObjectsRoundTrip)
{
    ScriptClass* texture = EngineClass("TevloEngine.Texture2D");
    ScriptClass* transform = EngineClass("TevloEngine.Transform");
    ScriptClass* mesh = EngineClass("TevloEngine.Mesh");
    ScriptClass* text = ScriptGetCorlib().stringClass;
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(mesh, nullptr);
    // A wrapper with no object behind it gives no bytes, which cannot equal the record of a stored
    // original, so a failed load shows up as a mismatch. Any class other than a texture or a mesh
    // is taken for a transform.
    const auto recordOf = [&](ScriptObject* wrapper, int classID) {
        ::Object* o = wrapper != nullptr ? ScriptingWrapperToObject(wrapper, classID) : nullptr;
        if (o == nullptr)
            return std::vector<uint8_t>();
        if (classID == Texture2D::kClassID)
            return RecordBytes<Vx2TextureRecord, Texture2D>(folder, *o);
        if (classID == Mesh::kClassID)
            return RecordBytes<Vx2MeshRecord, Mesh>(folder, *o);
        return RecordBytes<Vx2TransformRecord, Transform>(folder, *o);
    };

    struct Kind
    {
        const char* save;
        // Besides naming the member to call, this text picks the branch below that fills the
        // collection and the one that reads it back.
        const char* load;
        ScriptClass* element;
        int classID;
    };
    const Kind kinds[] = {
        {"System.Collections.Generic.HashSet`1[!!0]", "LoadHashSet", texture, Texture2D::kClassID},
        {"System.Collections.Generic.Queue`1[!!0]", "LoadQueue", texture, Texture2D::kClassID},
        {"System.Collections.Generic.Stack`1[!!0]", "LoadStack", transform, Transform::kClassID},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.load);
        std::vector<ScriptObject*> two;
        for (int v = 1; v <= 2; ++v)
        {
            if (k.element == texture)
                two.push_back(Wrapper(MakeTexture(v)));
            else
            {
                Transform& t = Make<Transform>();
                t.SetPosition(Vector3f(float(v), 0, 0));
                two.push_back(Wrapper(t));
            }
        }
        ScriptObject* collection = nullptr;
        // One side is made a std::string so that the text is compared. Two const char* would
        // compare their addresses.
        if (k.load == std::string("LoadHashSet"))
        {
            collection = ScriptCollectionNew(ScriptGetGenericHashSetClass(k.element));
            for (ScriptObject* e : two)
                ScriptHashedAdd(static_cast<ScriptHashedCollection*>(collection), &e, nullptr, false);
        }
        else if (k.load == std::string("LoadQueue"))
        {
            collection = ScriptCollectionNew(ScriptGetGenericQueueClass(k.element));
            for (ScriptObject* e : two)
            {
                ASSERT_TRUE(ScriptQueueEnqueue(static_cast<ScriptQueue*>(collection), &e));
            }
        }
        else
        {
            collection = ScriptCollectionNew(ScriptGetGenericStackClass(k.element));
            for (ScriptObject* e : two)
            {
                // The transform with x = 1 is pushed first and the one with x = 2 ends on top. The
                // stack's elements are passed by the address of the pointer, as for the queue and
                // the set.
                ASSERT_TRUE(ScriptStackPush(static_cast<ScriptStack*>(collection), &e));
            }
        }
        ASSERT_NE(collection, nullptr);
        Outcome saved = Invoke(Generic("Vx2", "Save", {k.save, kText}, k.element), nullptr, {collection, Str("kind")});
        ASSERT_EQ(saved.raised, "") << saved.message;
        Outcome back = Invoke(Generic("Vx2", k.load, {kText}, k.element), nullptr, {Str("kind")});
        ASSERT_EQ(back.raised, "") << back.message;
        ASSERT_NE(back.result, nullptr);
        ASSERT_EQ(ScriptCollectionCount(back.result), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            void* slot = nullptr;
            if (k.load == std::string("LoadHashSet"))
            {
                auto* set = static_cast<ScriptHashedCollection*>(back.result);
                // The entries are walked from index 0, each step starting one past the entry just
                // found, and a negative result means there are no more. For i = 1 the loop steps
                // once, from the first entry to the second.
                int32_t e = ScriptHashedNextEntry(set, 0);
                for (int32_t skip = 0; skip < i && e >= 0; ++skip)
                    e = ScriptHashedNextEntry(set, e + 1);
                ASSERT_GE(e, 0);
                slot = ScriptHashedKeyAt(set, e);
            }
            else if (k.load == std::string("LoadQueue"))
                slot = ScriptQueueAt(static_cast<ScriptQueue*>(back.result), i);
            else
                slot = ScriptStackAt(static_cast<ScriptStack*>(back.result), i);
            // All three branches leave the address of the element's slot and not the element,
            // hence the extra step through the pointer.
            ScriptObject* made = *static_cast<ScriptObject**>(slot);
            EXPECT_NE(made, two[size_t(i)]);
            EXPECT_EQ(recordOf(made, k.classID), recordOf(two[size_t(i)], k.classID)) << i;
        }
    }

    ScriptObject* names = ScriptCollectionNew(ScriptGetGenericDictionaryClass(text, mesh));
    ASSERT_NE(names, nullptr);
    std::vector<ScriptObject*> meshes = {Wrapper(MakeMesh(1)), Wrapper(MakeMesh(2))};
    const char* const keys[] = {"small", "large"};
    for (size_t i = 0; i < 2; ++i)
    {
        ScriptString* key = Str(keys[i]);
        ASSERT_TRUE(ScriptHashedAdd(static_cast<ScriptHashedCollection*>(names), &key, &meshes[i], false));
    }
    const char* const dictionary = "System.Collections.Generic.Dictionary`2[!!0,!!1]";
    // The braces hold two classes, so the overload with a vector is chosen: the key type first, as
    // !!0, and the value type second, as !!1.
    Outcome saved = Invoke(Generic("Vx2", "Save", {dictionary, kText}, {text, mesh}), nullptr, {names, Str("names")});
    ASSERT_EQ(saved.raised, "") << saved.message;
    Outcome back = Invoke(Generic("Vx2", "LoadDictionary", {kText}, {text, mesh}), nullptr, {Str("names")});
    ASSERT_EQ(back.raised, "") << back.message;
    ASSERT_EQ(ScriptCollectionCount(back.result), 2);
    for (size_t i = 0; i < 2; ++i)
    {
        ScriptString* key = Str(keys[i]);
        // The mesh is looked up by its name and not by its position, so a value that came back
        // under the other key would show as a wrong record.
        const int32_t e = ScriptHashedFind(static_cast<ScriptHashedCollection*>(back.result), &key);
        ASSERT_GE(e, 0) << keys[i];
        ScriptObject* made = *static_cast<ScriptObject**>(ScriptHashedValueAt(static_cast<ScriptHashedCollection*>(back.result), e));
        EXPECT_NE(made, meshes[i]);
        EXPECT_EQ(recordOf(made, Mesh::kClassID), recordOf(meshes[i], Mesh::kClassID)) << keys[i];
    }
    // An engine object makes no key.
    Outcome keyed = Invoke(Generic("Vx2", "Save", {dictionary, kText}, {mesh, text}), nullptr,
        {ScriptCollectionNew(ScriptGetGenericDictionaryClass(mesh, text)), Str("keyed")});
    // The dictionary is empty, so the exception can only come from the type of its keys and not
    // from an element.
    EXPECT_EQ(keyed.raised, "ArgumentException");
}

// A null or destroyed element is the null-reference error before any byte
// is stored: the file the save would have written does not appear.
TEST_F(Vx2ScriptEngineElements, NullOrDestroyedElementsRaiseBeforeAnythingIsStored)
{
    ScriptClass* texture = EngineClass("TevloEngine.Texture2D");
    ScriptClass* box = EngineClass("TevloEngine.BoxCollider");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(box, nullptr);
    BoxCollider& gone = Make<BoxCollider>();
    // The wrapper has to be taken while the collider still lives. After the next line `gone`
    // refers to a destroyed object, and only the wrapper may be used.
    ScriptObject* goneWrapper = Wrapper(gone);
    DestroyGameObjectHierarchy(gone.GetGameObject());

    Outcome nullValue = Invoke(Generic("Vx2", "Save", {"!!0", kText}, texture), nullptr, {nullptr, Str("value")});
    EXPECT_EQ(nullValue.raised, "NullReferenceException");
    // The null stands behind a good texture, so a save that checked each element only as it wrote
    // it would already have stored the first.
    Outcome nullInList = Invoke(Generic("Vx2", "Save", {kList, kText}, texture), nullptr,
        {ManagedList(texture, {Wrapper(MakeTexture(1)), nullptr}), Str("list")});
    EXPECT_EQ(nullInList.raised, "NullReferenceException");
    Outcome destroyed = Invoke(Generic("Vx2", "Save", {"!!0[]", kText}, box), nullptr,
        {ManagedArray(box, {Wrapper(Make<BoxCollider>()), goneWrapper}), Str("array")});
    EXPECT_EQ(destroyed.raised, "NullReferenceException");
    // Reading a name that was never written gives no bytes, so an empty result shows that the
    // failed save left nothing behind.
    for (const char* name : {"value", "list", "array"})
    {
        EXPECT_TRUE(folder.Read(name).empty()) << name;
    }

    // Nothing of the first element reaches a writer either: it goes on
    // where it was.
    ScriptObject* writer = Writer("partial");
    Outcome body = Invoke(Generic("Vx2Writer", "Write", {kList}, texture), writer,
        {ManagedList(texture, {Wrapper(MakeTexture(1)), nullptr})});
    EXPECT_EQ(body.raised, "NullReferenceException");
    // A value type is passed by the address of the value, so the variable has to live until the
    // call is done.
    int32_t five = 5;
    ASSERT_EQ(Invoke(Plain("Vx2Writer", "Write", {"System.Int32"}), writer, {&five}).raised, "");
    SaveAndDispose(writer);
    // The number 5 as a little-endian Int32 is 5, 0, 0, 0. Any byte of the first texture left in
    // the writer would stand before it and make the file longer.
    EXPECT_EQ(folder.Read("partial"), (std::vector<uint8_t>{5, 0, 0, 0}));
}

// A stored list cut short anywhere, one whose count is more than its bytes
// hold, and a material whose shader the engine does not know: each load
// raises the library's exception, never reads past the bytes.
TEST_F(Vx2ScriptEngineElements, CutOrDamagedEntriesRaiseTheLibrarysException)
{
    for (const TypeCase& c : Cases(*this))
    {
        SCOPED_TRACE(c.type);
        ScriptClass* klass = EngineClass(c.type);
        ASSERT_NE(klass, nullptr);
        Outcome saved = Invoke(Generic("Vx2", "Save", {kList, kText}, klass), nullptr,
            {ManagedList(klass, {Wrapper(c.make(1)), Wrapper(c.make(2))}), Str("whole")});
        ASSERT_EQ(saved.raised, "") << saved.message;
        const std::vector<uint8_t> whole = folder.Read("whole");
        const ScriptMethod* loadList = Generic("Vx2", "LoadList", {kText}, klass);
        std::vector<std::vector<uint8_t>> bad;
        // Every proper prefix but the empty one is tried, so a file of n bytes gives n - 1 cuts,
        // down to one that lacks only the last byte.
        for (size_t length = 1; length < whole.size(); ++length)
            bad.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        // The element count after the header (126, the empty tag, the
        // length, the kind, 255, the hash) and the spare byte.
        std::vector<uint8_t> counted = whole;
        // The count fills the bytes 13 to 16, so the file must reach past them before they are
        // overwritten.
        ASSERT_GT(counted.size(), 17u);
        // The largest positive Int32, so the count cannot be refused merely for being negative; it
        // has to be found to be more than the bytes can hold.
        const int32_t huge = 0x7fffffff;
        // The header takes 1 + 1 + 4 + 1 + 1 + 4 = 12 bytes and the spare byte one more, which
        // puts the count at offset 13. It is copied with memcpy because that offset is not aligned
        // for an Int32.
        std::memcpy(&counted[13], &huge, sizeof(huge));
        bad.push_back(counted);
        LogCapture log;
        for (const std::vector<uint8_t>& bytes : bad)
        {
            folder.Write("bad", bytes);
            Outcome o = Invoke(loadList, nullptr, {Str("bad")});
            // Which of the three is raised depends on where the cut falls, so any of them passes,
            // and the message gives the length of the bytes that raised something else.
            EXPECT_TRUE(o.raised == "EndOfStreamException" || o.raised == "Vx2InvalidDataException" ||
                o.raised == "FileNotFoundException")
                << bytes.size() << " of " << whole.size() << " bytes: " << o.raised << " " << o.message;
        }
    }

    Vx2MaterialRecord unknown;
    unknown.shaderName = "Test/Nowhere";
    // The native library writes this entry from a bare record, so no live material with an unknown
    // shader is needed.
    ASSERT_EQ(Vx2::SaveArray(std::vector<Vx2MaterialRecord>{unknown}, "nowhere"), kVx2Ok);
    // The capture has to start before the load, or the message that names the shader would be
    // missed.
    LogCapture log;
    Outcome o = Invoke(Generic("Vx2", "LoadArray", {kText}, EngineClass("TevloEngine.Material")), nullptr, {Str("nowhere")});
    EXPECT_EQ(o.raised, "Vx2InvalidDataException") << o.message;
    // The exception alone could come from any damage, so the logged name shows that the load
    // failed at the lookup of the shader.
    EXPECT_TRUE(log.Contains("Test/Nowhere"));
}
} // namespace Vx2EngineElementScript
