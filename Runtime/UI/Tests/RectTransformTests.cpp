/*
 * Checks how a rect transform turns anchors, pivot, anchored position and size delta into a local
 * position and a rect, and which messages it sends on a change. The message tests build a small
 * hierarchy through the UISceneTest fixture, empty the shared probe list to drop the traffic of
 * the setup, make a change and compare the list. Others send the object through serialized bytes
 * and its load calls, or through a level written to a temporary folder and loaded again. Many
 * expected numbers rest on the defaults: anchors and pivot at 0.5, anchored position 0, size delta
 * 100 by 100.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/UI/Tests/UITestScene.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using UI::RectTransform;

namespace
{
// Compares field by field so that a failure names the field. EXPECT_FLOAT_EQ accepts a few steps
// in the last place, which absorbs the rounding of pivot times size.
void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// A parent whose own rect is (0, 0, 200, 100): stretched over nothing with
// its pivot at the lower left.
void MakeParentRect(RectTransform& parent)
{
    // A rect starts at minus pivot times size, so a pivot of 0 puts its corner at the origin; the
    // default 0.5 would give (-100, -50).
    parent.SetPivot(Vector2f(0.0f, 0.0f));
    parent.SetSizeDelta(Vector2f(200.0f, 100.0f));
}
} // namespace

class RectTransformTest : public UISceneTest
{
};

// The size is the size delta plus the anchor span times the parent's size, and the local position
// is the pivot's place between the anchors, measured from the parent's pivot. For "stretched" the
// size is 0 + 1·200 by 0 + 1·100, the rect starts at (-0.5·200, -0.5·100) = (-100, -50), and the
// local position is (0.5·200, 0.5·100) = (100, 50).
TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheLocalPositionAndRect)
{
    struct Case
    {
        const char* name;
        Vector2f anchorMin, anchorMax, sizeDelta, pivot;
        Vector3f localPosition;
        Rectf rect;
    };
    const Case cases[] = {
        {"defaults", {0.5f, 0.5f}, {0.5f, 0.5f}, {100.0f, 100.0f}, {0.5f, 0.5f}, {100.0f, 50.0f, 0.0f}, {-50.0f, -50.0f, 100.0f, 100.0f}},
        {"stretched", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {100.0f, 50.0f, 0.0f}, {-100.0f, -50.0f, 200.0f, 100.0f}},
        {"corner pivot", {0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 10.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f, 10.0f}},
    };
    GameObject& parentObject = MakeUIObject("parent");
    MakeParentRect(Rect(parentObject));
    ExpectRect(Rect(parentObject).GetRect(), 0.0f, 0.0f, 200.0f, 100.0f);
    // Each case gets a new child, so values set by one case cannot carry over into the next. The
    // anchored position stays at its default of 0, so the local position shows the anchor point
    // alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& child = MakeUIObject("child", parentObject.QueryTransform());
        RectTransform& rect = Rect(child);
        rect.SetAnchorMin(c.anchorMin);
        rect.SetAnchorMax(c.anchorMax);
        rect.SetSizeDelta(c.sizeDelta);
        rect.SetPivot(c.pivot);
        EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, c.localPosition.x);
        EXPECT_FLOAT_EQ(rect.GetLocalPosition().y, c.localPosition.y);
        ExpectRect(rect.GetRect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    }
}

TEST_F(RectTransformTest, UnderAPlainTransformTheSizeIsTheSizeDelta)
{
    GameObject& parent = MakePlainObject("plain");
    GameObject& child = MakeUIObject("child", parent.QueryTransform());
    Rect(child).SetAnchorMax(Vector2f(1.0f, 1.0f));
    Rect(child).SetSizeDelta(Vector2f(30.0f, 40.0f));
    ExpectRect(Rect(child).GetRect(), -15.0f, -20.0f, 30.0f, 40.0f);
}

// The whole list is compared, which fixes the order as well as the receivers: the stretched child
// reports before its parent, each of them once, and the fixed child not at all.
TEST_F(RectTransformTest, ParentChangesReachTheChildrenWhoseRectChanged)
{
    GameObject& parent = MakeUIObject("parent");
    GameObject& stretched = MakeUIObject("stretched", parent.QueryTransform());
    Rect(stretched).SetSizeDelta(Vector2f(0.0f, 0.0f));
    Rect(stretched).SetAnchorMin(Vector2f(0.0f, 0.0f));
    Rect(stretched).SetAnchorMax(Vector2f(1.0f, 1.0f));
    GameObject& fixed = MakeUIObject("fixed", parent.QueryTransform());
    UIProbeMessages().clear();

    Rect(parent).SetSizeDelta(Vector2f(300.0f, 100.0f));
    // The fixed child's rect does not depend on its parent's size: only its position moves.
    EXPECT_EQ(UIProbeMessages(), (std::vector<std::string>{"stretched:OnRectTransformDimensionsChange", "parent:OnRectTransformDimensionsChange"}));
    // The size is 1·300 + 0 by 1·100 + 0, and the pivot at 0.5 starts the rect at (-150, -50).
    ExpectRect(Rect(stretched).GetRect(), -150.0f, -50.0f, 300.0f, 100.0f);
    ExpectRect(Rect(fixed).GetRect(), -50.0f, -50.0f, 100.0f, 100.0f);
}

// A setter drops a value that is approximately equal to the stored one. The bound has an absolute
// part, between 0.00007 and 0.00008, and a relative part of 1e-6 of the value. At 10 the relative
// part is only 1e-5, so the absolute part decides: a step of 0.00005 is dropped and a step of
// 0.0001 is stored.
TEST_F(RectTransformTest, ValuesWithinTheApproximateBoundChangeAndSendNothing)
{
    GameObject& go = MakeUIObject("go");
    Rect(go).SetAnchoredPosition(Vector2f(10.0f, 0.0f));
    UIProbeMessages().clear();
    Rect(go).SetAnchoredPosition(Vector2f(10.00005f, 0.0f));
    EXPECT_FLOAT_EQ(Rect(go).GetAnchoredPosition().x, 10.0f);
    // Large values use the relative bound: 1e6 ± 0.5 is within 1e-6·1e6 = 1.
    Rect(go).SetSizeDelta(Vector2f(1.0e6f, 100.0f));
    UIProbeMessages().clear();
    // Floats near 1e6 lie 0.0625 apart, so 0.5 is a real difference of 8 steps. EXPECT_FLOAT_EQ
    // accepts 4, so the check below would notice if the new value had been stored.
    Rect(go).SetSizeDelta(Vector2f(1.0e6f + 0.5f, 100.0f));
    EXPECT_TRUE(UIProbeMessages().empty());
    EXPECT_FLOAT_EQ(Rect(go).GetSizeDelta().x, 1.0e6f);
    // Just past the bound it counts.
    Rect(go).SetAnchoredPosition(Vector2f(10.0001f, 0.0f));
    EXPECT_FLOAT_EQ(Rect(go).GetAnchoredPosition().x, 10.0001f);

    EXPECT_TRUE(UI::CompareApproximatelyUI(0.0f, 0.00007f));
    EXPECT_FALSE(UI::CompareApproximatelyUI(0.0f, 0.00008f));
    // NaN has to count as different from a number, or it would pass for "no change".
    EXPECT_FALSE(UI::CompareApproximatelyUI(0.0f, std::numeric_limits<float>::quiet_NaN()));
}

// Runs the five setters through member pointers against the same bad values: non-finite in x, in y
// and in both, since one finite component must not let the other through. A refusal leaves the
// value, the local position and the message list alone and logs a single message.
TEST_F(RectTransformTest, SettersRefuseValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Setter = void (RectTransform::*)(const Vector2f&);
    using Getter = const Vector2f& (RectTransform::*)() const;
    struct Case
    {
        // Doubles as the trace label and as the property name expected after "RectTransform." in
        // the log text.
        const char* name;
        Setter set;
        Getter get;
    };
    const Case cases[] = {
        {"anchorMin", &RectTransform::SetAnchorMin, &RectTransform::GetAnchorMin},
        {"anchorMax", &RectTransform::SetAnchorMax, &RectTransform::GetAnchorMax},
        {"anchoredPosition", &RectTransform::SetAnchoredPosition, &RectTransform::GetAnchoredPosition},
        {"sizeDelta", &RectTransform::SetSizeDelta, &RectTransform::GetSizeDelta},
        {"pivot", &RectTransform::SetPivot, &RectTransform::GetPivot},
    };
    GameObject& go = MakeUIObject("go");
    for (const Case& c : cases)
    {
        for (const Vector2f& bad : {Vector2f(nan, 0.0f), Vector2f(0.0f, inf), Vector2f(-inf, nan)})
        {
            SCOPED_TRACE(c.name);
            RectTransform& rect = Rect(go);
            // Read again on each pass. A NaN that got stored would also fail the comparison below,
            // because NaN equals nothing, not even itself.
            const Vector2f before = (rect.*c.get)();
            const Vector3f position = rect.GetLocalPosition();
            UIProbeMessages().clear();
            // Lives for one pass, so the single message counted below belongs to this setter call.
            LogCapture log;
            (rect.*c.set)(bad);
            EXPECT_EQ((rect.*c.get)(), before);
            EXPECT_EQ(rect.GetLocalPosition(), position);
            EXPECT_TRUE(UIProbeMessages().empty());
            EXPECT_EQ(log.Messages().size(), 1u);
            EXPECT_TRUE(log.Contains(std::string("RectTransform.") + c.name));
        }
    }
}

// Setting the local position works back to the anchored position: the move is made relative to the
// position just read, so 10 along x turns (5, 7) into (15, 7).
TEST_F(RectTransformTest, AScriptMoveOfTheLocalPositionMovesTheAnchoredPosition)
{
    GameObject& parent = MakeUIObject("parent");
    GameObject& go = MakeUIObject("go", parent.QueryTransform());
    Rect(go).SetAnchoredPosition(Vector2f(5.0f, 7.0f));
    const Vector3f p = Rect(go).GetLocalPosition();
    Rect(go).SetLocalPosition(Vector3f(p.x + 10.0f, p.y, p.z));
    EXPECT_FLOAT_EQ(Rect(go).GetAnchoredPosition().x, 15.0f);
    EXPECT_FLOAT_EQ(Rect(go).GetAnchoredPosition().y, 7.0f);
    // The rect transform's own update moved it without touching the anchored position.
    Rect(parent).SetSizeDelta(Vector2f(300.0f, 300.0f));
    EXPECT_FLOAT_EQ(Rect(go).GetAnchoredPosition().x, 15.0f);
}

// Under a the child measures 1·400 - 20 = 380 by 0.5·200 + 10 = 110. The same anchors and size
// delta under b would give 1·50 - 20 = 30 by 0.5·60 + 10 = 40, so keeping the size means that the
// reparent has to adjust the fields.
TEST_F(RectTransformTest, AReparentKeepsTheWorldPositionAndSize)
{
    GameObject& a = MakeUIObject("a");
    Rect(a).SetSizeDelta(Vector2f(400.0f, 200.0f));
    GameObject& b = MakeUIObject("b");
    Rect(b).SetAnchoredPosition(Vector2f(70.0f, -30.0f));
    Rect(b).SetSizeDelta(Vector2f(50.0f, 60.0f));
    GameObject& child = MakeUIObject("child", a.QueryTransform());
    Rect(child).SetAnchorMin(Vector2f(0.0f, 0.0f));
    Rect(child).SetAnchorMax(Vector2f(1.0f, 0.5f));
    Rect(child).SetSizeDelta(Vector2f(-20.0f, 10.0f));
    const Vector3f world = Rect(child).GetPosition();
    const Rectf before = Rect(child).GetRect();

    ASSERT_TRUE(Rect(child).SetParent(b.QueryTransform(), kWorldPositionStays));
    const Vector3f after = Rect(child).GetPosition();
    // The tolerance leaves room for rounding, since position and size are worked out again from
    // the new parent.
    EXPECT_NEAR(after.x, world.x, 1e-3f);
    EXPECT_NEAR(after.y, world.y, 1e-3f);
    EXPECT_NEAR(Rect(child).GetRect().width, before.width, 1e-3f);
    EXPECT_NEAR(Rect(child).GetRect().height, before.height, 1e-3f);
}

TEST_F(RectTransformTest, LoadedNonFiniteFieldsTakeTheirDefaults)
{
    GameObject& go = MakeUIObject("go");
    RectTransform& rect = Rect(go);
    // Values other than the defaults come first, so the (0, 0) and (100, 100) checked at the end
    // cannot be leftovers. The anchors and the pivot already hold their defaults, but they are
    // overwritten with NaN as well and have to be restored too.
    rect.SetAnchoredPosition(Vector2f(3.0f, 4.0f));
    rect.SetSizeDelta(Vector2f(30.0f, 40.0f));
    ByteVector bytes = WriteObjectBytes(rect);
    // The five Vector2f fields close the serialized form.
    PoisonTrailingFloats(bytes, 10 * sizeof(float), 10);
    ReadObjectBytes(rect, bytes);
    // Called by hand because ReadObjectBytes only transfers the fields.
    rect.CheckConsistency();
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100.0f, 100.0f));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
}

// The removal message goes to the component's own object first and then down to the child, the
// reverse of a size change, where the children report before the parent.
TEST_F(RectTransformTest, RemovedIsSentToTheHierarchyOnlyForTheComponentAlone)
{
    GameObject& parent = MakeUIObject("parent");
    MakeUIObject("child", parent.QueryTransform());
    UIProbeMessages().clear();
    // Destroying the component alone is refused by the object model, so the
    // message is reached through its deactivation code directly.
    Rect(parent).Deactivate(2);
    EXPECT_EQ(UIProbeMessages(), (std::vector<std::string>{"parent:OnRectTransformRemoved", "child:OnRectTransformRemoved"}));
    UIProbeMessages().clear();
    Rect(parent).Deactivate(0);
    EXPECT_TRUE(UIProbeMessages().empty());
}

// Under the AddressSanitizer build: a handler that destroys a sibling while
// the child rects are being walked.
TEST_F(RectTransformTest, AHandlerThatDestroysASiblingDuringTheChildWalk)
{
    GameObject& parent = MakeUIObject("parent");
    // Ids are kept because the second child is destroyed on the way: a lookup by id then answers
    // null, where a pointer would dangle.
    std::vector<int> ids;
    for (const char* name : {"first", "second", "third"})
    {
        GameObject& child = MakeUIObject(name, parent.QueryTransform());
        // Full stretch makes each child's rect depend on the parent's size, so all three are due a
        // message from the one resize below.
        Rect(child).SetAnchorMin(Vector2f(0.0f, 0.0f));
        Rect(child).SetAnchorMax(Vector2f(1.0f, 1.0f));
        ids.push_back(child.GetInstanceID());
        Track(child);
    }
    // Runs inside the parent's walk, while "first" is told of its change. Destroying "second"
    // sends a message through this same handler, but the name does not match, so it goes no
    // deeper. ids is captured by reference and ends with the test body, which is why TearDown has
    // to clear the handler before it destroys objects.
    UIProbeHandler() = [&](GameObject& receiver, const std::string& message) {
        if (message == "OnRectTransformDimensionsChange" && std::string(receiver.GetName()) == "first")
            if (Object* second = Object::FindObjectByInstanceID(ids[1]))
                DestroyObjectChecked(second, true);
    };
    UIProbeMessages().clear();
    Rect(parent).SetSizeDelta(Vector2f(10.0f, 10.0f));
    EXPECT_EQ(Object::FindObjectByInstanceID(ids[1]), nullptr);
    // The dying sibling hears its own rect change as it leaves its parent;
    // the walk then skips it and goes on with the third.
    ASSERT_GE(UIProbeMessages().size(), 3u);
    EXPECT_EQ(UIProbeMessages().front(), "first:OnRectTransformDimensionsChange");
    // Stepping back two entries needs a list at least that long; the assert above ends the test
    // otherwise.
    const std::vector<std::string> tail(UIProbeMessages().end() - 2, UIProbeMessages().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"third:OnRectTransformDimensionsChange", "parent:OnRectTransformDimensionsChange"}));
    // The one entry comes from its removal. A second one would mean that the walk had still
    // reached it.
    EXPECT_EQ(std::count(UIProbeMessages().begin(), UIProbeMessages().end(), "second:OnRectTransformDimensionsChange"), 1);
}

TEST_F(RectTransformTest, AnAnimationWriteBackIsShownByTheAwakeAfterIt)
{
    // With default anchors and pivots the anchor point falls on the parent's pivot, so the
    // expected local position equals the anchored position, (12, -4).
    GameObject& parent = MakeUIObject("parent");
    GameObject& go = MakeUIObject("animated", parent.QueryTransform());
    RectTransform& rect = Rect(go);
    rect.SetAnchoredPosition(Vector2f(12.0f, -4.0f));
    const ByteVector animated = WriteObjectBytes(rect);
    // Moves the live object away from the snapshot, so that reading the bytes back really changes
    // it.
    rect.SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    // What an animation's write-back leaves: the fields, without an update.
    ReadObjectBytes(rect, animated);
    UIProbeMessages().clear();
    rect.AwakeFromLoad(16);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, 12.0f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().y, -4.0f);
}

// Adding the rect transform replaces the plain transform, so the object's transform is fetched
// again afterwards and must now be a rect transform.
TEST_F(RectTransformTest, AddedBesideASpriteRendererWithoutASpriteItTakesOneUnit)
{
    GameObject& go = CreateGameObjectWithComponentList("sprite", true, 0, "Transform", "SpriteRenderer", nullptr);
    Track(go);
    std::string error;
    ASSERT_NE(AddComponentFromName(go, "RectTransform", &error), nullptr) << error;
    RectTransform* rect = UI::AsRectTransform(go.QueryTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(1.0f, 1.0f));
    // Without a sprite renderer the defaults stay.
    GameObject& plain = MakeUIObject("plain");
    EXPECT_EQ(Rect(plain).GetSizeDelta(), Vector2f(100.0f, 100.0f));
}

namespace
{
// Writes "level0" with one game object listing a plain transform at
// (4, 5, 6) and a rect transform (in the given order), and loads it as the
// player loads a level; answers the loaded game object.
GameObject* LoadMixedTransformLevel(const std::string& folder, bool rectFirst)
{
    // Both passes of the test use the same path, so the folder is emptied first to keep an earlier
    // level from being loaded.
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    {
        // The builder's scope closes before the game objects are listed and the level is loaded.
        DataFolderBuilder builder;
        GameObject* go = builder.Create<GameObject>("level0");
        auto* plain = dynamic_cast<Transform*>(builder.CreateObject("level0", Transform::kClassID));
        auto* rect = dynamic_cast<RectTransform*>(builder.CreateObject("level0", RectTransform::kClassID));
        if (go == nullptr || plain == nullptr || rect == nullptr)
            return nullptr;
        go->Reset();
        go->SetName("mixed");
        go->SetSelfActiveFlag(true);
        plain->Reset();
        rect->Reset();
        // Only the plain transform gets a position. The rect transform stays as Reset leaves it,
        // so (4, 5, 6) after the load can only have come from the plain one.
        plain->SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
        go->AppendComponentNoNotify(rectFirst ? static_cast<Component&>(*rect) : *plain);
        go->AppendComponentNoNotify(rectFirst ? static_cast<Component&>(*plain) : *rect);
        if (!builder.WriteFolder(folder))
            return nullptr;
    }
    // The loaded object is found by difference: a game object whose id is listed after the load
    // but not before it, and which is not persistent.
    std::vector<int> before;
    Object::FindAllDerivedObjectIDs(GameObject::kClassID, &before, false);
    // The names given to the load are relative, so the base directory has to point at the folder
    // by then.
    SetBaseDirectoryForRelativePaths(folder);
    CreatePersistentManager();
    {
        PreloadLevelOperation* load = LoadLevelAsync("level0", "sharedassets0.assets", 0, kLoadSceneAdditive, false);
        // The load is asynchronous. Waiting for the manager to go idle finishes it before the
        // operation is released and the manager is stopped.
        GetPreloadManager().WaitUntilIdle();
        load->Release();
        StopPreloadManager();
        ReleasePreloadManager();
    }
    GameObject* loaded = nullptr;
    std::vector<int> after;
    Object::FindAllDerivedObjectIDs(GameObject::kClassID, &after, false);
    for (int id : after)
        if (std::find(before.begin(), before.end(), id) == before.end())
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)); go != nullptr && !go->IsPersistent())
                loaded = go;
    return loaded;
}

// Undoes the process-wide state that LoadMixedTransformLevel leaves set, so that the next pass can
// create its own persistent manager.
void ReleaseLoadedFolder()
{
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}
} // namespace

// In either order one component remains, the rect transform, at the place of the plain one. The
// object is a root, so its anchored position (4, 5) equals x and y of the local position, and only
// the local position carries z = 6. The empty log shows that the replacement is not reported.
TEST_F(RectTransformTest, ALoadedRectTransformThatReplacesAPlainOneKeepsItsPlace)
{
    for (bool rectFirst : {false, true})
    {
        SCOPED_TRACE(rectFirst ? "rect transform listed first" : "plain transform listed first");
        LogCapture log;
        GameObject* go = LoadMixedTransformLevel(TestTempFolder() + "/mixed-transforms", rectFirst);
        ASSERT_NE(go, nullptr);
        Track(*go);
        EXPECT_TRUE(go->IsActive());
        ASSERT_EQ(go->GetComponentCount(), 1);
        RectTransform* kept = UI::AsRectTransform(go->QueryTransform());
        ASSERT_NE(kept, nullptr);
        EXPECT_FLOAT_EQ(kept->GetAnchoredPosition().x, 4.0f);
        EXPECT_FLOAT_EQ(kept->GetAnchoredPosition().y, 5.0f);
        EXPECT_FLOAT_EQ(kept->GetLocalPosition().x, 4.0f);
        EXPECT_FLOAT_EQ(kept->GetLocalPosition().y, 5.0f);
        EXPECT_FLOAT_EQ(kept->GetLocalPosition().z, 6.0f);
        EXPECT_TRUE(log.Messages().empty()) << log.AllText();
        // The object goes before the persistent manager that loaded it. TearDown later finds
        // nothing under its tracked id and skips it.
        DestroyObjectChecked(go, true);
        ReleaseLoadedFolder();
    }
}
