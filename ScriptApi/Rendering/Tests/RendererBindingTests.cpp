// Scripts make sprites from textures, give them to sprite renderers, tint
// them and read and change a renderer's materials, bounds and sorting, all
// through the internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

bool TextureBindingModulesInstalled();

namespace
{
// The renderer classes take their engine slots before the test process
// starts the engine, as the player's start-up does.
const bool g_RenderersInstalled = (InstallRendererModule(), true);

class RendererBindingTest : public ScriptComponentFixture
{
protected:
    TevloEngine::Texture2D* NewTexture(int width, int height)
    {
        auto* texture = static_cast<TevloEngine::Texture2D*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Texture2D")));
        texture->ConstructWithFormat(width, height, TevloEngine::TextureFormat::RGBA32, false);
        m_Made.push_back(ScriptingObjectToObjectOrNull<::Texture2D>(texture)->GetInstanceID());
        return texture;
    }
    TevloEngine::Sprite* Create(TevloEngine::Texture2D* texture, TevloEngine::Rect rect)
    {
        TevloEngine::Sprite* sprite = TevloEngine::Sprite::Create(texture, rect, TevloEngine::Vector2{0.5f, 0.5f}, 100.0f);
        if (sprite != nullptr)
            m_Made.push_back(ScriptingObjectToObjectOrNull<::Sprite>(sprite)->GetInstanceID());
        return sprite;
    }
    void TearDown() override
    {
        for (int id : m_Made)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        ScriptComponentFixture::TearDown();
    }
    std::vector<int> m_Made;
};
} // namespace

TEST_F(RendererBindingTest, EveryRendererAndSpriteCallResolves)
{
    ASSERT_TRUE(g_RenderersInstalled);
    const InternalCallGroup group = TevloEngine::GetRendererBindings();
    const int count = group.slotCount;
    ScriptInternalCallSlot* const* slots = group.slots;
    ASSERT_EQ(count, 31);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

// A rectangle may end on the texture's edges; one pixel more is refused with
// the rectangle and the size in the message, and no texture gives no sprite.
TEST_F(RendererBindingTest, SpriteCreateChecksTheRectangleAgainstTheTexture)
{
    ASSERT_TRUE(TextureBindingModulesInstalled());
    TevloEngine::Texture2D* texture = NewTexture(64, 64);
    TevloEngine::Sprite* sprite = Create(texture, TevloEngine::Rect{0, 0, 64, 32});
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->get_rect().m_Width, 64.0f);
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 100.0f);
    EXPECT_EQ(sprite->get_texture(), texture);
    const TevloEngine::Bounds bounds = sprite->get_bounds();
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.y, 0.16f);
    EXPECT_EQ(sprite->get_border().x, 0.0f);
    EXPECT_EQ(sprite->get_textureRect().m_Height, 32.0f);
    EXPECT_EQ(TevloEngine::Sprites::DataUtility::GetOuterUV(sprite).w, 0.5f);
    EXPECT_EQ(TevloEngine::Sprites::DataUtility::GetMinSize(sprite).x, 0.0f);
    // The UI image's one-call query answers as the single calls.
    TevloEngine::Sprites::SpriteSlicing slicing{};
    TevloEngine::Sprites::DataUtility::Internal_GetSlicing(sprite, &slicing);
    EXPECT_EQ(slicing.rect.m_Height, 32.0f);
    EXPECT_EQ(slicing.outerUV.w, 0.5f);
    EXPECT_EQ(slicing.innerUV.z, TevloEngine::Sprites::DataUtility::GetInnerUV(sprite).z);
    EXPECT_EQ(slicing.padding.z, 0.0f);
    EXPECT_EQ(slicing.pixelsPerUnit, 100.0f);
    EXPECT_EQ(RaisedBy([&] { TevloEngine::Sprites::DataUtility::Internal_GetSlicing(nullptr, &slicing); })
                  .rfind("System.NullReferenceException", 0),
        0u);

    EXPECT_EQ(RaisedBy([&] { Create(texture, TevloEngine::Rect{0, 0, 65, 64}); }),
              "System.ArgumentException: Could not create sprite (0.000000, 0.000000, 65.000000, 64.000000) from a 64x64 texture.");
    EXPECT_EQ(Create(nullptr, TevloEngine::Rect{0, 0, 1, 1}), nullptr);

    // A rectangle reaching out past the texture's left or bottom edge still
    // makes its quad.
    TevloEngine::Sprite* shifted = Create(texture, TevloEngine::Rect{-4, 0, 16, 16});
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->get_rect().m_XMin, -4.0f);
    EXPECT_FLOAT_EQ(shifted->get_bounds().m_Extents.x, 0.08f);
    EXPECT_FLOAT_EQ(shifted->get_bounds().m_Extents.y, 0.08f);
}

// The sprite goes into the renderer with its texture; the tint is stored as
// given; sorting, materials and bounds read back as scripts expect.
TEST_F(RendererBindingTest, ASpriteRendererTakesSpriteTintSortingAndMaterials)
{
    TevloEngine::Texture2D* texture = NewTexture(32, 32);
    TevloEngine::Sprite* sprite = Create(texture, TevloEngine::Rect{0, 0, 32, 32});
    GameObject& go = Make("sprite");
    go.QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 0.0f));
    auto* native = dynamic_cast<::SpriteRenderer*>(AddComponentFromName(go, "SpriteRenderer", nullptr));
    ASSERT_NE(native, nullptr);
    auto* renderer = reinterpret_cast<TevloEngine::SpriteRenderer*>(ObjectToScriptingObject(native));
    ASSERT_NE(renderer, nullptr);

    renderer->set_sprite(sprite);
    EXPECT_EQ(native->GetSprite().GetInstanceID(), ScriptingObjectToObjectOrNull<::Sprite>(sprite)->GetInstanceID());
    ASSERT_NE(native->GetCustomProperties(), nullptr);
    renderer->set_color(TevloEngine::Color{0.25f, 0.5f, 1.0f, 0.75f});
    EXPECT_EQ(native->GetColor().g, 0.5f);
    EXPECT_EQ(native->GetColor().a, 0.75f);

    renderer->set_sortingOrder(-1);
    EXPECT_EQ(renderer->get_sortingOrder(), -1);
    EXPECT_EQ(uint32_t(native->GetSortingKey()) >> 16, 0xFFFFu);
    renderer->set_sortingLayerName(ScriptingStringNew("No Such Layer"));
    EXPECT_EQ(renderer->get_sortingLayerID(), 0);

    const TevloEngine::Bounds bounds = renderer->get_bounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 0.16f);

    // Setting null keeps one empty slot; the shared material reads null.
    renderer->set_material(nullptr);
    EXPECT_EQ(native->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
    EXPECT_EQ(ScriptArrayLength(renderer->get_sharedMaterials()), 1u);
    renderer->set_castShadows(true);
    EXPECT_TRUE(native->m_CastShadows);
    renderer->set_enabled(false);
    EXPECT_FALSE(native->GetEnabled());

    renderer->set_sprite(nullptr);
    EXPECT_EQ(native->GetSprite().GetInstanceID(), 0);
}

// A renderer's own copy of a material slot past the end grows the list to
// hold it; the slots between stay empty, and asking again gives the same copy.
TEST_F(RendererBindingTest, AnInstantiatedMaterialPastTheEndGrowsTheList)
{
    auto* shared = static_cast<Material*>(Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shared->Reset();
    shared->SetName("Shared");
    m_Made.push_back(shared->GetInstanceID());
    GameObject& go = Make("renderer");
    auto* native = dynamic_cast<::SpriteRenderer*>(AddComponentFromName(go, "SpriteRenderer", nullptr));
    ASSERT_NE(native, nullptr);
    native->SetMaterial(shared, 0);
    Material* own = native->GetInstantiatedMaterial(2);
    ASSERT_NE(own, nullptr);
    m_Made.push_back(own->GetInstanceID());
    EXPECT_NE(own, shared);
    ASSERT_EQ(native->GetMaterialCount(), 3);
    EXPECT_TRUE(native->GetMaterial(1).IsNull());
    EXPECT_EQ(static_cast<Material*>(native->GetMaterial(2)), own);
    EXPECT_EQ(native->GetInstantiatedMaterial(2), own);
    Material* first = native->GetInstantiatedMaterial(0);
    ASSERT_NE(first, nullptr);
    m_Made.push_back(first->GetInstanceID());
    EXPECT_STREQ(first->GetName(), "Shared (Instance)");
    EXPECT_EQ(static_cast<Material*>(native->GetMaterial(0)), first);
}
