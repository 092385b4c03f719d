/*
 * Checks how a renderer enters, moves within and leaves the scene, and how it keeps its materials,
 * sorting key, bounds, lightmap index and serialized fields. A renderer made with Make is only
 * queued; it gets a scene handle when UpdateAllQueuedRenderers or the player loop's step runs, so
 * most scene tests call one of these before looking at handles. Leaving the scene works the other
 * way round: hiding, disabling or deactivating takes effect at once. BoxRenderer's unit box keeps
 * the expected bounds easy to work out.
 */
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/Tests/RendererTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// userData is the vector given to AddEvent, so codes are kept in the order they were sent: 0 when
// the renderer becomes visible, 1 when it stops being visible or leaves the scene.
void RecordEvent(void* userData, Object*, int eventCode)
{
    static_cast<std::vector<int>*>(userData)->push_back(eventCode);
}
}

TEST_F(RendererTest, AddedRendererHasOneEmptyMaterialAndJoinsTheSceneOnTheQueuePass)
{
    BoxRenderer& r = Make("A");
    EXPECT_EQ(r.GetMaterialCount(), 1);
    EXPECT_TRUE(r.GetMaterial(0).IsNull());
    EXPECT_FALSE(r.IsInScene());
    EXPECT_TRUE(r.IsQueuedForUpdate());
    // The player's frame step is the queue pass.
    ASSERT_NE(GetPlayerLoopSteps().updateAllRenderers, nullptr);
    // Called through the player loop's table and not directly, so this also proves that the module
    // hooked its queue pass into the frame.
    GetPlayerLoopSteps().updateAllRenderers();
    EXPECT_TRUE(r.IsInScene());
    EXPECT_FALSE(r.IsQueuedForUpdate());
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
    EXPECT_EQ(m_Scene.GetNode(r.GetSceneHandle()).renderer, &r);
}

// Only adding a component gives it the empty slot: a renderer reset from
// code (as the data builder does) starts with no materials.
TEST_F(RendererTest, OnlyAnAddedRendererGetsItsFirstMaterialSlot)
{
    auto* loose = dynamic_cast<Renderer*>(Object::Produce(BoxRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(loose, nullptr);
    loose->Reset();
    EXPECT_EQ(loose->GetMaterialCount(), 0);
    loose->ResetFromContext();
    EXPECT_EQ(loose->GetMaterialCount(), 1);
    // Made with Produce and not MakeObject, so TearDown has no ID for it and the test must destroy
    // it itself.
    Object::DestroyImmediate(loose);
}

// The engine's post-initialise pass, run when graphics start, makes the
// static-batch fallback: a hidden, unsaved game object holding only a
// transform.
TEST_F(RendererTest, GraphicsStartMakesTheStaticBatchFallback)
{
    const ClassCallbacks* callbacks = Object::GetClassCallbacks(Renderer::kClassID);
    ASSERT_NE(callbacks, nullptr);
    ASSERT_NE(callbacks->postInitialize, nullptr);
    // Removes any fallback that already exists, so the one found below must come from the
    // postInitialize call.
    Renderer::CleanupClass();
    EXPECT_EQ(Renderer::PeekStaticBatchFallbackTransform(), nullptr);
    callbacks->postInitialize();
    Transform* fallback = Renderer::PeekStaticBatchFallbackTransform();
    ASSERT_NE(fallback, nullptr);
    GameObject* go = fallback->GetGameObjectPtr();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetHideFlags(), int(kHideAndDontSave));
    EXPECT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(go->QueryTransform(), fallback);
    EXPECT_EQ(&Renderer::GetStaticBatchFallbackTransform(), fallback);
    // Running the pass again keeps the one object.
    callbacks->postInitialize();
    EXPECT_EQ(Renderer::PeekStaticBatchFallbackTransform(), fallback);
}

TEST_F(RendererTest, TheMostRecentlyQueuedRendererIsUpdatedFirst)
{
    BoxRenderer& a = Make("A");
    BoxRenderer& b = Make("B");
    Renderer::UpdateAllQueuedRenderers();
    // B was queued after A, so it is added first and takes handle 0; A follows with handle 1.
    EXPECT_EQ(b.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 1);
}

TEST_F(RendererTest, RemovingANodeMovesTheLastIntoItsSlot)
{
    BoxRenderer& a = Make("A");
    BoxRenderer& b = Make("B");
    BoxRenderer& c = Make("C");
    Renderer::UpdateAllQueuedRenderers();
    ASSERT_EQ(c.GetSceneHandle(), 0);
    // The pass ran in reverse order of creation, so C is 0, B is 1 and A is 2. Moving A therefore
    // marks node 2 as changed.
    a.GetGameObject().QueryTransform()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Scene.GetChangedNodes(), std::vector<int>{2});
    // C leaves slot 0, and the last node, A from slot 2, fills the hole. B keeps slot 1. Handles
    // held from before a removal can thus go stale, and the changed list has to be renumbered with
    // them.
    c.SetEnabled(false);
    EXPECT_FALSE(c.IsInScene());
    EXPECT_EQ(a.GetSceneHandle(), 0);
    EXPECT_EQ(b.GetSceneHandle(), 1);
    // A's pending refresh followed it to its new slot.
    EXPECT_EQ(m_Scene.GetChangedNodes(), std::vector<int>{0});
    // Another pass must not bring the disabled renderer back.
    Renderer::UpdateAllQueuedRenderers();
    EXPECT_FALSE(c.IsInScene());
}

TEST_F(RendererTest, MaterialCountKeepsSubsetIndicesInStep)
{
    BoxRenderer& r = Make("A");
    r.SetSubsetIndex(0, 0);
    EXPECT_EQ(r.GetSubsetIndices(), std::vector<uint32_t>{0});
    // New entries take their own slot number, so {0} grows to {0, 1, 2}; shrinking cuts the list
    // from the end.
    r.SetMaterialCount(3);
    EXPECT_EQ(r.GetSubsetIndices(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(r.GetMaterialCount(), 3);
    r.SetMaterialCount(1);
    EXPECT_EQ(r.GetSubsetIndices(), std::vector<uint32_t>{0});

    BoxRenderer& two = Make("B");
    two.SetMaterialCount(2);
    // Index 5 is past the two materials, so the 7 is stored nowhere and both slots still map to
    // themselves.
    two.SetSubsetIndex(5, 7);
    EXPECT_EQ(two.GetSubsetIndices(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(two.GetSubsetIndex(1), 1);
    two.SetSubsetIndex(1, 4);
    EXPECT_EQ(two.GetSubsetIndex(1), 4);
    // With no list, a slot's subset index is the slot number, so slot 1 reads 1 again and not the
    // 4 set above.
    two.ClearSubsetIndices();
    EXPECT_EQ(two.GetSubsetIndex(1), 1);
}

// The order fills the upper 16 bits and the layer index the lower 16. Order -1 with layer 2 gives
// 0xFFFF0002. A negative layer must be cut to 16 bits first, or its sign bits would overwrite the
// order: order 0 with layer -1 is 0x0000FFFF.
TEST_F(RendererTest, SortingKeyHoldsOrderAboveLayerIndex)
{
    struct Case
    {
        int16_t order, layer;
        uint32_t key;
    };
    const Case cases[] = {
        {0, 0, 0x00000000u},
        {-1, 2, 0xFFFF0002u},
        {1, 0, 0x00010000u},
        {0, -1, 0x0000FFFFu},
        {-32768, 3, 0x80000003u},
        {32767, 0, 0x7FFF0000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(BaseRenderer::MakeSortingKey(c.order, c.layer)), c.key) << c.order << "," << c.layer;

    BoxRenderer& r = Make("A");
    r.SetSortingOrder(-1);
    // -1 in the upper half is -1 * 65536. The key is compared as a signed number, so negative
    // orders sort before order 0.
    EXPECT_EQ(r.GetSortingKey(), -65536);
    EXPECT_LT(r.GetSortingKey(), 0);
    // An unknown layer falls back to the default layer.
    r.SetSortingLayerUniqueID(0xDEADu);
    EXPECT_EQ(r.GetSortingLayerIndex(), 0);
}

// A uniform scale stays in the matrix and leaves the local box alone. A non-uniform scale goes
// into the local box instead: (1, 2, 1) gives a local y extent of 2 and a matrix diagonal of 1.
// The world extent comes out as the scaled unit box in both cases.
TEST_F(RendererTest, ScaleClassesGiveMatrixInverseScaleAndBox)
{
    struct Case
    {
        Vector3f scale;
        float inverseScale;
        Vector3f worldExtent;
        Vector3f localExtent;
        float matrixYY;
    };
    const Case cases[] = {
        {{1, 1, 1}, 1.0f, {1, 1, 1}, {1, 1, 1}, 1.0f},
        // A uniform scale stays in the matrix; the device rescales normals by 1/s.
        {{2, 2, 2}, 0.5f, {2, 2, 2}, {1, 1, 1}, 2.0f},
        {{1, 2, 1}, 1.0f, {1, 2, 1}, {1, 2, 1}, 1.0f},
        // A zero scale keeps an inverse scale of 1 rather than infinity.
        {{0, 0, 0}, 1.0f, {0, 0, 0}, {1, 1, 1}, 0.0f},
    };
    for (const Case& c : cases)
    {
        BoxRenderer& r = Make("S");
        Transform& t = *r.GetGameObject().QueryTransform();
        t.SetLocalScale(c.scale);
        t.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
        const AABB& world = r.GetWorldAABB();
        SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        EXPECT_FLOAT_EQ(r.GetInverseScale(), c.inverseScale);
        EXPECT_FLOAT_EQ(world.m_Center.x, 3.0f);
        EXPECT_FLOAT_EQ(world.m_Extent.x, c.worldExtent.x);
        EXPECT_FLOAT_EQ(world.m_Extent.y, c.worldExtent.y);
        EXPECT_FLOAT_EQ(r.GetLocalAABB().m_Extent.y, c.localExtent.y);
        EXPECT_FLOAT_EQ(r.GetWorldMatrix().Get(0, 3), 3.0f);
        // At zero scale the boxes, the inverse scale and the translation are checked, but not the
        // diagonal.
        if (c.scale.x != 0.0f)
        {
            EXPECT_FLOAT_EQ(r.GetWorldMatrix().Get(1, 1), c.matrixYY);
        }
    }
}

TEST_F(RendererTest, HidingARendererInTheSceneRemovesItAtOnce)
{
    BoxRenderer& r = Make("A");
    // The renderer joins the scene before the callback is added, so the recorded events start with
    // the first SetVisible(false).
    Renderer::UpdateAllQueuedRenderers();
    std::vector<int> events;
    r.AddEvent(&RecordEvent, &events);

    r.SetVisible(false);
    EXPECT_FALSE(r.IsInScene());
    EXPECT_EQ(m_Scene.GetNodeCount(), 0);
    // Not visible before: only the leaving event.
    EXPECT_EQ(events, std::vector<int>{1});

    events.clear();
    r.SetVisible(true);
    // Showing only queues the renderer; it has no node until the next pass.
    EXPECT_FALSE(r.IsInScene());
    Renderer::UpdateAllQueuedRenderers();
    ASSERT_TRUE(r.IsInScene());
    r.RendererBecameVisible();
    EXPECT_TRUE(r.IsVisibleInScene());
    r.SetVisible(false);
    EXPECT_FALSE(r.IsVisibleInScene());
    // The 0 is from RendererBecameVisible. Hiding a renderer that was seen then sends 1 twice,
    // once for losing visibility and once for leaving the scene.
    EXPECT_EQ(events, (std::vector<int>{0, 1, 1}));
    // The registration points at the local vector, which is gone before TearDown destroys the
    // renderer.
    r.RemoveEvent(&RecordEvent, &events);
}

TEST_F(RendererTest, DisabledRendererStaysOutOfTheScene)
{
    BoxRenderer& r = Make("A");
    // Disabled while still queued from Make, so the pass itself has to leave it out.
    r.SetEnabled(false);
    Renderer::UpdateAllQueuedRenderers();
    EXPECT_FALSE(r.IsInScene());
    r.SetEnabled(true);
    Renderer::UpdateAllQueuedRenderers();
    EXPECT_TRUE(r.IsInScene());
    // No pass follows: deactivating the object both removes the node and clears the queue entry.
    r.GetGameObject().Deactivate(0);
    EXPECT_FALSE(r.IsInScene());
    EXPECT_FALSE(r.IsQueuedForUpdate());
}

TEST_F(RendererTest, LightmapIndexMapsNoneAndRefusesLargeValues)
{
    BoxRenderer& r = Make("A");
    r.SetLightmapIndex(3);
    EXPECT_EQ(r.GetLightmapIndexInt(), 3);
    r.SetLightmapIndex(-1);
    EXPECT_EQ(r.m_LightmapIndex, kNoLightmap);
    // An index of 256 reads back as -1, the same as no lightmap, so a value that is too large
    // never turns into some other valid index.
    r.SetLightmapIndex(256);
    EXPECT_EQ(r.GetLightmapIndexInt(), -1);
}

TEST_F(RendererTest, PropertyBlockIsMadeOnceAndSeenByTheLoops)
{
    BoxRenderer& r = Make("A");
    EXPECT_EQ(r.GetCustomProperties(), nullptr);
    ShaderPropertyBlock& block = r.GetOrCreatePropertyBlock();
    // The same address comes back, so a caller may hold the block and keep filling it; before the
    // first request GetCustomProperties is null.
    EXPECT_EQ(&r.GetOrCreatePropertyBlock(), &block);
    EXPECT_EQ(r.GetCustomProperties(), &block);
}

TEST_F(RendererTest, FieldsSurviveAWriteAndReadInFourByteSteps)
{
    BoxRenderer& source = Make("A");
    // Values that differ from those of a new renderer, so a field left out of Transfer shows up in
    // the copy.
    source.SetMaterialCount(2);
    source.SetSubsetIndex(1, 3);
    source.SetSortingOrder(-3);
    source.SetLightmapIndex(7);
    source.m_CastShadows = false;
    source.m_LightmapTilingOffset = Vector4f(2.0f, 3.0f, 0.5f, 0.25f);
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    source.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    // The total must be a multiple of four, so the single-byte flags have to be padded.
    EXPECT_EQ(bytes.size() % 4, 0u);

    BoxRenderer& copy = Make("B");
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    copy.Transfer(read);
    // The read must stop exactly at the end; a field read in another size or order than it was
    // written would miss it.
    EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size());
    copy.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(copy.GetMaterialCount(), 2);
    EXPECT_EQ(copy.GetSubsetIndices(), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(copy.GetSortingOrder(), -3);
    // Order -3 with layer 0 is -3 * 65536 = -196608.
    EXPECT_EQ(copy.GetSortingKey(), BaseRenderer::MakeSortingKey(-3, 0));
    EXPECT_EQ(copy.GetLightmapIndexInt(), 7);
    EXPECT_FALSE(copy.m_CastShadows);
    // Not changed on the source, so it must stay true beside the false m_CastShadows; swapped
    // flags would fail one of the two checks.
    EXPECT_TRUE(copy.m_ReceiveShadows);
    EXPECT_FLOAT_EQ(copy.m_LightmapTilingOffset.w, 0.25f);
}
