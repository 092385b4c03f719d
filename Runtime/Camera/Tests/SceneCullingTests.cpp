// The renderer scene's removals and visibility messages, LOD masks, the
// culling rules, occlusion data through the kit, one-frame renderers, render
// settings and the shadow range, on fake renderers and on cameras made as
// scripts make them.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/OcclusionData.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/FieldNameConversion.h"

namespace
{
// A renderer that only records what the scene tells it.
class FakeRenderer final : public BaseRenderer
{
public:
    // UpdateTransformInfo is empty in this class, so nothing would compute bounds later. The
    // constructor sets the world box itself and clears both dirty flags, so the box stands as it
    // is until SetBounds replaces it.
    explicit FakeRenderer(std::string name, int layer = 0) : BaseRenderer(kRendererMesh), m_Name(std::move(name)), m_Layer(layer)
    {
        m_WorldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int, const ChannelBindings&) override {}
    void UpdateTransformInfo() override {}
    void RendererBecameVisible() override { log.push_back("visible " + m_Name); }
    void RendererBecameInvisible() override { log.push_back("invisible " + m_Name); }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    Material* GetMaterialAt(int) const override { return nullptr; }
    int GetSubsetIndex(int i) const override { return i; }
    // Records the slot the scene reports for this renderer. When a removal moves the last node
    // into a gap, this is how the moved renderer learns its new slot, and RemovalTable compares
    // the value with the node's real index.
    void SetSceneHandle(int h) override { handle = h; }
    void SetBounds(const AABB& b) { m_WorldAABB = b; }

    // One log for every fake, so a test can check the order of messages across renderers and not
    // only per renderer. It outlives a test, so a test clears it before the steps it checks.
    static std::vector<std::string> log;
    int handle = -1;

private:
    std::string m_Name;
    int m_Layer;
};
std::vector<std::string> FakeRenderer::log;

// A scene filled with renderers named a, b, c and so on in the order they are added. A renderer's
// index in the vector is also its letter, which Names uses to turn the slots back into a string.
struct SceneFixture
{
    RendererScene scene;
    // Held by pointer, because the scene's nodes store the renderers' addresses. The objects stay
    // where they are when the vector grows, so those addresses and the comparison in Names keep
    // working.
    std::vector<std::unique_ptr<FakeRenderer>> renderers;
    SceneFixture(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            renderers.push_back(std::make_unique<FakeRenderer>(std::string(1, char('a' + i))));
            renderers.back()->handle = scene.AddRenderer(*renderers.back());
        }
    }
    // Walks the slots in order and looks each node's renderer up by address. The renderer at index
    // 2 gives 'c', and a node without a renderer gives '-'. Five renderers with slot 1 removed
    // read "aecd", since e moved into the gap.
    std::string Names() const
    {
        std::string out;
        for (int h = 0; h < scene.GetNodeCount(); ++h)
        {
            const BaseRenderer* r = scene.GetNode(h).renderer;
            for (const auto& f : renderers)
                if (f.get() == r)
                    out += char('a' + (&f - &renderers[0]));
            if (r == nullptr)
                out += '-';
        }
        return out;
    }
};

TEST(RendererScene, RemovalTable)
{
    struct Case
    {
        const char* name;
        std::vector<int> removals;
        bool locked;
        const char* after;
    };
    // A removal fills the gap with the last node, so order matters when several wait. For {3, 4,
    // 3} on "abcde" the duplicate 3 counts once: slot 4 goes first and leaves "abcd", then slot 3
    // leaves "abc". Lowest first would move e into slot 3, and slot 4 would then lie past the end.
    const Case cases[] = {
        {"last", {4}, false, "abcd"},
        {"middle moves the last node in", {1}, false, "aecd"},
        {"two while locked, applied highest first", {1, 3}, true, "aec"},
        {"the same node twice while locked", {1, 1}, true, "aecd"},
        {"removed twice, once from the moved slot", {3, 4, 3}, true, "abc"},
    };
    for (const Case& c : cases)
    {
        SceneFixture f(5);
        if (c.locked)
            f.scene.SetPreventAddRemove(true);
        for (int h : c.removals)
            f.scene.RemoveRenderer(h);
        if (c.locked)
        {
            // While the scene is locked a removal keeps its slot, so all five nodes are still
            // counted. Lifting the lock is not enough to drop them: EndCameraRender applies the
            // waiting removals, so the names are compared only after both calls.
            EXPECT_EQ(f.scene.GetNodeCount(), 5) << c.name;
            f.scene.SetPreventAddRemove(false);
            f.scene.EndCameraRender();
        }
        EXPECT_EQ(f.Names(), c.after) << c.name;
        // Every renderer left knows its own slot.
        for (int h = 0; h < f.scene.GetNodeCount(); ++h)
            EXPECT_EQ(static_cast<FakeRenderer*>(f.scene.GetNode(h).renderer)->handle, h) << c.name;
    }
    // The remaining checks use two nodes, slots 0 and 1. Slot 7 is out of range, so the removal
    // returns null and logs instead of touching a node.
    SceneFixture f(2);
    LogCapture log;
    EXPECT_EQ(f.scene.RemoveRenderer(7), nullptr);
    EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
    // A node may be added without a renderer. It takes the next slot, here 2, as a placeholder.
    EXPECT_EQ(f.scene.AddNode(nullptr, 0, AABB::zero), 2);
    f.scene.SetPreventAddRemove(true);
    // An add behaves differently from a removal under the lock: it is refused with -1, so a caller
    // can't count on having a slot afterwards.
    EXPECT_EQ(f.scene.AddRenderer(*f.renderers[0]), -1);
    f.scene.SetPreventAddRemove(false);
}

TEST(RendererScene, VisibilityOverCamerasAndFrames)
{
    SceneFixture f(3);
    // The log is shared by all fakes and may hold lines from an earlier test.
    FakeRenderer::log.clear();
    // These lists hold node indices, not renderers: 0 is a, 1 is b and 2 is c. The index 1 is in
    // both lists, so b would be logged twice if the second camera were treated on its own.
    const int seenByFirst[] = {0, 1};
    const int seenBySecond[] = {1, 2};
    // Two cameras in one frame: each renderer hears became-visible once.
    f.scene.NotifyVisible(nullptr, 0, seenByFirst, 2);
    f.scene.NotifyVisible(nullptr, 0, seenBySecond, 2);
    EXPECT_EQ(FakeRenderer::log, (std::vector<std::string>{"visible a", "visible b", "visible c"}));
    FakeRenderer::log.clear();
    // Next frame only b is seen; a and c hear became-invisible early in the
    // frame after.
    f.scene.NotifyInvisible();
    const int onlyB[] = {1};
    f.scene.NotifyVisible(nullptr, 0, onlyB, 1);
    // Two things are silent here. The NotifyInvisible above found a, b and c all seen since the
    // frame began, and b was already visible when it was seen again.
    EXPECT_TRUE(FakeRenderer::log.empty());
    // Since the previous NotifyInvisible only b has been seen, so a and c have now missed a whole
    // frame and are told. The message thus comes with the second call after the last sighting, not
    // the first.
    f.scene.NotifyInvisible();
    EXPECT_EQ(FakeRenderer::log, (std::vector<std::string>{"invisible a", "invisible c"}));
    FakeRenderer::log.clear();
    // A node removed while locked (its renderer may be gone) hears nothing.
    f.scene.NotifyVisible(nullptr, 0, onlyB, 1);
    f.scene.SetPreventAddRemove(true);
    f.scene.RemoveRenderer(1);
    f.scene.SetPreventAddRemove(false);
    // Two calls are needed for the silence to mean anything. b was seen just before the first one,
    // so a node still in place would get its became-invisible message from the second.
    f.scene.NotifyInvisible();
    f.scene.NotifyInvisible();
    EXPECT_TRUE(FakeRenderer::log.empty());
    // Finishes the removal of slot 1 that was left waiting by the lock.
    f.scene.EndCameraRender();
}

// Heights 0.6, 0.3 and 0.1 of a size-1 group seen by a 60-degree camera end
// at 1.443, 2.887 and 8.660.
TEST(LODGroups, MaskTable)
{
    // The relative height of a group is size / (2 x distance x tan(30 degrees)), which is 0.866 /
    // distance here. A level with height h therefore ends at 0.866 / h, for example 0.866 / 0.6 =
    // 1.443.
    const float heights[] = {0.6f, 0.3f, 0.1f};
    struct Case
    {
        float distance, bias;
        int maxLevel;
        float transition;
        uint8_t mask;
    };
    // The mask has one bit per level: 1, 2 and 4 for LOD 0, 1 and 2, and 0 past the last. A bias
    // of 2 halves the distance that counts, so 9 acts as 4.5 and selects LOD 2. With a transition
    // of 0.05, distance 1.40 gives height 0.619, between 0.6 and 0.65, so LOD 0 and 1 are both set
    // (3). Distance 1.30 gives 0.666, above the band, so only LOD 0 is.
    const Case cases[] = {
        {1, 1, 0, 0, 1},         {2, 1, 0, 0, 2},    {5, 1, 0, 0, 4},   {9, 1, 0, 0, 0},   {1.44f, 1, 0, 0, 1},
        {2.5f, 2, 0, 0, 1},      {9, 2, 0, 0, 4},    {1, 1, 1, 0, 2},   {1, 1, 9, 0, 0}, // the level is clamped to 7
        {1.40f, 1, 0, 0.05f, 3}, {1.30f, 1, 0, 0.05f, 1},
        {2, 1, 0, 0.7f, 2}, // a band wider than LOD 0's height fades nothing
    };
    for (const Case& c : cases)
    {
        LODGroupManager m;
        m.SetLODBias(c.bias);
        m.SetMaximumLODLevel(c.maxLevel);
        // The first group gets index 1, because index 0 stands for nodes without a LOD group. That
        // is why the mask array has two entries and entry 0 must come out as 0.
        const int index = m.AddLODGroup(heights, 3, c.transition, Vector3f(0, 0, c.distance), 1.0f);
        ASSERT_EQ(index, 1);
        CullingParameters p;
        p.fieldOfView = 60.0f;
        p.lodPosition = Vector3f(0, 0, 0);
        // Filled with 9, which no case expects, so an entry that CalculateLODMasks leaves
        // unwritten can't pass for a result.
        uint8_t masks[2] = {9, 9};
        m.CalculateLODMasks(p, masks, 2);
        EXPECT_EQ(masks[0], 0);
        // The casts make a failure print numbers; a uint8_t would be printed as a character.
        EXPECT_EQ(int(masks[1]), int(c.mask)) << "distance " << c.distance << " bias " << c.bias << " level " << c.maxLevel;
    }
    // Nine LODs from data: eight are used.
    LODGroupManager m;
    const float nine[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    // A group's mask is a uint8_t with one bit per level, so a ninth level would have no bit to
    // set.
    m.AddLODGroup(nine, 9, 0.0f, Vector3f(0, 0, 0), 1.0f);
    EXPECT_EQ(m.GetData(1).lodCount, 8);
}

// Builds a node that passes every rule unless the caller changes it. All nodes share one static
// renderer, because a null renderer alone would make a node invisible. LOD mask 0 with group 0
// means the node has no LOD group.
SceneNode Node(int layer, uint32_t lodMask = 0, int lodGroup = 0)
{
    static FakeRenderer s_Renderer("n");
    SceneNode n;
    n.renderer = &s_Renderer;
    n.layer = layer;
    n.lodMask = lodMask;
    n.lodGroupIndex = lodGroup;
    return n;
}

TEST(Culling, NodeVisibilityTable)
{
    SceneCullingParameters p;
    p.cullingMask = ~LayerBit(8);
    // Group 1 currently draws LOD 1, which is bit value 2. A node with LOD mask 2 in that group is
    // kept and one with mask 1 is dropped. Group 7 lies past the count of 2 and is dropped without
    // a read beyond the array.
    const uint8_t lodMasks[] = {0, 2};
    p.lodMasks = lodMasks;
    p.lodMaskCount = 2;
    p.position = Vector3f(0, 0, 0);
    // The normal is -z and the plane goes through the origin, so a centre at z 60 has signed
    // distance -60. That gives depth along z, which is what separates the planar cases from the
    // spherical ones.
    p.planes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), 0);
    for (float& d : p.layerFarDistances)
        d = 50.0f;
    // The diagonal box tells the two distance modes apart under the limit of 50. Its centre is 40
    // deep along z but sqrt(40 x 40 + 40 x 40) = 56.6 from the viewpoint.
    const AABB near(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), far(Vector3f(0, 0, 60), Vector3f(1, 1, 1)), diagonal(Vector3f(40, 0, 40), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        SceneNode node;
        AABB bounds;
        // The layer distance mode: 0 leaves the per-layer distances out, 1 compares depth along
        // the view and 2 compares the distance from the viewpoint.
        int mode;
        bool visible;
    };
    // The state a node is left in when its renderer is removed while the scene is locked: the slot
    // remains but must no longer be drawn.
    SceneNode disabled = Node(0);
    disabled.disabled = true;
    SceneNode placeholder = Node(0);
    placeholder.renderer = nullptr;
    const Case cases[] = {
        {"plain", Node(0), near, 0, true},
        {"layer out of the mask", Node(8), near, 0, false},
        {"layer 40 has no bit", Node(40), near, 0, false},
        {"disabled", disabled, near, 0, false},
        {"placeholder", placeholder, near, 0, false},
        {"LOD selected", Node(0, 2, 1), near, 0, true},
        {"LOD not selected", Node(0, 1, 1), near, 0, false},
        {"LOD group past the masks", Node(0, 2, 7), near, 0, false},
        {"planar 50, farther", Node(0), far, 1, false},
        {"planar 50, nearer", Node(0), near, 1, true},
        {"planar keeps a diagonal at 40 deep", Node(0), diagonal, 1, true},
        {"spherical drops it at 56.6", Node(0), diagonal, 2, false},
        {"spherical keeps the near one", Node(0), near, 2, true},
    };
    for (const Case& c : cases)
    {
        p.layerCull = c.mode;
        EXPECT_EQ(IsNodeVisible(c.node, c.bounds, p), c.visible) << c.name;
    }
}

void EnsureEngine()
{
    EnsureCameraTestEngine();
}

// Runs on the real engine and its global scene, kit and manager table. Whatever a test makes
// through the helpers is recorded and destroyed in TearDown, which also resets the global state,
// so tests do not see each other's nodes.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));
    }
    void TearDown() override
    {
        // Newest first, so that objects go in the reverse order of their making. Each is looked up
        // by ID because a test may already have destroyed it, in which case the lookup finds
        // nothing and the entry is passed over.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        // Destroyed renderers can leave queued updates and waiting removals in the global scene.
        // Both are worked off here so the next test starts without them.
        Renderer::UpdateAllQueuedRenderers();
        GetRendererScene().EndCameraRender();
        // The kits used by the tests are local variables of the test bodies, so the global pointer
        // must not be left on one of them.
        OcclusionKit::SetKit(nullptr);
        // The scene settings were among the objects destroyed above, so the manager slot must not
        // go on pointing at them.
        GetManagerTable().SetManager(kSceneSettingsSlot, nullptr);
    }
    // Makes a game object with a Transform and, unless `component` is null, adds the component by
    // its name. The object is recorded before the component is added, so it is cleaned up even
    // when adding fails.
    GameObject& MakeObject(const char* name, const char* component, Vector3f position)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        std::string error;
        if (component != nullptr)
        {
            EXPECT_NE(AddComponentFromName(go, component, &error), nullptr) << error;
        }
        return go;
    }
    // The camera stands at z -10 and looks along +z, so an object at z 5 is 15 in front of it. The
    // distances and shadow ranges in the tests below depend on this offset.
    Camera& MakeCamera()
    {
        GameObject& go = MakeObject("camera", "Camera", Vector3f(0, 0, -10));
        return *dynamic_cast<Camera*>(go.QueryComponent(Camera::kClassID));
    }
    // The renderer reaches the scene through the queue of renderer updates. Tests that need its
    // node call Renderer::UpdateAllQueuedRenderers before they cull or build occlusion data.
    Renderer& MakeRenderer(const char* name, Vector3f position)
    {
        GameObject& go = MakeObject(name, "MeshRenderer", position);
        return *dynamic_cast<Renderer*>(go.QueryComponent(Renderer::kClassID));
    }
    // For objects that are not components, such as meshes, textures and settings. Returns null
    // when the class can't be made as T, so callers check the result before using it.
    template<class T>
    T* Produce()
    {
        T* object = dynamic_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Culls with a fresh result and returns the names sorted, so a test does not depend on the
    // order of the nodes. One-frame renderers are not Renderer components and have no game object,
    // so they all appear as "one-frame". Repeats are kept, which lets a test count them.
    std::vector<std::string> Culled(Camera& camera)
    {
        CullResults cull;
        camera.Cull(cull);
        std::vector<std::string> names;
        for (const VisibleNode& n : cull.nodes)
            if (auto* r = dynamic_cast<Renderer*>(n.renderer))
                names.push_back(r->GetGameObject().GetName());
            else
                names.push_back("one-frame");
        std::sort(names.begin(), names.end());
        return names;
    }
    // Instance IDs and not pointers, because an object may be destroyed before TearDown gets to
    // it.
    std::vector<int> m_Objects;
};

// The static renderers of occlusion data are culled by the kit: a closed
// portal hides what stands behind it. The default kit answers "not
// available", and culling falls back to the frustum.
TEST_F(SceneTest, OcclusionDataDrivesTheStaticNodesThroughTheKit)
{
    Camera& camera = MakeCamera();
    Renderer& open = MakeRenderer("open", Vector3f(0, 0, 5));
    Renderer& gated = MakeRenderer("gated", Vector3f(0, 0, 6));
    MakeRenderer("dynamic", Vector3f(0, 0, 7));
    GameObject& portalObject = MakeObject("portal", "OcclusionPortal", Vector3f(0, 0, 0));
    auto* portal = dynamic_cast<OcclusionPortal*>(portalObject.QueryComponent(OcclusionPortal::kClassID));
    ASSERT_NE(portal, nullptr);
    // Puts the three renderers into the scene first, so the occlusion data below has nodes to
    // reorder.
    Renderer::UpdateAllQueuedRenderers();
    OcclusionKit::TestKit kit;
    OcclusionKit::SetKit(&kit);
    SceneSettings* settings = Produce<SceneSettings>();
    ASSERT_NE(settings, nullptr);
    GetManagerTable().SetManager(kSceneSettingsSlot, settings);
    // User indices count the objects first and then the portals: 0 is gated, 1 is open and 2 is
    // the portal. The list runs in the opposite order to the kit's objects, so mixing up the two
    // numberings would swap the nodes checked below.
    settings->GetObjects() = {PPtr<Renderer>(&gated), PPtr<Renderer>(&open)};
    settings->GetPortals() = {PPtr<OcclusionPortal>(portal)};
    // Object 0 is user 1 (open), object 1 is user 0 (gated behind gate 0,
    // whose user index 2 is the first portal).
    settings->SetOcclusionBytes(OcclusionKit::TestKit::Write({{1, -1}, {0, 0}}, {2}, {}));
    RendererScene& scene = GetRendererScene();
    // The scene takes up changed settings in the BeginCameraRender that follows
    // InvalidateOcclusionData. Every change below that has to reach the scene is followed by this
    // pair.
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    // Only the two renderers named in the data become static nodes. They take the first slots in
    // the kit's object order, and the moved renderers must be told their new handles.
    ASSERT_EQ(scene.GetStaticNodeCount(), 2);
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(&open));
    EXPECT_EQ(open.GetSceneHandle(), 0);
    EXPECT_EQ(gated.GetSceneHandle(), 1);
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"dynamic", "gated", "open"}));
    // "gated" stands behind gate 0, which this portal drives, and it disappears. "open" was
    // written with gate -1, so no portal can hide it, and "dynamic" is not in the data at all.
    portal->SetOpen(false);
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"dynamic", "open"}));
    EXPECT_GE(kit.GetQueryCount(), 2);
    // A disabled camera flag culls by the frustum alone.
    camera.SetUseOcclusionCulling(false);
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"dynamic", "gated", "open"}));
    camera.SetUseOcclusionCulling(true);
    LogCapture log;
    // The data has a single portal, so index 5 is refused with a message and the return value 0.
    EXPECT_EQ(scene.SetPortalOpen(5, true), 0);
    EXPECT_TRUE(log.Contains("Invalid portal index"));
    // A gate whose portal is missing from the data stays closed.
    settings->GetPortals() = {PPtr<OcclusionPortal>()};
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    // The missing portal does not invalidate the rest of the data: both renderers are still static
    // nodes, and only the one behind the gate is hidden.
    ASSERT_EQ(scene.GetStaticNodeCount(), 2);
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"dynamic", "open"}));

    // The default kit keeps the bytes and answers "not available".
    OcclusionKit::SetKit(nullptr);
    // The bytes are set again now that the kit has changed. With no usable data there are no
    // static nodes, so all three renderers are ordinary nodes and the gate no longer hides
    // anything.
    settings->SetOcclusionBytes(OcclusionKit::TestKit::Write({{1, -1}, {0, 0}}, {2}, {}));
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    EXPECT_EQ(scene.GetStaticNodeCount(), 0);
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"dynamic", "gated", "open"}));

    OcclusionKit::SetKit(&kit);
    LogCapture deprecated;
    // The last argument makes the test kit write data of the deprecated kind. It is dropped with a
    // message, and the settings hold no occlusion data afterwards.
    settings->SetOcclusionBytes(OcclusionKit::TestKit::Write({}, {}, {}, true));
    EXPECT_EQ(settings->GetOcclusionData(), nullptr);
    EXPECT_TRUE(deprecated.Contains("Loading deprecated Occlusion Culling is not supported."));
    // The scene is global while the kit ends with this test, so the data is emptied and the scene
    // rebuilt while the kit is still there.
    settings->SetOcclusionBytes({});
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
}

// With occlusion data a point light whose reach lies wholly behind the
// occluders (the test kit's hidden box) lights nothing the camera sees and
// is not among its active lights; the others pass the kit's light query.
// Without the camera's occlusion culling the frustum alone decides.
TEST_F(SceneTest, LightsTheOccludersHideAreNotActive)
{
    Camera& camera = MakeCamera();
    MakeRenderer("seen", Vector3f(0, 0, 5));
    auto makeLight = [&](const char* name, Vector3f position) {
        GameObject& go = MakeObject(name, "Light", position);
        auto* light = dynamic_cast<Light*>(go.QueryComponent(Light::kClassID));
        EXPECT_NE(light, nullptr);
        // With a range of 1 the first light reaches from z 19 to 21. That lies wholly inside the
        // hidden box from z 15 to 25 written below, while the light at (2, 0, 5) is well outside
        // it.
        light->SetType(Light::kPoint);
        light->SetRange(1.0f);
    };
    makeLight("behind the wall", Vector3f(0, 0, 20));
    makeLight("in the open", Vector3f(2, 0, 5));
    Renderer::UpdateAllQueuedRenderers();
    OcclusionKit::TestKit kit;
    OcclusionKit::SetKit(&kit);
    SceneSettings* settings = Produce<SceneSettings>();
    ASSERT_NE(settings, nullptr);
    GetManagerTable().SetManager(kSceneSettingsSlot, settings);
    settings->SetOcclusionBytes(OcclusionKit::TestKit::Write({}, {}, {OcclusionKit::TestKit::Box{{-5, -5, 15}, {5, 5, 25}}}));
    RendererScene& scene = GetRendererScene();
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    ASSERT_TRUE(scene.HasOcclusionData());
    // Culls anew on each call, so it follows the camera's current occlusion flag. Results without
    // active lights give an empty list.
    auto activeLights = [&camera] {
        CullResults cull;
        camera.Cull(cull);
        std::vector<std::string> names;
        if (cull.activeLights != nullptr)
            for (const ActiveLight& a : cull.activeLights->lights)
                names.push_back(a.light->GetGameObject().GetName());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(activeLights(), (std::vector<std::string>{"in the open"}));
    EXPECT_GE(kit.GetLightQueryCount(), 1);
    camera.SetUseOcclusionCulling(false);
    // Both lights are within the frustum, so the hidden one comes back once the kit is not asked.
    EXPECT_EQ(activeLights(), (std::vector<std::string>{"behind the wall", "in the open"}));
    camera.SetUseOcclusionCulling(true);
    settings->SetOcclusionBytes({});
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
}

// A directional light's casters with occlusion data come from the kit: a
// caster the occluders hide from everything the camera sees (the test
// kit's hidden box) casts no shadow map draw, where the caster planes alone
// keep it; without the camera's occlusion culling the planes decide.
TEST_F(SceneTest, DirectionalShadowCastersAreCulledByOcclusion)
{
    // Uses the engine's quality settings when there are some and otherwise registers a new set,
    // since the shadow distance is read from the current level.
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
    {
        quality = Produce<QualitySettings>();
        ASSERT_NE(quality, nullptr);
        quality->Reset();
        GetManagerTable().SetManager(kQualitySettingsSlot, quality);
    }
    ASSERT_FALSE(quality->GetLevels().empty());
    QualitySetting& level = quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
    // `level` refers into the shared quality settings, so this copy is written back at the end to
    // keep the changes from later tests.
    const QualitySetting saved = level;
    level.shadowDistance = 50.0f;
    level.shadowProjection = 0;
    Camera& camera = MakeCamera();
    Renderer& statics = MakeRenderer("static", Vector3f(0, 0, 5));
    MakeRenderer("hidden", Vector3f(0, 0, 8));
    MakeRenderer("free", Vector3f(2, 0, 8));
    GameObject& sun = MakeObject("sun", "Light", Vector3f(0, 10, 0));
    auto* light = dynamic_cast<Light*>(sun.QueryComponent(Light::kClassID));
    ASSERT_NE(light, nullptr);
    light->SetType(Light::kDirectional);
    light->SetShadows(1);
    Renderer::UpdateAllQueuedRenderers();
    OcclusionKit::TestKit kit;
    OcclusionKit::SetKit(&kit);
    SceneSettings* settings = Produce<SceneSettings>();
    ASSERT_NE(settings, nullptr);
    GetManagerTable().SetManager(kSceneSettingsSlot, settings);
    settings->GetObjects() = {PPtr<Renderer>(&statics)};
    // The world around "hidden" (at z 8 below a camera at z -10) is an
    // occluder.
    settings->SetOcclusionBytes(OcclusionKit::TestKit::Write({{0, -1}}, {}, {{{-1, -1, 7}, {1, 1, 9}}}));
    RendererScene& scene = GetRendererScene();
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    ASSERT_EQ(scene.GetStaticNodeCount(), 1);
    // Culls the camera first, because the caster cull needs the shadow data held in those results.
    // The indices that come back in `out` refer to the node lists of the camera's own results, so
    // names are looked up in `cull` and not in `out`.
    auto casters = [&](Camera& c) {
        CullResults cull;
        c.Cull(cull);
        std::vector<std::string> names;
        EXPECT_NE(cull.shadowCullData, nullptr);
        if (cull.shadowCullData == nullptr)
            return names;
        CullResults out;
        CullShadowCastersForLight(*light, *cull.shadowCullData, false, out);
        for (int l = 0; l < kCullingListCount; ++l)
            for (int index : out.visibleIndices[l])
                if (auto* r = dynamic_cast<Renderer*>(cull.scene.lists[l].nodes[index].renderer))
                    names.push_back(r->GetGameObject().GetName());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(casters(camera), (std::vector<std::string>{"free", "static"}));
    // One directional light was culled once, so the kit was asked once. The count is still 1 after
    // the next cull, which shows that the kit is left alone when the camera's occlusion culling is
    // off.
    EXPECT_EQ(kit.GetShadowQueryCount(), 1);
    camera.SetUseOcclusionCulling(false);
    // "hidden" at (0, 0, 8) lies inside the box from z 7 to 9 and was dropped by the kit alone.
    // The caster planes keep it.
    EXPECT_EQ(casters(camera), (std::vector<std::string>{"free", "hidden", "static"}));
    EXPECT_EQ(kit.GetShadowQueryCount(), 1);
    camera.SetUseOcclusionCulling(true);
    // The default kit cannot answer: the caster planes decide.
    OcclusionKit::SetKit(nullptr);
    settings->SetOcclusionBytes(OcclusionKit::TestKit::Write({{0, -1}}, {}, {}));
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    EXPECT_EQ(casters(camera), (std::vector<std::string>{"free", "hidden", "static"}));
    settings->SetOcclusionBytes({});
    scene.InvalidateOcclusionData();
    scene.BeginCameraRender();
    level = saved;
}

// One-frame renderers: the sub-mesh is kept in range, a layer beyond 31
// is never drawn, a destroyed mesh leaves its renderers drawing nothing, and
// clearing keeps the renderers before the given index.
TEST_F(SceneTest, OneFrameRenderers)
{
    Camera& camera = MakeCamera();
    Mesh* mesh = Produce<Mesh>();
    ASSERT_NE(mesh, nullptr);
    const Vector3f vertices[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    ASSERT_TRUE(mesh->SetVertices(vertices, 3));
    // Two sub-meshes, so the valid indices are 0 and 1. The renderers below ask for 5, which is
    // out of range, and for 1.
    mesh->SetSubMeshCount(2);
    const uint16_t triangle[] = {0, 1, 2};
    mesh->SetIndicesWithFlags(triangle, 3, 0, 0, 0);
    mesh->SetIndicesWithFlags(triangle, 3, 1, 0, 0);
    Matrix4x4f at;
    at.SetTranslate(Vector3f(0, 0, 5));
    // The last argument chooses the list: null puts the renderer in the scene's list, which every
    // camera culls, and a camera puts it in that camera's own. The sub-mesh index 5 falls back to
    // 0, not to the last valid index.
    auto* five = static_cast<MeshIntermediateRenderer*>(AddMeshIntermediateRenderer(at, mesh, PPtr<Material>(), 0, true, true, 5, nullptr));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetSubsetIndex(0), 0);
    // The renderer reports layer 0 while its node, checked below, keeps 40. Culling goes by the
    // node, and layer 40 has no bit in a culling mask, so it is never drawn.
    auto* layer40 = AddMeshIntermediateRenderer(at, mesh, PPtr<Material>(), 40, true, true, 1, nullptr);
    EXPECT_EQ(layer40->GetLayer(), 0);
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(layer40)->GetSubsetIndex(0), 1);
    // The camera's own list is culled by that camera only.
    AddMeshIntermediateRenderer(at, mesh, PPtr<Material>(), 0, true, true, 0, &camera);
    // Three renderers were queued and two are seen: the first from the scene's list and the
    // camera's own. The one on layer 40 is dropped.
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"one-frame", "one-frame"}));
    IntermediateRenderers& global = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(global.GetCount(), 2u);
    EXPECT_EQ(global.GetNodes()[1].layer, 40);
    // The renderers outlive the mesh, so its destruction has to clear their pointer to it;
    // otherwise they would draw from freed memory.
    Object::DestroyImmediate(mesh);
    EXPECT_EQ(five->GetMesh(), nullptr);
    for (int i = 0; i < 3; ++i)
        AddMeshIntermediateRenderer(at, nullptr, PPtr<Material>(), 0, true, true, 0, nullptr);
    // Two renderers were left and three were added, which makes five. Clearing from index 3 keeps
    // slots 0 to 2 in place, so `five` is still the first.
    global.Clear(3);
    EXPECT_EQ(global.GetCount(), 3u);
    EXPECT_EQ(global.GetNodes()[0].renderer, static_cast<BaseRenderer*>(five));
    GetRendererScene().ClearIntermediateRenderers();
    camera.GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(global.GetCount(), 0u);
}

// Objects the records point at may not go while a camera renders: an
// immediate destroy from inside the render is refused with the message and
// works once the render is over.
TEST_F(SceneTest, ImmediateDestructionIsRefusedDuringACameraRender)
{
    MakeCamera();
    // The drawer below captures nothing, so it gets the victim through a static. Keeping the ID
    // instead of a pointer lets the checks after the render ask whether the object still exists.
    static int s_Victim = 0;
    s_Victim = MakeObject("victim", nullptr, Vector3f(0, 0, 0)).GetInstanceID();
    SetCameraSceneDrawer([](Camera&, CullResults&) { DestroyObjectChecked(Object::FindObjectByInstanceID(s_Victim), false); });
    LogCapture log;
    GetRenderManager().RenderCameras();
    SetCameraSceneDrawer(nullptr);
    // The drawer is global. Installing the camera module again puts the module's own functions
    // back for the tests that follow.
    InstallCameraModule();
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted")) << log.AllText();
    // The refusal must leave the object alive. This check stops the test if it did not, because
    // the next line passes the object on.
    ASSERT_NE(Object::FindObjectByInstanceID(s_Victim), nullptr);
    DestroyObjectChecked(Object::FindObjectByInstanceID(s_Victim), false);
    EXPECT_EQ(Object::FindObjectByInstanceID(s_Victim), nullptr);
}

// A renderer removed while the scene is locked (from OnWillRenderObject)
// leaves only after the camera rendered.
TEST_F(SceneTest, RemovalsDuringACameraWaitForItsEnd)
{
    MakeCamera();
    Renderer& a = MakeRenderer("a", Vector3f(0, 0, 5));
    MakeRenderer("b", Vector3f(0, 0, 6));
    Renderer::UpdateAllQueuedRenderers();
    static Renderer* s_Removed = nullptr;
    s_Removed = &a;
    SetCameraSceneDrawer([](Camera&, CullResults&) {
        RendererScene& scene = GetRendererScene();
        const int before = scene.GetNodeCount();
        // Disabling a renderer removes it from the scene. Under the lock the node only waits, and
        // the count is still the same after the lock is lifted, since the camera is still
        // rendering.
        scene.SetPreventAddRemove(true);
        s_Removed->SetEnabled(false);
        scene.SetPreventAddRemove(false);
        EXPECT_EQ(scene.GetNodeCount(), before);
    });
    GetRenderManager().RenderCameras();
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 1);
    // The renderer counts as out of the scene as soon as it is disabled, even in the time its node
    // still holds a slot.
    EXPECT_FALSE(a.IsInScene());
    // Removed during an off-screen camera, it waits for the next on-screen
    // camera: the off-screen pass has no camera brackets of the scene.
    Renderer& b = *dynamic_cast<Renderer*>(GetRendererScene().GetNode(0).renderer);
    s_Removed = &b;
    auto* target = Produce<RenderTexture>();
    ASSERT_NE(target, nullptr);
    // The only camera there is. Giving it a target texture moves it to the off-screen list, so
    // RenderOffscreenCameras runs the same drawer on the second renderer.
    Camera& offscreen = *GetRenderManager().GetAllCameras().at(0);
    offscreen.SetTargetTexture(target);
    ASSERT_EQ(GetRenderManager().GetOffscreenCameras().size(), 1u);
    GetRenderManager().RenderOffscreenCameras();
    SetCameraSceneDrawer(nullptr);
    InstallCameraModule();
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 1);
    EXPECT_TRUE(GetRendererScene().GetNode(0).disabled);
    EXPECT_FALSE(b.IsInScene());
    // Without the target the camera is an on-screen one again, and its render finally drops the
    // waiting node. The drawer was taken out before this, so nothing else is removed in that
    // render.
    offscreen.SetTargetTexture(nullptr);
    GetRenderManager().RenderCameras();
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
}

TEST(RenderSettingsValues, ResetClampAndFogAmount)
{
    EnsureEngine();
    auto* settings = dynamic_cast<RenderSettings*>(Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->Reset();
    EXPECT_FALSE(settings->GetUseFog());
    EXPECT_EQ(settings->GetFogMode(), 3);
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    EXPECT_FLOAT_EQ(settings->GetHaloStrength(), 0.5f);
    EXPECT_FLOAT_EQ(settings->GetFlareStrength(), 1.0f);
    EXPECT_FLOAT_EQ(settings->GetFlareFadeSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(settings->GetLinearFogEnd(), 300.0f);
    EXPECT_FLOAT_EQ(settings->GetFogDensity(), 0.01f);
    // The effective mode is 0 while fog is off, although the stored mode is 3. Callers that need
    // to know whether fog applies must use this value and not GetFogMode.
    EXPECT_EQ(settings->GetEffectiveFogMode(), 0);
    settings->SetFogDensity(0.1f);
    EXPECT_FLOAT_EQ(settings->GetFogAmount(10.0f), 0.0f);
    settings->SetUseFog(true);
    // Density 0.1 times distance 10 is 1, so the amount is 1 - 1/e = 0.632. As 1 squared is also
    // 1, the expected value is the same whether or not the product is squared.
    EXPECT_FLOAT_EQ(settings->GetFogAmount(10.0f), 1.0f - std::exp(-1.0f));
    // Density 2 is cut to 1, and -1 and NaN both become 0. The comparison in the expectation is
    // false for NaN, so that case falls to 0 as well. The halo strength is set on every pass
    // because the pass before has already cut it to 1.
    for (float density : {2.0f, -1.0f, std::nanf("")})
    {
        settings->SetFogDensity(density);
        settings->SetHaloStrength(1.5f);
        settings->CheckConsistency();
        EXPECT_FLOAT_EQ(settings->GetFogDensity(), density > 1 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(settings->GetHaloStrength(), 1.0f);
    }
    // This test has no fixture to record the object, so it destroys it itself.
    Object::DestroyImmediate(settings);
}

// Scenes written with the older field names load into the current ones.
TEST(RenderSettingsValues, OldFieldNamesOfTheRenderSettingsAndTheCamera)
{
    EnsureEngine();
    struct Case
    {
        const char* type;
        const char* oldName;
        const char* newName;
    };
    const Case cases[] = {{"RenderSettings", "m_Ambient", "m_AmbientLight"}, {"Camera", "is ortho graphic", "orthographic"}};
    for (const Case& c : cases)
    {
        // The table is asked by type and current field name and gives the set of older names. A
        // null result means the field has no renames, so it is checked before use.
        const FieldNameConversionTable::OldNames* names = GetFieldNameConversions(c.type, c.newName);
        ASSERT_NE(names, nullptr) << c.type;
        EXPECT_EQ(names->count(c.oldName), 1u) << c.type;
    }
}

// Without a lightmap of the index (none, past the list, an entry without a
// texture) the draw gets the "off" keywords.
TEST_F(SceneTest, LightmapsOffWithoutALightmap)
{
    auto* lightmaps = Produce<LightmapSettings>();
    ASSERT_NE(lightmaps, nullptr);
    // One entry without a texture. Index 0 finds that empty entry, index 1 is just past the end,
    // and 255 and -1 name no lightmap.
    lightmaps->SetLightmaps(std::vector<LightmapData>(1));
    const int off = ShaderKeywordMap::FindOrCreate("LIGHTMAP_OFF"), on = ShaderKeywordMap::FindOrCreate("LIGHTMAP_ON");
    const int dirOff = ShaderKeywordMap::FindOrCreate("DIRLIGHTMAP_OFF"), dirOn = ShaderKeywordMap::FindOrCreate("DIRLIGHTMAP_ON");
    for (int index : {255, 1, 0, -1})
    {
        // The "on" keywords are set first on each pass, so the test fails if the setup only adds
        // the "off" ones and leaves a previous draw's behind.
        g_CurrentShaderKeywords.Enable(on);
        g_CurrentShaderKeywords.Enable(dirOn);
        EXPECT_FALSE(SetupLightmaps(lightmaps, index, Vector4f(1, 1, 0, 0), false)) << index;
        EXPECT_TRUE(g_CurrentShaderKeywords.IsEnabled(off) && g_CurrentShaderKeywords.IsEnabled(dirOff)) << index;
        EXPECT_FALSE(g_CurrentShaderKeywords.IsEnabled(on) || g_CurrentShaderKeywords.IsEnabled(dirOn)) << index;
    }
    EXPECT_FALSE(SetupLightmaps(nullptr, 0, Vector4f(1, 1, 0, 0), true));
    // The keyword set is global, so the two left enabled are switched off for later tests.
    g_CurrentShaderKeywords.Disable(off);
    g_CurrentShaderKeywords.Disable(dirOff);
}

// The one-frame renderers' pools go with the player's shutdown list.
TEST_F(SceneTest, IntermediateRendererPoolsGoAtShutdown)
{
    // Re-executes this test alone: the shutdown ends the process's runtime.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the pools existed after start-up and were gone after
    // shutdown. std::_Exit ends it without running static destructors on a runtime that has
    // already been shut down.
    EXPECT_EXIT(
        {
            InitializePlayerRuntime();
            const bool made = IntermediateRendererPoolsExist();
            ShutdownPlayerRuntime();
            std::_Exit(made && !IntermediateRendererPoolsExist() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SceneTest, ShadowRangeTable)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
    {
        quality = Produce<QualitySettings>();
        ASSERT_NE(quality, nullptr);
        quality->Reset();
        GetManagerTable().SetManager(kQualitySettingsSlot, quality);
    }
    ASSERT_FALSE(quality->GetLevels().empty());
    QualitySetting& level = quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
    const QualitySetting saved = level;
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);
    level.shadowDistance = 150.0f;
    // The smaller of the far plane and the quality level's distance applies: far 100 against 150
    // gives 100. Below, far 1000 against 50 leaves 50.
    EXPECT_FLOAT_EQ(GetCameraShadowDistance(camera), 100.0f);
    camera.SetFar(1000.0f);
    level.shadowDistance = 50.0f;
    level.shadowProjection = 1;
    Vector3f centre;
    float radius = 0;
    ASSERT_TRUE(ComputeShadowSphere(camera, centre, radius));
    // The sphere reaches exactly to the shadow distance in front of the camera: 13.333 + 36.667 =
    // 50.
    EXPECT_NEAR(centre.z - camera.GetPosition().z, 13.333f, 0.01f);
    EXPECT_NEAR(radius, 36.667f, 0.01f);
    Vector4f fade, fadeCentre;
    // The fade is linear in the distance d from the centre: d x z + w. A band 10 wide gives z =
    // 0.1, and reaching 1 at 36.667 then gives w = -2.667.
    ComputeShadowFadeParams(camera, 1.0f, fade, fadeCentre);
    EXPECT_FLOAT_EQ(fadeCentre.w, 1.0f);
    // The fade is complete at the radius and starts 10 (0.2 x 50) before it.
    EXPECT_NEAR(36.667f * fade.z + fade.w, 1.0f, 1e-4f);
    EXPECT_NEAR(26.667f * fade.z + fade.w, 0.0f, 1e-4f);
    ShadowCullData data;
    FillShadowCullData(camera, camera.GetPosition(), nullptr, nullptr, 0, false, data);
    // The camera is at z -10, so the sphere's centre is at z 3.333. A box at z 20 is 16.7 away and
    // inside the radius of 36.667; one at z 80 is 76.7 away.
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(data, AABB(Vector3f(0, 0, 80), Vector3f(1, 1, 1))));
    // Close fit: a plane at the shadow distance along the view.
    level.shadowProjection = 0;
    ComputeShadowFadeParams(camera, 1.0f, fade, fadeCentre);
    // The w component tells the two fades apart: 1 for distance from the sphere's centre, 0 for
    // depth along the view.
    EXPECT_FLOAT_EQ(fadeCentre.w, 0.0f);
    FillShadowCullData(camera, camera.GetPosition(), nullptr, nullptr, 0, false, data);
    EXPECT_FALSE(data.useSphereCulling);
    // This box is 45 deep, within 50, but more than 36.667 from the sphere's centre and more than
    // 50 from the camera in a straight line. It counts because only depth is compared. The box at
    // z 45 is 55 deep and does not.
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(30, 0, 35), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(data, AABB(Vector3f(0, 0, 45), Vector3f(1, 1, 1))));
    level = saved;
}
// An orthographic camera's box is no plain perspective: its shadow range is
// the frustum its field of view gives, so casters and receivers beside the
// box but inside that frustum count; a perspective camera keeps its own.
TEST_F(SceneTest, OrthographicShadowRangeTable)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
    {
        quality = Produce<QualitySettings>();
        ASSERT_NE(quality, nullptr);
        quality->Reset();
        GetManagerTable().SetManager(kQualitySettingsSlot, quality);
    }
    ASSERT_FALSE(quality->GetLevels().empty());
    QualitySetting& level = quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
    const QualitySetting saved = level;
    level.shadowDistance = 50.0f;
    level.shadowProjection = 0;
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);
    camera.SetNear(0.5f);
    camera.SetFov(60.0f);
    camera.SetAspect(1.0f);
    // The size is 1 so that the orthographic box is far narrower than the 60-degree frustum. The
    // point at x 8 is then outside the box and inside the frustum, and it shows which of the two
    // is used.
    camera.SetOrthographicSize(1.0f);
    struct Case
    {
        bool orthographic;
        Vector3f point;
        bool inside;
    };
    // At z 20 the 60-degree frustum reaches x = 11.5; the box only 1.
    const Case cases[] = {
        {true, Vector3f(0, 0, 20), true},   {true, Vector3f(8, 0, 20), true},  {true, Vector3f(14, 0, 20), false},
        {false, Vector3f(8, 0, 20), true},  {false, Vector3f(14, 0, 20), false},
    };
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.orthographic);
        ShadowCullData data;
        FillShadowCullData(camera, camera.GetPosition(), nullptr, nullptr, 0, false, data);
        ASSERT_TRUE(data.valid);
        Matrix4x4f perspective;
        // Built from the camera's own far plane of 100, not from the shadow distance of 50. The
        // matrix is expected to be the same for both projections; the shadow distance does not
        // enter it.
        perspective.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
        const Matrix4x4f expected = perspective * camera.GetWorldToCameraMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(data.shadowWorldToClip.GetPtr()[i], expected.GetPtr()[i], 1e-4f) << "orthographic " << c.orthographic << " element " << i;
        // The case points are relative to the camera. At depth 20 the frustum's half width is 20 x
        // tan(30 degrees) = 11.5, so x 8 is inside and x 14 outside.
        const Vector3f p = camera.GetPosition() + c.point;
        bool inside = true;
        // The planes face inwards, so a point is inside only when it is on the non-negative side
        // of all six.
        for (int plane = 0; plane < 6; ++plane)
            inside = inside && data.shadowCullPlanes[plane].GetDistanceToPoint(p) >= 0.0f;
        EXPECT_EQ(inside, c.inside) << "orthographic " << c.orthographic << " x " << c.point.x;
    }
    camera.SetOrthographic(false);
    level = saved;
}

// The rendering path a camera draws with: its own, or the player's for -1;
// deferred lighting without a device that has its buffers draws forward;
// below shader level 20
// forward becomes vertex-lit.
TEST_F(SceneTest, RenderingPathTable)
{
    Camera& camera = MakeCamera();
    const int savedLevel = gGraphicsCaps.shaderLevel;
    struct Case
    {
        int path, shaderLevel, drawn;
    };
    // Path -1 takes the player's path, which is 1 here, and 2 falls back to 1 without its buffers.
    // The two rules chain: at shader level 10, path 2 first becomes 1 and then 0.
    for (const Case& c : {Case{-1, 30, 1}, Case{0, 30, 0}, Case{1, 30, 1}, Case{2, 30, 1}, Case{1, 10, 0}, Case{2, 10, 0}})
    {
        gGraphicsCaps.shaderLevel = c.shaderLevel;
        camera.SetRenderingPath(c.path);
        EXPECT_EQ(camera.CalculateRenderingPath(), c.drawn) << "path " << c.path << " level " << c.shaderLevel;
    }
    gGraphicsCaps.shaderLevel = savedLevel;
}

// OnRenderObject callbacks: every member once per call, in order, even when
// a handler removes itself or another member, or adds one back.
TEST_F(SceneTest, OnRenderObjectHandlersMayChangeTheList)
{
    // Both are static because the callback below captures nothing and still has to write the log
    // and reach the list nodes.
    static std::vector<std::string> s_Calls;
    static std::vector<std::unique_ptr<ListNode<Behaviour>>>* s_Nodes = nullptr;
    std::vector<std::unique_ptr<ListNode<Behaviour>>> nodes;
    s_Nodes = &nodes;
    for (const char* name : {"a", "b", "c"})
    {
        Camera& c = MakeCamera();
        c.GetGameObject().SetName(name);
        nodes.push_back(std::make_unique<ListNode<Behaviour>>(&c));
        GetRenderManager().AddOnRenderObject(*nodes.back());
    }
    SetOnRenderObjectFunction([](Behaviour& b) {
        const std::string name = b.GetGameObject().GetName();
        s_Calls.push_back(name);
        if (name == "a")
            (*s_Nodes)[0]->RemoveFromList(); // itself
        if (name == "b")
            (*s_Nodes)[2]->RemoveFromList(); // one not reached yet
    });
    s_Calls.clear();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    // "a" takes itself off while it is being called and the walk still goes on to "b". "b" then
    // removes "c" before its turn, so "c" is not called.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"a", "b"}));
    s_Calls.clear();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    // Only "b" is left on the list. It removes the node of "c" once more, which has no effect on a
    // node that is on no list.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"b"}));
    // Destroying a list node takes it off the list, so the last call finds nobody to call.
    nodes.clear();
    s_Calls.clear();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_TRUE(s_Calls.empty());
    InstallCameraModule();
}
// One-frame renderers queued while a camera renders (its lists grow and
// move) leave what the cull took alone: the visible nodes are copies. The
// camera's own ones go when it is done; the scene's wait for the frame's end.
TEST_F(SceneTest, OneFrameRenderersQueuedDuringARenderDoNotMoveTheCull)
{
    MakeCamera();
    Matrix4x4f at;
    at.SetTranslate(Vector3f(0, 0, 5));
    AddMeshIntermediateRenderer(at, nullptr, PPtr<Material>(), 0, true, true, 0, nullptr);
    static size_t s_Seen = 0;
    static BaseRenderer* s_First = nullptr;
    // Runs in the middle of the camera's render, after the cull. It notes the first visible node,
    // makes both one-frame lists grow by 200, and then reads that node again. A node that pointed
    // into a list would have been left behind when the list moved.
    SetCameraSceneDrawer([](Camera& camera, CullResults& cull) {
        s_Seen = cull.nodes.size();
        s_First = cull.nodes.empty() ? nullptr : cull.nodes[0].renderer;
        Matrix4x4f m;
        m.SetTranslate(Vector3f(0, 0, 5));
        for (int i = 0; i < 200; ++i)
        {
            AddMeshIntermediateRenderer(m, nullptr, PPtr<Material>(), 0, true, true, 0, &camera);
            AddMeshIntermediateRenderer(m, nullptr, PPtr<Material>(), 0, true, true, 0, nullptr);
        }
        EXPECT_EQ(cull.nodes.size(), s_Seen);
        EXPECT_EQ(cull.nodes[0].renderer, s_First);
        EXPECT_EQ(cull.nodes[0].worldAABB.m_Center.z, 5.0f);
    });
    GetRenderManager().RenderCameras();
    SetCameraSceneDrawer(nullptr);
    InstallCameraModule();
    EXPECT_EQ(s_Seen, 1u);
    Camera* camera = GetRenderManager().GetAllCameras().at(0);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 0u);
    // The renderer queued before the render and the 200 queued during it. The camera's own 200 are
    // already gone by now, because its list is emptied at the end of its render.
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 201u);
    GetPlayerLoopSteps().clearIntermediateRenderers();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0u);
}
// The LOD group of `go` with `nearRenderer` at level 0 (down to 60 % of the
// screen's height) and `farRenderer` at level 1 (down to 30 %), registered.
LODGroup* GiveTwoLevels(GameObject& go, Renderer& nearRenderer, Renderer& farRenderer)
{
    auto* group = dynamic_cast<LODGroup*>(go.QueryComponent(LODGroup::kClassID));
    if (group == nullptr)
        return nullptr;
    std::vector<LODGroup::LOD> lods(2);
    lods[0].screenRelativeHeight = 0.6f;
    lods[0].renderers.push_back({PPtr<Renderer>(&nearRenderer)});
    lods[1].screenRelativeHeight = 0.3f;
    lods[1].renderers.push_back({PPtr<Renderer>(&farRenderer)});
    group->SetLODs(lods);
    // The levels are set before the group is registered. A group that already has an index is not
    // registered a second time.
    if (group->GetLODGroupIndex() == -1)
        group->RegisterWithManager();
    return group;
}

// A LOD group on a game object draws the renderers of the level its
// distance selects: LOD 0 up close, LOD 1 farther, nothing past the last.
// Disabled, it hides them all.
TEST_F(SceneTest, ALODGroupSelectsItsRenderersByDistance)
{
    Camera& camera = MakeCamera();
    camera.SetFov(60.0f);
    Renderer& nearRenderer = MakeRenderer("near", Vector3f(0, 0, 0));
    Renderer& farRenderer = MakeRenderer("far", Vector3f(0, 0, 0));
    GameObject& go = MakeObject("group", "LODGroup", Vector3f(0, 0, 0));
    LODGroup* group = GiveTwoLevels(go, nearRenderer, farRenderer);
    ASSERT_NE(group, nullptr);
    Renderer::UpdateAllQueuedRenderers();
    // The manager is global and a bias from elsewhere would shift the distances. At bias 1 the
    // levels end at 1.443 and 2.887 as in MaskTable, so the distances 1, 2 and 4 fall in LOD 0, in
    // LOD 1 and past the last.
    GetLODGroupManager().SetLODBias(1.0f);
    struct Case
    {
        float distance;
        std::vector<std::string> seen;
    };
    for (const Case& c : {Case{1.0f, {"near"}}, Case{2.0f, {"far"}}, Case{4.0f, {}}})
    {
        camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -c.distance));
        EXPECT_EQ(Culled(camera), c.seen) << c.distance;
    }
    // Back to where LOD 0 is drawn, so the empty result that follows comes from disabling the
    // group and not from the distance.
    camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -1));
    group->SetEnabled(false);
    EXPECT_TRUE(Culled(camera).empty());
    group->SetEnabled(true);
    EXPECT_EQ(Culled(camera), (std::vector<std::string>{"near"}));
}
// A renderer that goes is taken off its LOD group's list; the group keeps
// the others.
TEST_F(SceneTest, ADestroyedRendererLeavesItsLODGroup)
{
    Renderer& nearRenderer = MakeRenderer("near", Vector3f(0, 0, 0));
    Renderer& farRenderer = MakeRenderer("far", Vector3f(0, 0, 0));
    GameObject& go = MakeObject("group", "LODGroup", Vector3f(0, 0, 0));
    LODGroup* group = GiveTwoLevels(go, nearRenderer, farRenderer);
    ASSERT_NE(group, nullptr);
    // The group's list holds instance IDs, so the ID is what the remaining entry is compared with.
    // Destroying the renderer of level 0 must neither drop level 1 nor cut the other renderer's
    // link back to the group.
    const int farID = farRenderer.GetInstanceID();
    ASSERT_EQ(group->GetRegisteredRenderers().size(), 2u);
    DestroyObjectChecked(&nearRenderer, true);
    EXPECT_EQ(group->GetRegisteredRenderers(), std::vector<int>{farID});
    EXPECT_EQ(farRenderer.GetLODGroup(), group->GetInstanceID());
}

// On the null device: the per-object scale and LOD fade values, the fog
// values render settings write, and the camera's temporary textures (at most
// eight; a ninth goes straight back to the pool).
class NullDeviceTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The engine must be up before the device is replaced, and the texture pool is created
        // after the device.
        SceneTest::SetUp();
        m_Device = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
        SetGfxDevice(m_Device);
        CreateTempRenderTexturePool();
    }
    void TearDown() override
    {
        // The order matters: the pool's textures and then the test's objects go while the device
        // still exists, and the device goes last. m_Device is not to be used after that.
        GetTempRenderTexturePool()->ReleaseAll();
        SceneTest::TearDown();
        // Setting none destroys the device.
        SetGfxDevice(nullptr);
    }
    NullGfxDevice* m_Device = nullptr;
};

TEST_F(NullDeviceTest, LODFadeKeywordIsOffOnlyFor0999)
{
    const int keyword = ShaderKeywordMap::FindOrCreate("ENABLE_LOD_FADE");
    for (float fade : {0.999f, 0.998f, 1.0f, 0.0f})
    {
        SetObjectScaleAndLODFade(*m_Device, fade, 0.5f);
        // The comparison is exact, and the value 0.999 alone means "no fade". A full fade of 1.0
        // keeps the keyword on, and so does the close value 0.998.
        EXPECT_EQ(g_CurrentShaderKeywords.IsEnabled(keyword), fade != 0.999f) << fade;
        // Lane 2 carries the fade and lane 3 the inverse scale, which the device also keeps as a
        // value of its own.
        const float* v = m_Device->GetBuiltinParamValues().lodFade;
        EXPECT_EQ(v[2], fade);
        EXPECT_EQ(v[3], 0.5f);
        EXPECT_EQ(m_Device->GetObjectInverseScale(), 0.5f);
    }
}

TEST_F(NullDeviceTest, FogValuesFromRenderSettings)
{
    auto* settings = Produce<RenderSettings>();
    ASSERT_NE(settings, nullptr);
    settings->Reset();
    settings->SetFogMode(RenderSettings::kFogLinear);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // Fog off: far away, whatever the mode says.
    settings->ApplyFog();
    EXPECT_EQ(settings->GetEffectiveFogMode(), 0);
    // With fog off, the start and end are written far away and the density as 0, so a shader that
    // still computes fog gets none at ordinary distances. Each value fills all four lanes.
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(values.vectors[kShaderVecFogStart][lane], 10000.0f);
        EXPECT_EQ(values.vectors[kShaderVecFogEnd][lane], 20000.0f);
        EXPECT_EQ(values.vectors[kShaderVecFogDensity][lane], 0.0f);
    }
    settings->SetUseFog(true);
    // The setters pass their values on to the device at once: the checks below see 2 and 30
    // without another ApplyFog.
    settings->SetLinearFogRange(2.0f, 30.0f);
    EXPECT_EQ(settings->GetEffectiveFogMode(), 1);
    EXPECT_EQ(values.vectors[kShaderVecFogStart][0], 2.0f);
    EXPECT_EQ(values.vectors[kShaderVecFogEnd][3], 30.0f);
    EXPECT_EQ(values.vectors[kShaderVecFogColor][0], 0.5f);
}

TEST_F(NullDeviceTest, ANinthTemporaryTextureGoesBackToThePool)
{
    Camera& camera = MakeCamera();
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderLoop& loop = camera.GetRenderLoop();
    for (int i = 0; i < 9; ++i)
    {
        RenderTexture* texture = pool.GetTempBuffer(16, 16, 0, 0, 0, 0, 1);
        ASSERT_NE(texture, nullptr);
        // The loop takes eight textures and answers false for the ninth. The caller does not have
        // to release the refused one, as the in-use count of 8 shows although nine were taken from
        // the pool.
        EXPECT_EQ(loop.AddTempBuffer(texture), i < 8) << i;
    }
    EXPECT_EQ(pool.GetInUseCount(), 8u);
    loop.CleanupAfterRendering();
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}
} // namespace

namespace
{
// A camera's render takes its cull results from a pool: the next render gets
// them back cleared of every per-frame field but with the lists' capacity,
// and a render nested inside another gets results of its own.
TEST(CullResultsScope, HandsBackClearedResultsAndNestedRendersTheirOwn)
{
    // Kept only to compare addresses. It shows whether a later scope was given the same results
    // object from the pool.
    CullResults* outer = nullptr;
    {
        CullResultsScope first;
        outer = &first.Get();
        CullResults& r = first.Get();
        r.nodes.resize(300);
        r.visibleIndices[0] = {1, 2, 3};
        r.visibleRenderers.resize(300);
        r.willRenderObjects.resize(2);
        r.lodMasks = {1, 2};
        r.isCulled = true;
        r.replacementTagSet = true;
        r.replacementTagID = 7;
        r.scene.lodMaskCount = 2;
        // The outer scope is still open, so the nested one must get a different object; sharing it
        // would overwrite the outer render's lists. The nested scope ends first, so the outer
        // results are the last to go back to the pool.
        CullResultsScope nested;
        EXPECT_NE(&nested.Get(), outer);
    }
    CullResultsScope again;
    ASSERT_EQ(&again.Get(), outer);
    const CullResults& r = again.Get();
    EXPECT_TRUE(r.nodes.empty());
    // Clearing empties the list but keeps its memory, so the next camera can fill 300 nodes
    // without allocating again.
    EXPECT_GE(r.nodes.capacity(), 300u);
    EXPECT_TRUE(r.visibleIndices[0].empty());
    EXPECT_TRUE(r.visibleRenderers.empty());
    EXPECT_TRUE(r.willRenderObjects.empty());
    EXPECT_TRUE(r.lodMasks.empty());
    EXPECT_FALSE(r.isCulled);
    EXPECT_FALSE(r.replacementTagSet);
    EXPECT_EQ(r.replacementTagID, 0);
    EXPECT_EQ(r.scene.lodMaskCount, 0u);
    EXPECT_EQ(r.shadowCullData, nullptr);
}
} // namespace

// What a data file's description says of the culling components: the LOD
// group's reference point is a compact vector row and occlusion areas are
// described at version 2.
TEST(CullingComponentTypeTrees, CarryTheirVersionsAndVectorFlags)
{
    EnsureEngine();
    // Searches the direct children only and returns null when none has the name. The pointer leads
    // into the tree passed in, so it is good only while that tree exists unchanged.
    auto child = [](const TypeTree& node, const char* name) -> const TypeTree* {
        for (const TypeTree& c : node.m_Children)
            if (c.m_Name == name)
                return &c;
        return nullptr;
    };
    Object* group = Object::Produce(LODGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* area = Object::Produce(OcclusionArea::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(area, nullptr);
    TypeTree groupTree;
    GenerateObjectTypeTree(*group, groupTree, 0);
    const TypeTree* point = child(groupTree, "m_LocalReferencePoint");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_Type, "Vector3f");
    // Only this bit is compared, so other flags on the field do not matter. The two plain fields
    // next to it must not have it, which shows that the flag belongs to the vector and is not
    // given to every field.
    EXPECT_EQ(point->m_MetaFlag & 0x200000u, 0x200000u);
    for (const char* plain : {"m_Size", "m_ScreenRelativeTransitionHeight"})
    {
        ASSERT_NE(child(groupTree, plain), nullptr) << plain;
        EXPECT_EQ(child(groupTree, plain)->m_MetaFlag & 0x200000u, 0u) << plain;
    }
    EXPECT_EQ(groupTree.m_Version, 1);

    TypeTree areaTree;
    GenerateObjectTypeTree(*area, areaTree, 0);
    EXPECT_EQ(areaTree.m_Type, "OcclusionArea");
    EXPECT_EQ(areaTree.m_Version, 2);
    ASSERT_NE(child(areaTree, "m_Size"), nullptr);
    // Version 2 belongs to the area itself and is not passed down to its fields.
    EXPECT_EQ(child(areaTree, "m_Size")->m_Version, 1);
    Object::DestroyImmediate(group);
    Object::DestroyImmediate(area);
}
