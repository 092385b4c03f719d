// A scene object's records saved into a save file and loaded back into
// another object (components) or as new objects (assets): the same values.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Brings up as much of the engine as the records need, once for the whole test program, since the
// engine's managers and classes are global and the tests share them.
class EngineRecordEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The modules whose classes have records.
        InstallPhysicsModule();
        // The modules are installed before the player classes are registered and the engine is
        // initialised, and the device is set after that. Keep a new module in this first group.
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallRendererModule();
        InstallPlayerEngineServices();
        RegisterPlayerClasses();
        InitializeEngineWithoutGraphics();
        Prismcode::InitPrismcode();
        // A device that draws nothing, so textures, meshes and materials can be made without a
        // window or graphics hardware.
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        // The tags a transform's record names.
        TagManager::RegisterDefaultTagsAndLayerMasks();
    }
};
// Runs during static initialisation, ahead of the tests. The test library takes ownership of the
// environment and deletes it, so it must not be deleted here; the variable is there to have the
// call made.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new EngineRecordEnvironment);

// Objects made by a test, destroyed after it.
class EngineRecords : public testing::Test
{
protected:
    // Notes the ids of the objects alive before the test. TearDown compares against them, so the
    // managers and built-in objects of the environment survive from one test to the next.
    void SetUp() override { Object::FindAllDerivedObjectIDs(0, &m_Existing, false); }
    // Destroys what the test added in two passes: game objects with their whole hierarchies, then
    // whatever is left, such as meshes, textures and materials. Ids are kept rather than pointers,
    // because destroying one hierarchy can take other listed objects with it; the lookup then
    // gives null and the id is skipped.
    void TearDown() override
    {
        std::vector<int> now;
        Object::FindAllDerivedObjectIDs(0, &now, false);
        for (auto it = now.rbegin(); it != now.rend(); ++it)
            if (std::find(m_Existing.begin(), m_Existing.end(), *it) == m_Existing.end())
                if (Object* o = Object::FindObjectByInstanceID(*it))
                    if (o->GetClassID() == GameObject::kClassID)
                        DestroyGameObjectHierarchy(static_cast<GameObject&>(*o));
        // Listed again, as loads also make assets that belong to no game object and the first pass
        // left those alone.
        Object::FindAllDerivedObjectIDs(0, &now, false);
        for (int id : now)
            if (std::find(m_Existing.begin(), m_Existing.end(), id) == m_Existing.end())
                if (Object* o = Object::FindObjectByInstanceID(id))
                    Object::DestroyImmediate(o);
    }

    // Makes a new game object and returns its component of type T. The object is created with a
    // Transform, so that one is returned instead of adding a second; other types are added by the
    // class name their kClassID maps to.
    template<class T>
    T& Make(const char* name)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        if constexpr (std::is_same_v<T, Transform>)
            return *go.QueryComponentOfType<Transform>();
        else
            return *static_cast<T*>(AddComponentFromName(go, ::Object::ClassIDToString(T::kClassID), nullptr));
    }

    // Makes a texture whose red repeats every 4 pixels and green every 3, so shifted or swapped
    // pixels show up in a comparison. In a 4 by 2 texture pixel (1, 1) has i = 5, which gives red
    // 1/3 and green 1.
    static Texture2D* MakeTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0);
        std::vector<ColorRGBAf> colors;
        for (int i = 0; i < width * height; ++i)
            colors.emplace_back(float(i % 4) / 3.0f, float(i % 3) / 2.0f, 1.0f, 1.0f);
        texture->SetPixels(0, 0, width, height, int64_t(colors.size()), colors.data(), 0, 0);
        texture->Apply(false, false);
        // The sampler settings get differing values (2, 3, 1 and -0.25), so one that is lost or
        // stored in another's place is noticed. -0.25 is exact in binary and can be compared for
        // equality.
        texture->SetFilterMode(2);
        texture->SetAnisoLevel(3);
        texture->SetWrapMode(1);
        texture->SetMipMapBias(-0.25f);
        return texture;
    }

    static Mesh* MakeMesh()
    {
        auto* mesh = static_cast<Mesh*>(::Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        // A tetrahedron: a convex collider can be cooked from it.
        const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Four faces of three indices each, and every vertex belongs to three of them, so
        // RecalculateNormals has triangles to work from at each vertex.
        const int32_t triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
        mesh->SetVertices(vertices, 4);
        mesh->SetUv(0, uv, 4);
        mesh->SetTriangles(triangles, 12, 0);
        mesh->RecalculateNormals();
        return mesh;
    }

    // Compares positions, triangles and the first texture coordinates, but not normals, which have
    // their own test. A failed assertion here leaves this helper and not the calling test.
    static void ExpectSameMesh(const Mesh& a, const Mesh& b)
    {
        // The counts must agree first: they size the buffers that the getters below fill.
        ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
        std::vector<Vector3f> va(a.GetVertexCount()), vb(b.GetVertexCount());
        a.GetVertices(va.data());
        b.GetVertices(vb.data());
        EXPECT_EQ(va, vb);
        std::vector<int32_t> ta, tb;
        a.GetTriangles(ta);
        b.GetTriangles(tb);
        EXPECT_EQ(ta, tb);
        std::vector<Vector2f> ua(a.GetVertexCount()), ub(b.GetVertexCount());
        a.GetUv(0, ua.data());
        b.GetUv(0, ub.data());
        EXPECT_EQ(ua, ub);
    }

    // Compares size, red, green and the sampler settings; blue and alpha are 1 throughout in
    // MakeTexture and are not looked at.
    static void ExpectSameTexture(Texture2D& a, Texture2D& b)
    {
        ASSERT_EQ(a.GetDataWidth(), b.GetDataWidth());
        ASSERT_EQ(a.GetDataHeight(), b.GetDataHeight());
        for (int y = 0; y < a.GetDataHeight(); ++y)
            for (int x = 0; x < a.GetDataWidth(); ++x)
            {
                const ColorRGBAf ca = a.GetPixel(0, x, y), cb = b.GetPixel(0, x, y);
                // A channel kept in 8 bits cannot hold a value such as 0.5 exactly, so one step of
                // 1/255 is allowed.
                EXPECT_NEAR(ca.r, cb.r, 1.0f / 255) << x << "," << y;
                EXPECT_NEAR(ca.g, cb.g, 1.0f / 255) << x << "," << y;
            }
        EXPECT_EQ(a.GetFilterMode(), b.GetFilterMode());
        EXPECT_EQ(a.GetAnisoLevel(), b.GetAnisoLevel());
        EXPECT_EQ(a.GetWrapMode(), b.GetWrapMode());
        EXPECT_EQ(a.GetMipMapBias(), b.GetMipMapBias());
    }

    Vx2Folder folder;

private:
    std::vector<int> m_Existing;
};

// Each component saved from one object and loaded into another, both by the
// self-assigning load and as a new object.
TEST_F(EngineRecords, ComponentsLoadBackIntoAnotherObject)
{
    // One component type to try. The functions run when the loop reaches the case, so its objects
    // do not exist before that. make builds the filled component, target an untouched one of the
    // same type, and expect is called twice: for the component loaded into and for the one the
    // load creates.
    struct Case
    {
        const char* tag;
        std::function<::Object&()> make;
        std::function<::Object&()> target;
        std::function<void(::Object& saved, ::Object& loaded)> expect;
    };
    const Case cases[] = {
        {"transform",
            [&]() -> ::Object& {
                Transform& t = Make<Transform>("saved");
                t.SetPosition(Vector3f(1, 2, 3));
                // Already of unit length (0.36 + 0.64 = 1), so normalising it changes the values
                // by no more than rounding, which the tolerance in the check covers.
                t.SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
                t.SetLocalScale(Vector3f(2, 3, 4));
                // The tag belongs to the game object, not to the transform, yet it travels in the
                // transform's record. The name must be one of the registered tags.
                t.GetGameObject().SetTag(StringToTag("Player"));
                return t;
            },
            [&]() -> ::Object& { return Make<Transform>("loaded"); },
            [](::Object& s, ::Object& l) {
                auto& a = static_cast<Transform&>(s);
                auto& b = static_cast<Transform&>(l);
                EXPECT_EQ(b.GetPosition(), a.GetPosition());
                EXPECT_NEAR(b.GetRotation().y, 0.6f, 1e-6f);
                EXPECT_EQ(b.GetLocalScale(), Vector3f(2, 3, 4));
                EXPECT_EQ(TagToString(b.GetGameObject().GetTag()), "Player");
            }},
        {"box",
            [&]() -> ::Object& {
                BoxCollider& c = Make<BoxCollider>("saved");
                c.SetCenter(Vector3f(0, 1, 0));
                c.SetSize(Vector3f(2, 3, 4));
                c.SetIsTrigger(true);
                return c;
            },
            [&]() -> ::Object& { return Make<BoxCollider>("loaded"); },
            [](::Object&, ::Object& l) {
                auto& b = static_cast<BoxCollider&>(l);
                EXPECT_EQ(b.GetCenter(), Vector3f(0, 1, 0));
                EXPECT_EQ(b.GetSize(), Vector3f(2, 3, 4));
                EXPECT_TRUE(b.GetIsTrigger());
            }},
        {"capsule",
            [&]() -> ::Object& {
                CapsuleCollider& c = Make<CapsuleCollider>("saved");
                c.SetCenter(Vector3f(1, 0, 0));
                c.SetRadius(0.25f);
                c.SetHeight(3);
                c.SetDirection(2);
                return c;
            },
            [&]() -> ::Object& { return Make<CapsuleCollider>("loaded"); },
            [](::Object&, ::Object& l) {
                auto& b = static_cast<CapsuleCollider&>(l);
                EXPECT_EQ(b.GetCenter(), Vector3f(1, 0, 0));
                EXPECT_EQ(b.GetRadius(), 0.25f);
                EXPECT_EQ(b.GetHeight(), 3.0f);
                EXPECT_EQ(b.GetDirection(), 2);
                // The box and the sphere set the trigger flag; the capsule leaves it alone, so a
                // load that always turned it on would fail here.
                EXPECT_FALSE(b.GetIsTrigger());
            }},
        {"sphere",
            [&]() -> ::Object& {
                SphereCollider& c = Make<SphereCollider>("saved");
                c.SetCenter(Vector3f(0, 0, 2));
                c.SetRadius(1.5f);
                c.SetIsTrigger(true);
                return c;
            },
            [&]() -> ::Object& { return Make<SphereCollider>("loaded"); },
            [](::Object&, ::Object& l) {
                auto& b = static_cast<SphereCollider&>(l);
                EXPECT_EQ(b.GetCenter(), Vector3f(0, 0, 2));
                EXPECT_EQ(b.GetRadius(), 1.5f);
                EXPECT_TRUE(b.GetIsTrigger());
            }},
        {"meshcollider",
            [&]() -> ::Object& {
                MeshCollider& c = Make<MeshCollider>("saved");
                c.SetSharedMesh(PPtr<Mesh>(MakeMesh()));
                c.SetConvex(true);
                return c;
            },
            [&]() -> ::Object& { return Make<MeshCollider>("loaded"); },
            [](::Object& s, ::Object& l) {
                auto& a = static_cast<MeshCollider&>(s);
                auto& b = static_cast<MeshCollider&>(l);
                // Without a mesh the comparison below would dereference null. The meshes are
                // compared by content, since the loaded collider need not refer to the same mesh
                // object.
                ASSERT_NE(static_cast<Mesh*>(b.GetSharedMesh()), nullptr);
                ExpectSameMesh(*a.GetSharedMesh(), *b.GetSharedMesh());
                EXPECT_TRUE(b.GetConvex());
            }},
        {"skinned",
            [&]() -> ::Object& {
                SkinnedMeshRenderer& r = Make<SkinnedMeshRenderer>("saved");
                // The bone sits on a game object of its own, so the record has to carry a
                // reference to another object. Its height of 5 tells it apart from a transform
                // left at the origin.
                Transform& bone = Make<Transform>("bone");
                bone.SetPosition(Vector3f(0, 5, 0));
                r.SetBones({PPtr<Transform>(&bone)});
                r.SetMesh(PPtr<Mesh>(MakeMesh()));
                r.SetQuality(2);
                // The box is given as centre and extent, the half size. The two vectors differ, so
                // a swap of them would show in the checks.
                r.SetLocalAABB(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
                return r;
            },
            [&]() -> ::Object& { return Make<SkinnedMeshRenderer>("loaded"); },
            [](::Object& s, ::Object& l) {
                auto& a = static_cast<SkinnedMeshRenderer&>(s);
                auto& b = static_cast<SkinnedMeshRenderer&>(l);
                // Exactly one bone must come back before the first is read.
                ASSERT_EQ(b.GetBones().size(), 1u);
                EXPECT_EQ(static_cast<Transform*>(b.GetBones()[0])->GetPosition(), Vector3f(0, 5, 0));
                EXPECT_EQ(b.GetQuality(), 2);
                EXPECT_EQ(b.GetLocalAABBForScripts().m_Center, Vector3f(0, 1, 0));
                EXPECT_EQ(b.GetLocalAABBForScripts().m_Extent, Vector3f(1, 2, 3));
                ASSERT_NE(b.GetMesh(), nullptr);
                ExpectSameMesh(*a.GetMesh(), *b.GetMesh());
            }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        ::Object& saved = c.make();
        // All cases share one file and differ by tag, as in "scene.sav?tag=box", so each save must
        // also leave the file readable after the entries of earlier cases.
        const std::string id = std::string("scene.sav?tag=") + c.tag;
        ASSERT_EQ(kVx2Ok, Vx2::SaveObject(saved, id));
        ::Object& target = c.target();
        ASSERT_EQ(kVx2Ok, Vx2::LoadInto(id, target));
        c.expect(saved, target);
        // The non-filling load puts the component on a new game object.
        ::Object* made = nullptr;
        // The type name is taken from the saved object, so a new case needs no name of its own.
        // made starts as null, which shows that the load did set it.
        ASSERT_EQ(kVx2Ok, Vx2::LoadObject(id, Vx2Engine::TypeNameOf(saved), made));
        ASSERT_NE(made, nullptr);
        // expect casts without a check, so the class must be known to match before it runs.
        ASSERT_EQ(made->GetClassID(), saved.GetClassID());
        c.expect(saved, *made);
    }
}

// Saves a texture, a mesh and a sprite into one file and loads each by its type name. The variable
// loaded is reused, and the dynamic_cast after each load would give null for the object of another
// type left by the load before.
TEST_F(EngineRecords, AssetsLoadBackAsNewObjects)
{
    Texture2D* texture = MakeTexture(4, 2);
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*texture, "assets.sav?tag=texture"));
    ::Object* loaded = nullptr;
    ASSERT_EQ(kVx2Ok, Vx2::LoadObject("assets.sav?tag=texture", "TevloEngine.Texture2D", loaded));
    ASSERT_NE(dynamic_cast<Texture2D*>(loaded), nullptr);
    ExpectSameTexture(*texture, *static_cast<Texture2D*>(loaded));

    Mesh* mesh = MakeMesh();
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*mesh, "assets.sav?tag=mesh"));
    ASSERT_EQ(kVx2Ok, Vx2::LoadObject("assets.sav?tag=mesh", "TevloEngine.Mesh", loaded));
    ASSERT_NE(dynamic_cast<Mesh*>(loaded), nullptr);
    ExpectSameMesh(*mesh, *static_cast<Mesh*>(loaded));

    // A sprite keeps its rectangle, pivot, scale and name.
    auto* sprite = static_cast<Sprite*>(::Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    Texture2D* sheet = MakeTexture(8, 8);
    // The lower half of the sheet at 50 pixels per unit, so the sprite is 8 / 50 = 0.16 units wide
    // and 4 / 50 = 0.08 high. The pivot lies 2 pixels in from the left and 2 up from the bottom.
    sprite->CreateSprite(sheet, Rectf(0, 0, 8, 4), Vector2f(0.25f, 0.5f), 50, 0, kSpriteMeshFullRect, Vector4f(0, 0, 0, 0));
    sprite->SetName("die");
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*sprite, "assets.sav?tag=sprite"));
    ASSERT_EQ(kVx2Ok, Vx2::LoadObject("assets.sav?tag=sprite", "TevloEngine.Sprite", loaded));
    auto* back = dynamic_cast<Sprite*>(loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRect(), sprite->GetRect());
    EXPECT_EQ(back->GetOffset(), sprite->GetOffset());
    EXPECT_EQ(back->GetPixelsToUnits(), 50.0f);
    EXPECT_STREQ(back->GetName(), "die");
    Texture2D* backSheet = back->GetTexture();
    ASSERT_NE(backSheet, nullptr);
    // The whole 8 by 8 sheet has to come back, including the half that the sprite's rectangle does
    // not cover.
    ExpectSameTexture(*sheet, *backSheet);
}

// A mesh written without its normals reads back with the normals the
// engine computes from its triangles.
TEST_F(EngineRecords, AMeshWithoutStoredNormalsGetsThemRecalculated)
{
    Mesh* mesh = MakeMesh();
    Vx2Settings settings("assets.sav?tag=flat");
    // Turned off for this save alone, through the settings passed with it.
    settings.saveNormals = false;
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*mesh, "assets.sav?tag=flat", &settings));
    // Reads the bare record first, to show that the file holds no normals. Otherwise stored
    // normals could make the comparison below pass without any recalculation.
    Vx2MeshRecord stored;
    ASSERT_EQ(kVx2Ok, Vx2::Load("assets.sav?tag=flat", stored));
    EXPECT_FALSE(stored.hasNormals);
    EXPECT_TRUE(stored.normals.empty());

    ::Object* loaded = nullptr;
    ASSERT_EQ(kVx2Ok, Vx2::LoadObject("assets.sav?tag=flat", "TevloEngine.Mesh", loaded));
    auto* back = dynamic_cast<Mesh*>(loaded);
    ASSERT_NE(back, nullptr);
    ExpectSameMesh(*mesh, *back);
    // MakeMesh had its normals computed from the same triangles, so they are the expected result
    // here.
    std::vector<Vector3f> expected(mesh->GetVertexCount()), normals(back->GetVertexCount());
    mesh->GetNormals(expected.data());
    back->GetNormals(normals.data());
    ASSERT_EQ(normals.size(), expected.size());
    for (size_t i = 0; i < normals.size(); ++i)
    {
        EXPECT_NEAR(normals[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(normals[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(normals[i].z, expected[i].z, 1e-5f) << i;
        // The squared length must be close to 1. Comparing alone would accept zero normals if both
        // meshes had them.
        EXPECT_GT(normals[i].x * normals[i].x + normals[i].y * normals[i].y + normals[i].z * normals[i].z, 0.99f) << i;
    }
}

// The stored pivot and scale are the format's, computed from the sprite's
// bounds: pivot 0.5 - centre / extents * 0.5 and scale the texture
// rectangle's width over the bounds' width. A tight sprite's texture
// rectangle is only its opaque part, which would shrink the scale and grow
// the sprite read back: it stores its own scale and keeps its size.
TEST_F(EngineRecords, SpriteRecordsTakePivotAndScaleFromTheBounds)
{
    // Opaque but for the 16 columns on the left and the 16 rows on top.
    Texture2D* sheet = MakeTexture(64, 64);
    // Leaves a block of 48 by 48 pixels opaque, columns 16-63 and rows 0-47, where row 0 is the
    // bottom one. A tight sprite cut from this has a texture rectangle narrower than its 64 pixel
    // rectangle.
    std::vector<ColorRGBAf> colors(64 * 64, ColorRGBAf(1, 1, 1, 1));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 16 || y >= 48)
                colors[size_t(y) * 64 + size_t(x)] = ColorRGBAf(0, 0, 0, 0);
    sheet->SetPixels(0, 0, 64, 64, int64_t(colors.size()), colors.data(), 0, 0);
    sheet->Apply(false, false);
    // The first case has a pivot off the centre on both axes, the second a scale that gives a
    // width of 64 / 7 units, which binary cannot hold exactly, and the third a tight mesh over the
    // partly clear sheet.
    const struct
    {
        const char* name;
        int meshType;
        Rectf rect;
        Vector2f pivot;
        float pixelsToUnits;
    } cases[] = {{"full", kSpriteMeshFullRect, Rectf(0, 0, 64, 32), Vector2f(0.1f, 0.7f), 50},
        {"full at 7 pixels per unit", kSpriteMeshFullRect, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 7},
        {"tight", kSpriteMeshTight, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* sprite = static_cast<Sprite*>(::Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->Reset();
        ASSERT_TRUE(sprite->CreateSprite(sheet, c.rect, c.pivot, c.pixelsToUnits, 0, c.meshType, Vector4f(0, 0, 0, 0)));
        const bool tight = c.meshType == kSpriteMeshTight;
        // Checks what the cases rest on: the texture rectangle's width differs from the sprite's
        // for the tight mesh and equals it for the full ones.
        ASSERT_EQ(sprite->GetRenderData().textureRect.width != c.rect.width, tight);
        const std::string id = std::string("sprites.sav?tag=") + c.name;
        ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*sprite, id));
        Vx2SpriteRecord stored;
        ASSERT_EQ(kVx2Ok, Vx2::Load(id, stored));
        const AABB bounds = sprite->GetBounds();
        // For the first case the sprite is 64 / 50 = 1.28 units wide and its pivot is the origin,
        // so the centre is at 0.4 * 1.28 = 0.512 and the extent is 0.64. That gives 0.5 - 0.8 *
        // 0.5 = 0.1, the pivot it was made with.
        EXPECT_EQ(stored.pivot.x, 0.5f - (bounds.m_Center.x / bounds.m_Extent.x) * 0.5f);
        EXPECT_EQ(stored.pivot.y, 0.5f - (bounds.m_Center.y / bounds.m_Extent.y) * 0.5f);
        EXPECT_NEAR(stored.pivot.x, c.pivot.x, 1e-6f);
        EXPECT_NEAR(stored.pivot.y, c.pivot.y, 1e-6f);
        // The formula from the texture rectangle holds for full meshes only. For the tight one, 48
        // opaque columns over bounds 2 units wide would give 24 instead of 32, so it is checked
        // just against its own scale below.
        if (!tight)
        {
            EXPECT_EQ(stored.pixelsPerUnit, sprite->GetRenderData().textureRect.width / (2.0f * bounds.m_Extent.x));
        }
        EXPECT_NEAR(stored.pixelsPerUnit, c.pixelsToUnits, 1e-4f);

        ::Object* loaded = nullptr;
        ASSERT_EQ(kVx2Ok, Vx2::LoadObject(id, "TevloEngine.Sprite", loaded));
        auto* back = dynamic_cast<Sprite*>(loaded);
        ASSERT_NE(back, nullptr);
        const AABB backBounds = back->GetBounds();
        // The width depends on the stored scale and the centre on the stored pivot, so these two
        // checks cover both values after the load.
        EXPECT_NEAR(backBounds.m_Extent.x, bounds.m_Extent.x, 1e-5f);
        EXPECT_NEAR(backBounds.m_Center.y, bounds.m_Center.y, 1e-5f);
    }
}

TEST_F(EngineRecords, MaterialKeepsItsShaderColourAndTwoDimensionalTextures)
{
    // The test puts its own mapper into the manager slot, so that shaders added to it can be found
    // by name, and keeps the previous manager to put back at the end.
    ScriptMapper* mapper = static_cast<ScriptMapper*>(::Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ::Object* previous = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
    GetManagerTable().SetManager(kScriptMapperSlot, mapper);
    auto* shader = static_cast<Shader*>(::Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    // The cube property gets no texture from the test, so the save also meets a texture property
    // that is not two-dimensional.
    shader->SetScriptText(R"(Shader "Test/Saved" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} _Cube ("Cube", Cube) = "" {} }
  SubShader { Pass { Color [_Color] SetTexture [_MainTex] { combine texture * primary } } } })");
    mapper->AddShader(*shader);
    // A material's record names its shader, so the load can give back this very shader only if the
    // lookup by name finds it.
    ASSERT_EQ(Shader::Find("Test/Saved"), shader);

    Material* material = Material::CreateMaterial(shader, 0);
    const int32_t color = FastPropertyName("_Color").index, main = FastPropertyName("_MainTex").index;
    // Colour, offset and scale use values that are exact in binary, which lets the checks after
    // the load compare for equality.
    material->SetColor(color, ColorRGBAf(1, 0.5f, 0.25f, 1));
    Texture2D* texture = MakeTexture(2, 2);
    material->SetTexture(main, texture);
    material->SetTextureOffset(main, Vector2f(0.5f, 0));
    material->SetTextureScale(main, Vector2f(2, 3));
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*material, "assets.sav?tag=material"));
    ::Object* loaded = nullptr;
    ASSERT_EQ(kVx2Ok, Vx2::LoadObject("assets.sav?tag=material", "TevloEngine.Material", loaded));
    auto* back = dynamic_cast<Material*>(loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetShader(), shader);
    EXPECT_EQ(back->GetColor(color), ColorRGBAf(1, 0.5f, 0.25f, 1));
    auto* backTexture = dynamic_cast<Texture2D*>(back->GetTexture(main));
    ASSERT_NE(backTexture, nullptr);
    // The texture must be a new object read from the file. If the load handed back the one still
    // in memory, the pixel comparison would prove nothing.
    EXPECT_NE(backTexture, texture);
    ExpectSameTexture(*texture, *backTexture);
    EXPECT_EQ(back->GetTextureOffset(main), Vector2f(0.5f, 0));
    EXPECT_EQ(back->GetTextureScale(main), Vector2f(2, 3));

    // A shader name the engine does not know: a message, no material.
    Vx2MaterialRecord unknown;
    // The record is filled by hand, because a material made from a real shader would carry a name
    // that can be found.
    unknown.shaderName = "Test/Nowhere";
    ASSERT_EQ(kVx2Ok, Vx2::Save(unknown, "assets.sav?tag=unknown"));
    // Starts after the save, so the message looked for comes from the load.
    LogCapture log;
    EXPECT_EQ(kVx2InvalidData, Vx2::LoadObject("assets.sav?tag=unknown", "TevloEngine.Material", loaded));
    EXPECT_TRUE(log.Contains("Test/Nowhere"));
    // The slot is given back before the mapper is destroyed, so it does not go on pointing to a
    // dead object that later tests would use.
    GetManagerTable().SetManager(kScriptMapperSlot, previous);
    ::Object::DestroyImmediate(mapper);
}

// Loads the library has no form for: their messages, nothing changed.
TEST_F(EngineRecords, UnsupportedLoadsSayWhy)
{
    Mesh* mesh = MakeMesh();
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(*mesh, "assets.sav?tag=mesh"));
    // Taken before the refused load, to show afterwards that the mesh was left as it was. The
    // blocks give each load its own log, so a message from one cannot satisfy the check of the
    // other.
    const uint32_t vertices = mesh->GetVertexCount();
    {
        LogCapture log;
        EXPECT_EQ(kVx2UnsupportedType, Vx2::LoadInto("assets.sav?tag=mesh", *mesh));
        EXPECT_TRUE(log.Contains("Self-Assigning Load is not supported on Types of TevloEngine.Mesh."));
        EXPECT_EQ(mesh->GetVertexCount(), vertices);
    }
    {
        LogCapture log;
        ::Object* made = reinterpret_cast<::Object*>(1);
        // made starts as a pointer that is neither null nor valid, so finding null afterwards
        // proves that the failing load clears it.
        EXPECT_EQ(kVx2UnsupportedType, Vx2::LoadObject("assets.sav?tag=mesh", "TevloEngine.Light", made));
        EXPECT_EQ(made, nullptr);
        EXPECT_TRUE(log.Contains("This Load method is not supported on Types of TevloEngine.Light. Try a self-assigning Load method instead"));
    }
    // A box collider's record does not load into a sphere collider.
    BoxCollider& box = Make<BoxCollider>("box");
    ASSERT_EQ(kVx2Ok, Vx2::SaveObject(box, "scene.sav?tag=box"));
    SphereCollider& sphere = Make<SphereCollider>("sphere");
    LogCapture log;
    // Sphere colliders do support loading into an existing object, so the refusal comes from the
    // stored record being a box's and is reported as a mismatch, not as an unsupported type.
    EXPECT_EQ(kVx2TypeMismatch, Vx2::LoadInto("scene.sav?tag=box", sphere));
}
} // namespace
