/*
 * Calls the engine functions behind the script Transform one by one and checks what they do
 * against the engine's own objects. Each function is fetched together with the name scripts use
 * for it and wrapped by EngineTyped, so a test can pass and read engine vectors, quaternions and
 * matrices. The fixture creates the transforms, gives out their script wrappers as the first
 * argument of the calls, and destroys what remains afterwards. Results come back either through a
 * pointer argument or as a return value, and failures inside a call are read as text through
 * RaisedBy.
 */
#include <gtest/gtest.h>
#include <bit>
#include <functional>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
namespace TE = TevloEngine;
using Obj = TE::Transform*;

// The tests pass and read the engine's values (AsScriptSide).
inline Vector3f Read(TE::Vector3 v) { return std::bit_cast<Vector3f>(v); }
// Returns anything but a script vector unchanged. For TE::Vector3 the plain function above wins,
// as overload resolution prefers it to a template when both match equally well.
template<class T>
T Read(T v)
{
    return v;
}
// Wraps a function pointer in a callable that converts each argument to the parameter type in the
// function's own signature. The number of arguments has to match that signature, or the call does
// not compile.
template<class R, class... A>
auto EngineTyped(R (*f)(A...))
{
    return [f](auto... args)
    {
        // A void call has no value to pass to Read, so it needs a branch of its own. The branch is
        // chosen at compile time and the other one is discarded.
        if constexpr (std::is_void_v<R>)
            f(AsScriptSide<A>(args)...);
        else
            return Read(f(AsScriptSide<A>(args)...));
    };
}

// Absolute tolerance per component, with non-fatal checks, so all three components are reported
// when several are off.
void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Holds the calls that several tests share. The rest are fetched in the test that uses them.
class TransformBindingTest : public testing::Test
{
protected:
    // Goes by instance ID, since tests destroy some objects themselves and a destroyed parent
    // takes its children along. IDs that no longer resolve are skipped.
    void TearDown() override
    {
        for (int id : m_Made)
            if (GameObject* go = InstanceIDToObjectOfClass<GameObject>(id))
                DestroyGameObjectHierarchy(*go);
    }
    // Makes a root; tests attach it themselves, so they control when parenting happens relative to
    // placement.
    Transform& Make(const char* name)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Made.push_back(go.GetInstanceID());
        return *go.QueryTransform();
    }
    static Obj W(Object& o) { return static_cast<Obj>(ObjectToScriptingObject(&o)); }
    std::vector<int> m_Made;

    using GetV = std::function<void(Obj, Vector3f*)>;
    using SetV = std::function<void(Obj, const Vector3f*)>;
    using GetQ = std::function<void(Obj, Quaternionf*)>;
    using SetQ = std::function<void(Obj, const Quaternionf*)>;
    // The getters write their result through the pointer, so the caller supplies the storage. The
    // std::function types fix the engine-side signature of each call.
    GetV getPosition = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_position>("TevloEngine.Transform::INTERNAL_get_position"));
    SetV setPosition = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_set_position>("TevloEngine.Transform::INTERNAL_set_position"));
    GetV getLocalPosition = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_localPosition>("TevloEngine.Transform::INTERNAL_get_localPosition"));
    SetV setLocalPosition = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_set_localPosition>("TevloEngine.Transform::INTERNAL_set_localPosition"));
    GetQ getRotation = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_rotation>("TevloEngine.Transform::INTERNAL_get_rotation"));
    std::function<void(Obj, Obj, bool)> setParent = EngineTyped(InternalCall<&TE::Transform_CUSTOM_SetParent>("TevloEngine.Transform::SetParent"));
};
} // namespace

TEST_F(TransformBindingTest, PlacementGettersAndSettersGoThroughTheParent)
{
    auto setLocalScale = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_set_localScale>("TevloEngine.Transform::INTERNAL_set_localScale"));
    auto getLocalScale = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_localScale>("TevloEngine.Transform::INTERNAL_get_localScale"));
    auto getLossyScale = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_lossyScale>("TevloEngine.Transform::INTERNAL_get_lossyScale"));
    auto setEuler = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_set_localEulerAngles>("TevloEngine.Transform::INTERNAL_set_localEulerAngles"));
    auto getEuler = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_localEulerAngles>("TevloEngine.Transform::INTERNAL_get_localEulerAngles"));
    auto setRotation = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_set_rotation>("TevloEngine.Transform::INTERNAL_set_rotation"));
    auto getLocalRotation = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_localRotation>("TevloEngine.Transform::INTERNAL_get_localRotation"));
    auto setLocalRotation = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_set_localRotation>("TevloEngine.Transform::INTERNAL_set_localRotation"));
    auto toWorld = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_localToWorldMatrix>("TevloEngine.Transform::INTERNAL_get_localToWorldMatrix"));
    auto toLocal = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix>("TevloEngine.Transform::INTERNAL_get_worldToLocalMatrix"));
    auto transformPoint = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_CALL_TransformPoint>("TevloEngine.Transform::INTERNAL_CALL_TransformPoint"));
    auto inversePoint =
        EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint>("TevloEngine.Transform::INTERNAL_CALL_InverseTransformPoint"));
    auto transformDirection =
        EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_CALL_TransformDirection>("TevloEngine.Transform::INTERNAL_CALL_TransformDirection"));
    auto inverseDirection =
        EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection>("TevloEngine.Transform::INTERNAL_CALL_InverseTransformDirection"));

    Transform& parent = Make("Parent");
    Transform& child = Make("Child");
    // Parented while both are still unplaced, so the child's local values are plain ones and the
    // parent's later position and scale reach it only through the hierarchy.
    child.SetParent(&parent);
    Vector3f parentPos(1, 2, 3), scale(2, 2, 2);
    setPosition(W(parent), &parentPos);
    setLocalScale(W(parent), &scale);
    Vector3f local(1, 0, 0);
    setLocalPosition(W(child), &local);
    Vector3f out;
    getPosition(W(child), &out);
    // The local (1, 0, 0) is scaled by 2 to (2, 0, 0) and added to the parent's (1, 2, 3).
    ExpectNear(out, Vector3f(3, 2, 3));
    getLocalPosition(W(child), &out);
    // Exact, because a local position is stored as given. World values are calculated through the
    // parent and get a tolerance.
    EXPECT_EQ(out, local);
    getLocalScale(W(parent), &out);
    EXPECT_EQ(out, scale);
    getLossyScale(W(child), &out);
    // The child's own scale is still 1, so its total scale is the parent's 2.
    ExpectNear(out, scale);

    Vector3f euler(0, 90, 0);
    setEuler(W(parent), &euler);
    getEuler(W(parent), &out);
    ExpectNear(out, euler);
    Quaternionf q;
    getLocalRotation(W(parent), &q);
    EXPECT_EQ(q, parent.GetLocalRotation());
    getRotation(W(child), &q);
    // The child has no rotation of its own yet, so its world rotation is the parent's 90 degrees
    // about y.
    EXPECT_TRUE(CompareApproximately(q, parent.GetRotation()));
    Quaternionf world = AxisAngleToQuaternion(Vector3f::xAxis, 0.5f);
    // The same quaternion is set first as world and then as local rotation. Under the turned
    // parent these are different placements, so a call that confused the two would fail one of the
    // checks.
    setRotation(W(child), &world);
    EXPECT_TRUE(CompareApproximately(child.GetRotation(), world, 1e-4f));
    setLocalRotation(W(child), &world);
    EXPECT_EQ(child.GetLocalRotation(), world);

    Matrix4x4f m;
    toWorld(W(child), &m);
    EXPECT_TRUE(CompareApproximately(m, child.GetLocalToWorldMatrix()));
    toLocal(W(child), &m);
    EXPECT_TRUE(CompareApproximately(m, child.GetWorldToLocalMatrix()));
    // Three different components, one of them negative, so that swapped axes or a lost sign show
    // up.
    Vector3f p(0.5f, -1, 2);
    ExpectNear(transformPoint(W(child), &p), child.TransformPoint(p));
    ExpectNear(inversePoint(W(child), &p), child.InverseTransformPoint(p));
    ExpectNear(transformDirection(W(child), &p), child.TransformDirection(p));
    ExpectNear(inverseDirection(W(child), &p), child.InverseTransformDirection(p));

    // A destroyed transform refuses every call before anything changes.
    Obj wrapper = W(child);
    // The wrapper was taken before this and outlives the engine object, which is the state a
    // script is in when it holds on to a destroyed transform.
    DestroyGameObjectHierarchy(child.GetGameObject());
    EXPECT_EQ(RaisedBy([&] { getPosition(wrapper, &out); }), "System.NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { transformPoint(wrapper, &p); }), "System.NullReferenceException: ");
}

TEST_F(TransformBindingTest, ReparentingKeepsWorldOrLocalPlacement)
{
    auto getParent = EngineTyped(InternalCall<&TE::Transform_CUSTOM_get_parentInternal>("TevloEngine.Transform::get_parentInternal"));
    auto setParentInternal = EngineTyped(InternalCall<&TE::Transform_CUSTOM_set_parentInternal>("TevloEngine.Transform::set_parentInternal"));
    Transform& parent = Make("NewParent");
    Vector3f at(10, 0, 0);
    parent.SetPosition(at);
    Transform& a = Make("KeepsWorld");
    Transform& b = Make("KeepsLocal");
    Vector3f start(1, 1, 1);
    a.SetPosition(start);
    b.SetPosition(start);

    // The two transforms start at the same place and differ just in the last argument: true keeps
    // the world position, false keeps the local numbers.
    setParent(W(a), W(parent), true);
    setParent(W(b), W(parent), false);
    EXPECT_EQ(getParent(W(a)), W(parent));
    Vector3f out;
    getPosition(W(a), &out);
    ExpectNear(out, start);
    getLocalPosition(W(b), &out);
    ExpectNear(out, start);
    getPosition(W(b), &out);
    // The local (1, 1, 1) now counts from the parent at (10, 0, 0).
    ExpectNear(out, Vector3f(11, 1, 1));

    // A null or destroyed parent makes a root, never an exception.
    setParentInternal(W(b), nullptr);
    EXPECT_EQ(getParent(W(b)), nullptr);
    getPosition(W(b), &out);
    // Detaching through set_parentInternal keeps the world position, so b stays at (11, 1, 1) and
    // does not fall back to its local (1, 1, 1).
    ExpectNear(out, Vector3f(11, 1, 1));
    Transform& gone = Make("Gone");
    Obj goneWrapper = W(gone);
    DestroyGameObjectHierarchy(gone.GetGameObject());
    EXPECT_EQ(RaisedBy([&] { setParent(W(a), goneWrapper, true); }), "");
    // The dead wrapper was treated like null: a has left its old parent and is a root.
    EXPECT_EQ(a.GetParent(), nullptr);
    // A cycle is refused by the hierarchy.
    setParent(W(a), W(parent), true);
    // The parent would become a child of its own child. The call returns without raising, and the
    // two checks below show that neither link changed.
    setParent(W(parent), W(a), true);
    EXPECT_EQ(parent.GetParent(), nullptr);
    EXPECT_EQ(a.GetParent(), &parent);
}

TEST_F(TransformBindingTest, ChildrenByIndexAndDetaching)
{
    auto childCount = EngineTyped(InternalCall<&TE::Transform_CUSTOM_get_childCount>("TevloEngine.Transform::get_childCount"));
    auto getChild = EngineTyped(InternalCall<&TE::Transform_CUSTOM_GetChild>("TevloEngine.Transform::GetChild"));
    auto detach = EngineTyped(InternalCall<&TE::Transform_CUSTOM_DetachChildren>("TevloEngine.Transform::DetachChildren"));
    auto firstSibling = EngineTyped(InternalCall<&TE::Transform_CUSTOM_SetAsFirstSibling>("TevloEngine.Transform::SetAsFirstSibling"));
    Transform& root = Make("Root");
    Vector3f rootAt(0, 5, 0);
    root.SetPosition(rootAt);
    Transform* kids[3];
    for (int i = 0; i < 3; ++i)
    {
        kids[i] = &Make("Kid");
        kids[i]->SetParent(&root);
        // Set after parenting, so these are offsets from the root at (0, 5, 0) and the children
        // stand at (0, 5, 0), (1, 5, 0) and (2, 5, 0).
        kids[i]->SetLocalPosition(Vector3f(float(i), 0, 0));
    }
    EXPECT_EQ(childCount(W(root)), 3);
    EXPECT_EQ(getChild(W(root), 1), W(*kids[1]));
    // Two calls for one child have to return the same wrapper, as scripts compare references.
    EXPECT_EQ(getChild(W(root), 1), getChild(W(root), 1));
    // The nearest invalid index on either side of the valid range 0 to 2.
    for (int bad : {-1, 3})
        EXPECT_EQ(RaisedBy([&] { getChild(W(root), bad); }), "TevloEngine.TevloException: Transform child out of bounds");
    firstSibling(W(*kids[2]));
    EXPECT_EQ(getChild(W(root), 0), W(*kids[2]));

    detach(W(root));
    EXPECT_EQ(childCount(W(root)), 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kids[i]->GetParent(), nullptr);
        // Detaching keeps the world placement: the y of 5 came from the root and is still there
        // without it.
        ExpectNear(kids[i]->GetPosition(), Vector3f(float(i), 5, 0));
    }
}

TEST_F(TransformBindingTest, LookAtRotateAroundAndHasChanged)
{
    auto lookAt = EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_CALL_LookAt>("TevloEngine.Transform::INTERNAL_CALL_LookAt"));
    auto rotateAround =
        EngineTyped(InternalCall<&TE::Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal>("TevloEngine.Transform::INTERNAL_CALL_RotateAroundInternal"));
    auto getChanged = EngineTyped(InternalCall<&TE::Transform_CUSTOM_get_hasChanged>("TevloEngine.Transform::get_hasChanged"));
    auto setChanged = EngineTyped(InternalCall<&TE::Transform_CUSTOM_set_hasChanged>("TevloEngine.Transform::set_hasChanged"));
    Transform& t = Make("Looker");
    Vector3f at(0, 0, 0), up(0, 1, 0);
    Quaternionf before = AxisAngleToQuaternion(Vector3f::yAxis, 0.3f);
    // A rotation other than identity, so that the next check can tell "left alone" from "reset".
    t.SetRotation(before);
    // The target is the looker's own position, so there is no direction and the rotation has to
    // stay.
    lookAt(W(t), &at, &up);
    EXPECT_TRUE(CompareApproximately(t.GetRotation(), before));

    Vector3f target(5, 0, 0);
    lookAt(W(t), &target, &up);
    ExpectNear(RotateVectorByQuat(t.GetRotation(), Vector3f::zAxis), Vector3f(1, 0, 0));
    // Parallel to the up vector: z still turns onto the direction.
    Vector3f above(0, 3, 0);
    lookAt(W(t), &above, &up);
    ExpectNear(RotateVectorByQuat(t.GetRotation(), Vector3f::zAxis), Vector3f(0, 1, 0));

    Vector3f axis(0, 1, 0);
    t.SetRotation(Quaternionf::identity());
    // Takes radians, unlike the script member: 1.5707964 is 90 degrees. It has no point argument
    // and turns the transform in place, here taking +z to +x.
    rotateAround(W(t), &axis, 1.5707964f);
    ExpectNear(RotateVectorByQuat(t.GetRotation(), Vector3f::zAxis), Vector3f(1, 0, 0));

    // Both values are written and read back, so a getter stuck on either one would fail.
    setChanged(W(t), false);
    EXPECT_FALSE(getChanged(W(t)));
    setChanged(W(t), true);
    EXPECT_TRUE(getChanged(W(t)));
}
