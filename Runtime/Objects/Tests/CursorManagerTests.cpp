/*
 * Checks that the cursor manager keeps one hotspot record per texture, remembers the default set
 * last and copes with a texture that is destroyed. The manager is a single instance made on first
 * use, so the fixture releases it before and after a test to keep state from leaking into the
 * next. Objects made by MakeTexture belong to the fixture and are destroyed after the manager is
 * released.
 */
#include <gtest/gtest.h>
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"

namespace
{
class CursorManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        ReleaseCursorManager();
    }
    void TearDown() override
    {
        ReleaseCursorManager();
        for (Object* texture : m_Textures)
            Object::DestroyImmediate(texture);
    }

    // Any object stands for a texture here: the manager keeps references.
    Object& MakeTexture()
    {
        Object* texture = Object::Produce(1, 0, kMemBaseObject, kCreateObjectDefault);
        m_Textures.push_back(texture);
        return *texture;
    }

    std::vector<Object*> m_Textures;
};
}

TEST_F(CursorManagerTest, OneRecordPerTextureAndTheDefaultIsTheLastSet)
{
    CursorManager& manager = GetCursorManager();
    EXPECT_EQ(manager.GetDefaultCursorTexture(), nullptr);
    EXPECT_TRUE(manager.GetCursors().empty());

    Object& arrow = MakeTexture();
    Object& hand = MakeTexture();
    manager.SetDefaultCursor(&arrow, 1, 2);
    manager.SetDefaultCursor(&hand, 3, 4);
    // Setting the arrow again overwrites its record, (1, 2) becoming (5, 6), while the hand keeps
    // (3, 4). Two records remain.
    manager.SetDefaultCursor(&arrow, 5, 6);
    EXPECT_EQ(manager.GetDefaultCursorTexture(), &arrow);
    EXPECT_EQ(manager.GetDefaultCursorHotspot().x, 5.0f);
    EXPECT_EQ(manager.GetDefaultCursorHotspot().y, 6.0f);
    ASSERT_EQ(manager.GetCursors().size(), 2u);
    const CursorManager::Cursor& arrowRecord = manager.GetCursors().at(arrow.GetInstanceID());
    EXPECT_EQ(arrowRecord.texture.GetInstanceID(), arrow.GetInstanceID());
    EXPECT_EQ(arrowRecord.hotspot.x, 5.0f);
    EXPECT_EQ(manager.GetCursors().at(hand.GetInstanceID()).hotspot.y, 4.0f);

    // No texture: the default has none, the records stay.
    manager.SetDefaultCursor(nullptr, 7, 8);
    EXPECT_EQ(manager.GetDefaultCursorTexture(), nullptr);
    // The hotspot is taken over even when no texture comes with it.
    EXPECT_EQ(manager.GetDefaultCursorHotspot().x, 7.0f);
    EXPECT_EQ(manager.GetCursors().size(), 2u);
}

TEST_F(CursorManagerTest, ADestroyedTextureReadsBackAsNone)
{
    // Made without MakeTexture, since TearDown would otherwise destroy the same object a second
    // time.
    Object* texture = Object::Produce(1, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(texture, nullptr);
    GetCursorManager().SetDefaultCursor(texture, 1, 1);
    Object::DestroyImmediate(texture);
    EXPECT_EQ(GetCursorManager().GetDefaultCursorTexture(), nullptr);
}

TEST_F(CursorManagerTest, ReleasingFreesTheManagerAndTheNextUseMakesAFreshOne)
{
    GetCursorManager().SetDefaultCursor(&MakeTexture(), 2, 3);
    ReleaseCursorManager();
    // A reference obtained before the release is no longer valid, so the manager is fetched anew.
    CursorManager& fresh = GetCursorManager();
    EXPECT_EQ(fresh.GetDefaultCursorTexture(), nullptr);
    EXPECT_EQ(fresh.GetDefaultCursorHotspot().x, 0.0f);
    EXPECT_TRUE(fresh.GetCursors().empty());
    // Releasing a manager nothing used makes and frees one.
    ReleaseCursorManager();
    ReleaseCursorManager();
    EXPECT_TRUE(GetCursorManager().GetCursors().empty());
}
