/*
 * Runs canvases against small scenes and checks the state they end up with: rect transforms, place
 * in the manager's list, element lists, depths, dirty flags and bounds. A typical test builds a
 * hierarchy through the scene fixture, calls PrepareForRendering or one of the manager's render
 * passes, and then reads the canvas or its renderers back. Element lists, slots and absolute
 * depths come out of that preparation, so the order of the calls matters. The canvas manager,
 * render manager, tag manager and global shader properties are shared across the process, which is
 * why the tag test puts back what it changes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/Tests/UITestScene.h"
#include "Tools/TestMain/LogCapture.h"

using UI::Canvas;
using UI::CanvasRenderer;

// Adds a camera helper and a view of the manager's list to the scene fixture, which supplies the
// canvas, renderer and group makers used below.
class CanvasTest : public UISceneTest
{
protected:
    Camera& MakeCamera(const char* name)
    {
        // The component is added by class name, so the cast holds only while "Camera" names the
        // Camera class. An error text from the call is shown if the check fails.
        GameObject& go = MakePlainObject(name);
        std::string error;
        auto* camera = static_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        return *camera;
    }
    static std::vector<int> ListedIDs()
    {
        // Gives a snapshot in the manager's current order. Later sorting or destruction does not
        // change the returned vector, so a test has to ask again after it alters the list.
        std::vector<int> ids;
        for (Canvas* canvas : UI::GetCanvasManager().GetCanvases())
            ids.push_back(canvas->GetInstanceID());
        return ids;
    }
};

// Checks that size times scale gives the screen, here 640 by 960, and that the setters refuse
// values they can't use.
TEST_F(CanvasTest, AnOverlayRootCoversTheScreenAtItsScaleFactor)
{
    Canvas& canvas = MakeCanvas("overlay", Canvas::kScreenSpaceOverlay);
    canvas.SetScaleFactor(2.0f);
    UI::RectTransform& rect = *canvas.GetRectTransform();
    // 640 x 960 divided by the scale factor of 2 is 320 x 480. The position in the next line has
    // the same numbers for another reason: it is the centre of the screen, half of 640 and half of
    // 960.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(320.0f, 480.0f));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(320.0f, 480.0f));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, 320.0f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().y, 480.0f);
    // The floor of the setter, and values that are not finite change nothing.
    canvas.SetScaleFactor(0.0f);
    // Zero is raised to the floor instead of being refused, so a division of the screen size by
    // the factor stays finite.
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 0.0001f);
    LogCapture log;
    // Cleared so that the emptiness check below covers just the two refused calls and not the rect
    // changes made earlier in the test.
    UIProbeMessages().clear();
    canvas.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    canvas.SetReferencePixelsPerUnit(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 0.0001f);
    EXPECT_FLOAT_EQ(canvas.GetReferencePixelsPerUnit(), 100.0f);
    EXPECT_TRUE(UIProbeMessages().empty());
    // One message for each refused setter call: the NaN scale factor and the infinite pixels per
    // unit.
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST_F(CanvasTest, ACameraCanvasSitsOnItsPlaneAtTheFieldOfViewScale)
{
    // The window height enters the scale worked out below, so it is fixed here before the canvas
    // is made.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 768.0f, 1024.0f));
    Camera& camera = MakeCamera("camera");
    camera.SetFov(60.0f);
    camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Canvas& canvas = MakeCanvas("camera canvas", Canvas::kScreenSpaceCamera);
    canvas.SetPlaneDistance(100.0f);
    canvas.SetCamera(&camera);
    EXPECT_EQ(canvas.GetRenderMode(), Canvas::kScreenSpaceCamera);
    // Called by hand once the window, field of view, camera position and plane distance are all
    // set, so that the rect read below reflects all four.
    canvas.UpdateCanvasRectTransform(true);
    UI::RectTransform& rect = *canvas.GetRectTransform();
    // At distance 100 a 60 degree view is 2 * 100 * tan(30°) = 115.47 units high. Spread over 1024
    // pixels, that makes 0.112764 units per pixel.
    EXPECT_NEAR(rect.GetLocalScale().x, 0.112764f, 1e-6f);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(768.0f, 1024.0f));
    const Vector3f p = rect.GetPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    // The camera stands at z = 3 and the plane lies 100 in front of it, which gives 103. The
    // canvas keeps the camera's x and y.
    EXPECT_NEAR(p.z, 103.0f, 1e-4f);
    // Without its camera the canvas counts as an overlay.
    DestroyObjectChecked(&camera.GetGameObject(), true);
    EXPECT_EQ(canvas.GetRenderMode(), Canvas::kScreenSpaceOverlay);
}

TEST_F(CanvasTest, OverlaysAreListedByTheirSortingOrder)
{
    Canvas& five = MakeCanvas("five", Canvas::kScreenSpaceOverlay);
    five.SetSortingOrder(5);
    Canvas& world = MakeCanvas("world", Canvas::kWorldSpace);
    Canvas& minusThree = MakeCanvas("minus three", Canvas::kScreenSpaceOverlay);
    minusThree.SetSortingOrder(-3);
    std::vector<int> ids = ListedIDs();
    // A canvas that is not listed gets ids.size(), one past the last index.
    const auto position = [&](const Canvas& c) { return std::find(ids.begin(), ids.end(), c.GetInstanceID()) - ids.begin(); };
    EXPECT_LT(position(minusThree), position(five));
    // The render order of a listed canvas is its index in the manager's list.
    EXPECT_EQ(UI::GetCanvasManager().GetRenderOrder(minusThree), int(position(minusThree)));
    // A position below the size proves that the world canvas is listed too. Its place relative to
    // the overlays is left open here.
    EXPECT_LT(position(world), int(ids.size()));
    // The order is kept in 16 bits, saturated.
    five.SetSortingOrder(100000);
    EXPECT_EQ(five.GetSortingOrder(), 32767);
    five.SetSortingOrder(-100000);
    EXPECT_EQ(five.GetSortingOrder(), -32768);
}

// The key holds the sorting order in its upper 16 bits and the layer, counted from the default
// layer, in its lower 16.
TEST_F(CanvasTest, TheSortingKeyPacksOrderAndLayer)
{
    TagManager* made = nullptr;
    // The tag manager may already exist in this process. One is made only when there is none, and
    // `made` remembers that so the end of the test removes just its own.
    if (GetTagManagerPtr() == nullptr)
    {
        made = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerTable().SetManager(kTagManagerSlot, made);
    }
    TagManager* tags = GetTagManagerPtr();
    ASSERT_NE(tags, nullptr);
    std::vector<SortingLayerEntry>& layers = tags->GetSortingLayers();
    // A copy, while `layers` is a reference to the tag manager's own list. The entries added below
    // would otherwise stay for later tests.
    const std::vector<SortingLayerEntry> saved = layers;
    const int base = tags->GetDefaultSortingLayerIndex();
    // Index base + 2 must exist. With a default index of 0 and a single layer, for example, two
    // entries are added. The growing size gives each added entry its own name and IDs.
    while (int(layers.size()) < base + 3)
    {
        SortingLayerEntry entry;
        entry.name = "ui test " + std::to_string(layers.size());
        entry.userID = uint32_t(1000 + layers.size());
        entry.uniqueID = uint32_t(77000 + layers.size());
        layers.push_back(entry);
    }
    const uint32_t layerTwo = layers[size_t(base + 2)].uniqueID;
    Canvas& canvas = MakeCanvas("keyed", Canvas::kWorldSpace);
    canvas.SetSortingOrder(-1);
    canvas.SetSortingLayerID(layerTwo);
    // Order -1 is 0xFFFF in 16 bits, and the layer two above the default gives 0x0002. The cast
    // compares the bare bits, whatever the sign of the key's type.
    EXPECT_EQ(uint32_t(canvas.GetSortingKey()), 0xFFFF0002u);
    // Restored through the reference, so this has to come before the manager that owns the list is
    // destroyed.
    layers = saved;
    if (made != nullptr)
    {
        // The slot is emptied first, so the manager table does not hold a pointer to a destroyed
        // object.
        GetManagerTable().SetManager(kTagManagerSlot, nullptr);
        Object::DestroyImmediate(made);
    }
}

TEST_F(CanvasTest, NestedCanvasesLinkToTheirParentUnlessTheyOverrideSorting)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, root.GetGameObject().QueryTransform());
    EXPECT_EQ(nested.GetParentCanvas(), &root);
    // The nested canvas was made as a world canvas, yet it reports the mode of its root while it
    // is linked.
    EXPECT_EQ(nested.GetRenderMode(), Canvas::kScreenSpaceOverlay);
    ASSERT_EQ(root.GetChildCanvases().size(), 1u);
    // A canvas outside the manager's list gets the number of listed canvases as its render order,
    // one past the last valid index. The check after the override expects a value below that
    // number.
    EXPECT_EQ(UI::GetCanvasManager().GetRenderOrder(nested), int(UI::GetCanvasManager().GetCanvasIDs().size()));
    // Override sorting lists it with the manager.
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(root.GetChildCanvases().empty());
    EXPECT_LT(UI::GetCanvasManager().GetRenderOrder(nested), int(UI::GetCanvasManager().GetCanvasIDs().size()));
    nested.SetOverrideSorting(false);
    EXPECT_EQ(root.GetChildCanvases().size(), 1u);
    // The scale factor of a nested canvas is the root's.
    nested.SetScaleFactor(3.0f);
    // The value set on the nested canvas arrives at the root, so the setter passes it up the
    // hierarchy and does not keep it locally.
    EXPECT_FLOAT_EQ(root.GetScaleFactor(), 3.0f);
}

// Walks one hierarchy with masks inside masks and a nested canvas, and checks the resulting
// elements, their anchors and the depths.
TEST_F(CanvasTest, TheElementListPairsMasksAndPlacesOnePlaceholderPerNestedCanvas)
{
    // root: A (mask) { a1, a2 }, B (mask) { inner (mask) { i1 }, b1 }, nested canvas { n1, n2 }
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    Transform* r = root.GetGameObject().QueryTransform();
    // Makes a UI object with one renderer under the given parent. Siblings are made in the order
    // in which they are expected in the element list.
    auto node = [&](const char* name, Transform* parent, bool mask) -> CanvasRenderer& {
        GameObject& go = MakeUIObject(name, parent);
        CanvasRenderer& renderer = AddRenderer(go);
        renderer.SetIsMask(mask);
        return renderer;
    };
    CanvasRenderer& a = node("A", r, true);
    CanvasRenderer& a1 = node("a1", a.GetGameObject().QueryTransform(), false);
    node("a2", a.GetGameObject().QueryTransform(), false);
    CanvasRenderer& b = node("B", r, true);
    CanvasRenderer& inner = node("inner", b.GetGameObject().QueryTransform(), true);
    node("i1", inner.GetGameObject().QueryTransform(), false);
    CanvasRenderer& b1 = node("b1", b.GetGameObject().QueryTransform(), false);
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, r);
    CanvasRenderer& n1 = node("n1", nested.GetGameObject().QueryTransform(), false);
    node("n2", nested.GetGameObject().QueryTransform(), false);
    // A renderer has depth -1 until a canvas has been prepared with it.
    EXPECT_EQ(a1.GetAbsoluteDepth(), -1);

    root.PrepareForRendering();
    const std::vector<UI::CanvasElement>& e = root.GetCanvasData().elements;
    // A, a1, a2, A-unmask, B, inner, i1, inner-unmask, b1, B-unmask, placeholder.
    ASSERT_EQ(e.size(), 11u);
    // 1 opens a mask, 2 closes it, and 0 is a plain element or a placeholder. Each 2 follows the
    // mask's last descendant, so inner closes at index 7, before its sibling b1 at 8 and its
    // parent B at 9.
    const int kinds[] = {1, 0, 0, 2, 1, 1, 0, 2, 0, 2, 0};
    for (size_t i = 0; i < e.size(); ++i)
        EXPECT_EQ(e[i].maskKind, kinds[i]) << i;
    EXPECT_TRUE(e[10].nestedCanvas);
    EXPECT_EQ(e[10].nestedCanvasID, nested.GetInstanceID());
    // Unmask elements anchor at their mask's element.
    EXPECT_EQ(e[3].orderAnchor, 0);
    EXPECT_EQ(e[7].orderAnchor, 5);
    EXPECT_EQ(e[9].orderAnchor, 4);
    // Six renderers come before b1, and the closing elements of A and inner add two more, hence 8.
    EXPECT_EQ(b1.GetSlot(0).elementIndex, 8);
    // The nested canvas's renderers register with it alone; depths run
    // across both in hierarchy order.
    EXPECT_EQ(n1.GetCanvas(), &nested);
    // The root's list holds just the placeholder for this canvas. Its own two renderers appear in
    // its own list once it is prepared itself.
    nested.PrepareForRendering();
    EXPECT_EQ(nested.GetCanvasData().elements.size(), 2u);
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(b1.GetAbsoluteDepth(), 8);
    // n1 continues at the index of the placeholder: seven renderers and three closing elements
    // come before it. The placeholder takes up no depth of its own.
    EXPECT_EQ(n1.GetAbsoluteDepth(), 10);
}

// A renderer that appears under a nested canvas holding elements marks the
// nested canvas and the canvases above it for a new element list.
TEST_F(CanvasTest, ARendererAddedUnderAFilledNestedCanvasMarksItsParentCanvases)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, root.GetGameObject().QueryTransform());
    AddRenderer(MakeUIObject("first", nested.GetGameObject().QueryTransform()));
    AddRenderer(MakeUIObject("beside", root.GetGameObject().QueryTransform()));
    // Preparing both canvases clears their dirty flags. The assertions below confirm this, since
    // the final checks mean something only if the flags were clear before "second" was added.
    root.PrepareForRendering();
    nested.PrepareForRendering();
    ASSERT_FALSE(nested.GetCanvasData().elements.empty());
    ASSERT_FALSE(root.GetCanvasData().elementsDirty);
    ASSERT_FALSE(nested.GetCanvasData().elementsDirty);
    AddRenderer(MakeUIObject("second", nested.GetGameObject().QueryTransform()));
    EXPECT_TRUE(nested.GetCanvasData().elementsDirty);
    EXPECT_TRUE(root.GetCanvasData().elementsDirty);
}

TEST_F(CanvasTest, ARendererUnderADisabledNestedCanvasAddsNoPlaceholder)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, root.GetGameObject().QueryTransform());
    AddRenderer(MakeUIObject("under nested", nested.GetGameObject().QueryTransform()));
    AddRenderer(MakeUIObject("after", root.GetGameObject().QueryTransform()));
    // Disabled before the first preparation, so the root's list is built without the nested canvas
    // from the start.
    nested.SetEnabled(false);
    root.PrepareForRendering();
    // Only the root's own renderer: the disabled canvas is in no child list.
    ASSERT_EQ(root.GetCanvasData().elements.size(), 1u);
    EXPECT_FALSE(root.GetCanvasData().elements[0].nestedCanvas);
}

TEST_F(CanvasTest, InheritedAlphaOfZeroBuildsEmptyBatches)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    // The group sits on the canvas's own object, so the inherited alpha takes in that object and
    // not only its parents.
    UI::CanvasGroup& group = AddGroup(root.GetGameObject());
    group.SetAlpha(0.0f);
    EXPECT_FLOAT_EQ(root.ComputeInheritedAlpha(), 0.0f);
    EXPECT_FALSE(root.PrepareForRendering());
}

// Under the AddressSanitizer build: renderers outlive their canvas.
TEST_F(CanvasTest, DestroyACanvasThenMoveAndRedrawItsRenderers)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    GameObject& child = MakeUIObject("child", root.GetGameObject().QueryTransform());
    CanvasRenderer& renderer = AddRenderer(child);
    const std::vector<UI::UIVertex> quad = QuadVertices(Rectf(0, 0, 10, 10));
    renderer.SetVertices(quad.data(), 4);
    root.PrepareForRendering();
    ASSERT_TRUE(renderer.GetSlot(0).IsRegistered());
    // Kept as a number, because `root` refers to a destroyed object after the next call and may
    // not be used.
    const int rootID = root.GetInstanceID();
    DestroyObjectChecked(&root, true);
    EXPECT_FALSE(UI::GetCanvasManager().HasDirtyEntry(rootID));
    EXPECT_FALSE(renderer.GetSlot(0).IsRegistered());
    // Destroying the canvas has to clear the renderer's slot and its canvas pointer, since the
    // renderer itself lives on and is used again below.
    EXPECT_EQ(renderer.GetCanvas(), nullptr);
    // Moving, recolouring and giving new vertices are changes that would mark a live canvas. None
    // of them may bring back a dirty entry under the old ID.
    Rect(child).SetAnchoredPosition(Vector2f(5.0f, 5.0f));
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    renderer.SetVertices(quad.data(), 4);
    UI::CanvasManager::RenderOverlays();
    EXPECT_FALSE(UI::GetCanvasManager().HasDirtyEntry(rootID));
}

// Under the AddressSanitizer build: the element points at the buffer.
TEST_F(CanvasTest, SetVerticesWhileInactiveThenAnotherRenderersRebuild)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    GameObject& sleeping = MakeUIObject("sleeping", root.GetGameObject().QueryTransform());
    CanvasRenderer& a = AddRenderer(sleeping);
    CanvasRenderer& b = AddRenderer(MakeUIObject("awake", root.GetGameObject().QueryTransform()));
    const std::vector<UI::UIVertex> quad = QuadVertices(Rectf(0, 0, 10, 10));
    a.SetVertices(quad.data(), 4);
    b.SetVertices(quad.data(), 4);
    root.PrepareForRendering();
    // From here on `a` is inactive but still has the element built for it by the first
    // preparation.
    sleeping.Deactivate(0);
    std::vector<UI::UIVertex> eight = QuadVertices(Rectf(0, 0, 20, 20));
    const std::vector<UI::UIVertex> second = QuadVertices(Rectf(30, 30, 5, 5));
    eight.insert(eight.end(), second.begin(), second.end());
    // Going from 4 to 8 vertices can move the renderer's buffer, so a pointer taken during the
    // first preparation may no longer be valid.
    a.SetVertices(eight.data(), 8);
    // A change on the other renderer gives the root a reason to update, while `a` stays inactive.
    b.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    root.PrepareForRendering();
    const UI::CanvasElement* element = root.GetCanvasData().ElementOf(a.GetSlot(0));
    ASSERT_NE(element, nullptr);
    // Compares addresses and not contents: the element has to refer to the buffer that the
    // renderer holds now.
    EXPECT_EQ(element->vertices, a.GetVertices());
    EXPECT_EQ(element->vertexCount, 8);
}

// Under the AddressSanitizer build: a reparent out of every canvas.
TEST_F(CanvasTest, AReparentOutOfEveryCanvas)
{
    Canvas& root = MakeCanvas("root", Canvas::kScreenSpaceOverlay);
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, root.GetGameObject().QueryTransform());
    GameObject& child = MakeUIObject("child", nested.GetGameObject().QueryTransform());
    CanvasRenderer& renderer = AddRenderer(child);
    const std::vector<UI::UIVertex> quad = QuadVertices(Rectf(0, 0, 10, 10));
    renderer.SetVertices(quad.data(), 4);
    root.PrepareForRendering();
    nested.PrepareForRendering();
    // The child leaves first, so it ends up under no canvas at all. The nested canvas then leaves
    // the root and becomes a root itself, without renderers.
    Rect(child).SetParent(nullptr, kWorldPositionStays);
    nested.GetGameObject().QueryTransform()->SetParent(nullptr, kWorldPositionStays);
    EXPECT_EQ(renderer.GetCanvas(), nullptr);
    EXPECT_EQ(nested.GetParentCanvas(), nullptr);
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    // Both passes are run because the two canvases now differ in mode: the root is an overlay, and
    // the detached canvas is back to its own world mode.
    UI::CanvasManager::RenderOverlays();
    UI::CanvasManager::RenderWorldSpaceCanvases();
    // The root had held only the placeholder of the nested canvas, and that canvas only the
    // child's element, so both lists end up empty.
    EXPECT_TRUE(root.GetCanvasData().elements.empty());
    EXPECT_TRUE(nested.GetCanvasData().elements.empty());
}

// The canvases are made in an order that differs from the sorted one, so the result can't come
// from creation order alone. Only the two world canvases, which tie, are expected to keep it.
TEST_F(CanvasTest, RootsSortByModeThenByTheirModesKeyKeepingTies)
{
    Camera& camera = MakeCamera("camera");
    Canvas& near = MakeCanvas("near", Canvas::kScreenSpaceCamera);
    near.SetCamera(&camera);
    near.SetPlaneDistance(10.0f);
    Canvas& overlayLate = MakeCanvas("overlay late", Canvas::kScreenSpaceOverlay);
    overlayLate.SetSortingOrder(2);
    Canvas& far = MakeCanvas("far", Canvas::kScreenSpaceCamera);
    far.SetCamera(&camera);
    far.SetPlaneDistance(50.0f);
    Canvas& worldA = MakeCanvas("world a", Canvas::kWorldSpace);
    Canvas& overlayEarly = MakeCanvas("overlay early", Canvas::kScreenSpaceOverlay);
    Canvas& worldB = MakeCanvas("world b", Canvas::kWorldSpace);
    // Sorted explicitly, after all orders, cameras and plane distances are set. The IDs are read
    // after this call.
    UI::GetCanvasManager().SortCanvases();
    const std::vector<int> ids = ListedIDs();
    const auto at = [&](const Canvas& c) { return std::find(ids.begin(), ids.end(), c.GetInstanceID()) - ids.begin(); };
    // Overlays by order, camera canvases farther first, world canvases as listed.
    EXPECT_LT(at(overlayEarly), at(overlayLate));
    EXPECT_LT(at(overlayLate), at(far));
    // Plane distance 50 comes before 10.
    EXPECT_LT(at(far), at(near));
    EXPECT_LT(at(near), at(worldA));
    EXPECT_LT(at(worldA), at(worldB));
}

TEST_F(CanvasTest, WorldAndCameraCanvasesTestDepthAndOverlaysDoNot)
{
    Prismcode::PropertySheet* sheet = Prismcode::GetGlobalProperties();
    ASSERT_NE(sheet, nullptr);
    // The passes write the depth test mode to the global property sheet, where it is found by the
    // index of its name.
    const int32_t name = FastPropertyName(UI::kGUIZTestModeName).index;
    struct Step
    {
        void (*run)();
        float mode;
    };
    // The expected value changes from each step to the next, 4 then 8 then 4. The second and third
    // passes therefore can't succeed on a value left behind by the one before.
    const Step steps[] = {{&UI::CanvasManager::RenderWorldSpaceCanvases, 4.0f}, {&UI::CanvasManager::RenderOverlays, 8.0f},
        {&UI::CanvasManager::RenderScreenSpaceCameraCanvases, 4.0f}};
    for (const Step& step : steps)
    {
        step.run();
        EXPECT_FLOAT_EQ(sheet->GetFloat(name), step.mode);
    }
}

// Damages two fields in the stored bytes of a canvas, loads them back and expects usable values.
TEST_F(CanvasTest, LoadedCanvasFieldsOutOfRangeTakeTheirDefaults)
{
    Canvas& canvas = MakeCanvas("loaded", Canvas::kWorldSpace);
    // A value other than the default of 100, so that its four bytes can be searched for in the
    // stored data.
    canvas.SetPlaneDistance(30.0f);
    ByteVector bytes = WriteObjectBytes(canvas);
    // The plane distance follows the render mode and the camera reference
    // (two words): found by its value.
    const float thirty = 30.0f;
    size_t plane = 0;
    while (plane + 4 <= bytes.size() && std::memcmp(bytes.data() + plane, &thirty, 4) != 0)
        ++plane;
    // The render mode starts 12 bytes earlier: 4 for itself and 8 for the camera reference. A
    // smaller offset would make the write below start before the buffer.
    ASSERT_GE(plane, 12u);
    // If the value is not found, the loop ends with plane + 4 past the size, and the test stops
    // here before it writes outside the buffer.
    ASSERT_LE(plane + 4, bytes.size());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t badMode = 7;
    std::memcpy(bytes.data() + plane - 12, &badMode, sizeof(badMode));
    std::memcpy(bytes.data() + plane, &nan, sizeof(nan));
    ReadObjectBytes(canvas, bytes);
    // The range checks are asked for explicitly after the read. Mode 7 becomes world space and the
    // NaN distance becomes 100.
    canvas.CheckConsistency();
    EXPECT_EQ(canvas.GetOwnRenderMode(), Canvas::kWorldSpace);
    EXPECT_FLOAT_EQ(canvas.GetPlaneDistance(), 100.0f);
}

// The stored form's version and field order, a scale factor a hair from the
// last one, and the bounds of canvases with nothing to draw.
TEST_F(CanvasTest, StoredFormScaleFactorStepsAndEmptyBounds)
{
    Canvas& canvas = MakeCanvas("stored", Canvas::kScreenSpaceOverlay);
    TypeTree tree;
    GenerateObjectTypeTree(canvas, tree, 0);
    EXPECT_EQ(tree.m_Type, "Canvas");
    EXPECT_EQ(tree.m_Version, 2);
    std::string names;
    // Each name is followed by a space, the last one too, which is why the expected text ends in
    // one. Joining the names checks their order as well as their presence.
    for (const TypeTree& child : tree.m_Children)
        names += std::string(child.m_Name.c_str()) + " ";
    EXPECT_EQ(names,
        "m_GameObject m_Enabled m_RenderMode m_Camera m_PlaneDistance m_PixelPerfect m_ReceivesEvents m_OverrideSorting "
        "m_OverridePixelPerfect m_SortingLayerID m_SortingOrder ");

    // Below the transform's own change threshold, and still applied.
    canvas.SetScaleFactor(1.0f);
    canvas.SetScaleFactor(1.000004f);
    UI::RectTransform& rect = *canvas.GetRectTransform();
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(1.000004f, 1.000004f, 1.000004f));
    // Both axes are divided by the new factor, about 639.9974 for the width, so size times scale
    // still covers 640 x 960.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f / 1.000004f, 960.0f / 1.000004f));

    // No batches: empty, here and through a parent that has none either,
    // never a box at the origin.
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, canvas.GetRectTransform());
    ASSERT_EQ(nested.GetParentCanvas(), &canvas);
    EXPECT_TRUE(nested.GetLocalBounds().IsEmpty());
    const AABB bounds = canvas.GetHierarchyBounds();
    // An extent of minus infinity marks a box that holds nothing. A zero extent would instead be a
    // point at the box's centre.
    EXPECT_EQ(bounds.m_Extent.x, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(canvas.GetHierarchyMinMaxBounds().IsEmpty());
}
