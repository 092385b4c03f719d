// TevloEngine.Transform as scripts use it: the script-side members against
// the engine's own transform maths on a twin hierarchy, the edge cases of
// turning and looking, the child walk, and the parent setter.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Mono/Bindings/MathBindings.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/TransformApi.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;
// Radians per degree, pi / 180. The script members take degrees, while the engine maths called in
// these tests takes radians, so the native side multiplies by this.
constexpr float kDeg2Rad = 0.017453292f;


// Compares component by component with an absolute tolerance, not by distance. A script-side
// vector goes first and an engine one second, so the two sides can't be swapped by accident.
testing::AssertionResult Near(const TE::Vector3& a, const Vector3f& b, float eps = 2e-5f)
{
    // A NaN component fails here, because no comparison with NaN is true.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
                                       << ")";
}

// The same rotation: q and -q turn alike.
testing::AssertionResult SameTurn(const TE::Quaternion& a, const Quaternionf& b, float eps = 2e-5f)
{
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, and negating one quaternion only flips its sign.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // The tolerance is on the cosine, so it is wider in degrees than it looks: 2e-5 allows a half
    // angle of about 0.0063 rad, which is about 0.7 degrees of turn. Pass a smaller eps where that
    // is too coarse, as the full-turn test does with 1e-6 (about 0.16 degrees).
    if (std::fabs(std::fabs(dot) - 1.0f) <= eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ", " << b.w << ")";
}

// The engine-side counterpart of TE::Quaternion::Euler, which takes its angles in degrees.
Quaternionf EulerDegrees(float x, float y, float z) { return EulerAnglesToQuaternion(Vector3f(x, y, z) * kDeg2Rad); }

// The UI module's RectTransform as far as the parent setter sees it: a
// class of that name deriving from Transform, in an assembly of its own.
struct RectTransformStandIn : TE::Transform
{
};
// Passed as a callback to ScriptRegisterAssembly. It reads the class slot of TE::Transform for the
// base class when it runs, so that slot has to be filled by then.
void RegisterStandIns(ScriptImage* image)
{
    ScriptClassBuilder<RectTransformStandIn>(image, "TevloEngine", "RectTransform", ScriptClassSlot<TE::Transform>::klass);
}
ScriptClass* RectTransformClass()
{
    // A function-local static, so the assembly is registered once per process however many tests
    // ask for the class. A failure is remembered too: later calls return the same nullptr.
    static ScriptClass* klass = [] {
        RtString error;
        ScriptImage* image = ScriptRegisterAssembly("TransformApiStandIns.dll", &RegisterStandIns, &error);
        // EXPECT rather than ASSERT, because the lambda returns a value and a fatal assertion
        // needs a void function. The caller checks the result for nullptr instead.
        EXPECT_NE(image, nullptr) << error.c_str();
        return image != nullptr ? ScriptClassSlot<RectTransformStandIn>::klass : nullptr;
    }();
    return klass;
}

// Fixture that creates engine transforms, hands out their script wrappers and destroys what is
// left when the test ends.
class TransformApiTest : public testing::Test
{
protected:
    // Looks objects up by instance ID instead of keeping pointers, because some tests destroy
    // their objects themselves and destroying a parent also takes its children. An ID that no
    // longer resolves is skipped.
    void TearDown() override
    {
        for (int id : m_Made)
            if (GameObject* go = InstanceIDToObjectOfClass<GameObject>(id))
                DestroyGameObjectHierarchy(*go);
    }
    // Creates a game object with just a Transform and optionally puts it under a parent. The
    // reference is good until the object is destroyed, in TearDown at the latest.
    Transform& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Made.push_back(go.GetInstanceID());
        Transform& t = *go.QueryTransform();
        if (parent != nullptr)
            t.SetParent(parent);
        return t;
    }
    // The script wrapper of an engine transform. The tests compare these pointers directly, so
    // they rely on getting the same wrapper each time for one object.
    static TE::Transform* W(Transform& t) { return static_cast<TE::Transform*>(ObjectToScriptingObject(&t)); }
    std::vector<int> m_Made;
};

} // namespace

// Every script-side member is run on one hierarchy and the engine's own
// maths on an identical twin; both must end in the same placement.
TEST_F(TransformApiTest, ScriptSideMembersMatchTheEngineTransformOnATwinHierarchy)
{
    // The explicit return type matters: a deduced one would drop the reference and return a
    // Transform by value. Builders take this as a parameter, so they need not capture the fixture.
    auto make = [this](const char* name, Transform* parent) -> Transform& { return Make(name, parent); };
    using MakeFn = std::function<Transform&(const char*, Transform*)>;
    using Build = std::function<Transform&(const MakeFn&)>;
    // A builder is run twice per comparison, and must therefore give the same placement each time.
    // It returns the transform to operate on, which may be deep in the chain it made.
    struct Hierarchy
    {
        const char* name;
        Build build;
    };
    const Hierarchy hierarchies[] = {
        {"root",
            [](const MakeFn& mk) -> Transform& {
                Transform& t = mk("Root", nullptr);
                t.SetPosition(Vector3f(1, 2, 3));
                t.SetRotation(EulerDegrees(10, 20, 30));
                return t;
            }},
        {"child of a turned, scaled parent",
            [](const MakeFn& mk) -> Transform& {
                // Worked placement: the child's local (1, 0, 0) is scaled by 2 to (2, 0, 0),
                // turned by 90 degrees about y to (0, 0, -2), and added to (4, -1, 2), so the
                // child stands at world (4, -1, 0).
                Transform& parent = mk("Parent", nullptr);
                parent.SetPosition(Vector3f(4, -1, 2));
                parent.SetRotation(EulerDegrees(0, 90, 0));
                parent.SetLocalScale(Vector3f(2, 2, 2));
                Transform& child = mk("Child", &parent);
                child.SetLocalPosition(Vector3f(1, 0, 0));
                child.SetLocalRotation(EulerDegrees(30, 0, 0));
                return child;
            }},
        {"grandchild under a tilted chain",
            [](const MakeFn& mk) -> Transform& {
                // A's turn of 90 degrees about x takes +y to +z, so B's local (0, 3, 0) lands at
                // world (0, 0, 3). With three different rotations in the chain, mixing up local
                // and world rotation shows in the result.
                Transform& a = mk("A", nullptr);
                a.SetRotation(EulerDegrees(90, 0, 0));
                Transform& b = mk("B", &a);
                b.SetLocalPosition(Vector3f(0, 3, 0));
                b.SetLocalRotation(EulerDegrees(0, 0, 45));
                Transform& c = mk("C", &b);
                c.SetLocalPosition(Vector3f(-1, 0.5f, 2));
                c.SetLocalRotation(EulerDegrees(-20, 60, 5));
                return c;
            }},
    };

    // The native side has to pass the up axis explicitly. This is the same axis that LookAt uses
    // by default on the script side.
    const Vector3f up(0, 1, 0);
    // LookRotationForScripts returns false when it has no rotation to give, and q is then not
    // used, so the transform keeps its rotation.
    auto look = [](Transform& n, const Vector3f& at, const Vector3f& upAxis) {
        Quaternionf q;
        if (LookRotationForScripts(at - n.GetPosition(), upAxis, q))
            n.SetRotation(q);
    };
    // Orbits the position about the point first, then turns the transform itself by the same
    // angle. For the root at (1, 2, 3), around (1, 1, 1) by 90 degrees about y: the offset (0, 1,
    // 2) becomes (2, 1, 0), so the position ends at (3, 2, 1).
    auto around = [](Transform& n, const Vector3f& point, const Vector3f& axis, float degrees) {
        // The axis must be of unit length for the result to be a pure rotation. The slanted axis
        // (2, 2, 0) is about 2.83 long, which is why that case is in the table.
        Quaternionf q = AxisAngleToQuaternion(Normalize(axis), degrees * kDeg2Rad);
        n.SetPosition(point + RotateVectorByQuat(q, n.GetPosition() - point));
        n.RotateAround(axis, degrees * kDeg2Rad);
    };
    // One script call and the engine maths that should give the same result. The script side uses
    // degrees and goes through the wrapper; the native side works on the engine object directly.
    struct Operation
    {
        const char* name;
        std::function<void(TE::Transform*)> script;
        std::function<void(Transform&)> native;
    };
    const Operation operations[] = {
        {"eulerAngles set", [](TE::Transform* t) { t->set_eulerAngles({15, -40, 70}); },
            [](Transform& n) { n.SetRotation(EulerDegrees(15, -40, 70)); }},
        {"forward set", [](TE::Transform* t) { t->set_forward({1, 2, -3}); },
            [&](Transform& n) {
                Quaternionf q;
                // A failure here leaves only this lambda. The comparisons in the loop still run
                // and report the mismatch as well.
                ASSERT_TRUE(LookRotationForScripts(Vector3f(1, 2, -3), up, q));
                n.SetRotation(q);
            }},
        {"Translate self", [](TE::Transform* t) { t->Translate({1, -2, 0.5f}); },
            [](Transform& n) { n.SetPosition(n.GetPosition() + n.TransformDirection(Vector3f(1, -2, 0.5f))); }},
        {"Translate world", [](TE::Transform* t) { t->Translate({1, -2, 0.5f}, TE::Space::World); },
            [](Transform& n) { n.SetPosition(n.GetPosition() + Vector3f(1, -2, 0.5f)); }},
        {"Rotate self", [](TE::Transform* t) { t->Rotate(TE::Vector3{0, 90, 0}); },
            [](Transform& n) { n.SetLocalRotation(n.GetLocalRotation() * EulerDegrees(0, 90, 0)); }},
        {"Rotate self by angles", [](TE::Transform* t) { t->Rotate(10, 20, 30); },
            [](Transform& n) { n.SetLocalRotation(n.GetLocalRotation() * EulerDegrees(10, 20, 30)); }},
        // World space applies the turn after the whole rotation: q * r.
        {"Rotate world", [](TE::Transform* t) { t->Rotate(TE::Vector3{0, 90, 0}, TE::Space::World); },
            [](Transform& n) { n.SetRotation(EulerDegrees(0, 90, 0) * n.GetRotation()); }},
        {"Rotate world by angles", [](TE::Transform* t) { t->Rotate(45, 0, -30, TE::Space::World); },
            [](Transform& n) { n.SetRotation(EulerDegrees(45, 0, -30) * n.GetRotation()); }},
        {"RotateAround", [](TE::Transform* t) { t->RotateAround({1, 1, 1}, {0, 1, 0}, 90); },
            [&](Transform& n) { around(n, Vector3f(1, 1, 1), Vector3f(0, 1, 0), 90); }},
        {"RotateAround a long slanted axis", [](TE::Transform* t) { t->RotateAround({-2, 0, 3}, {2, 2, 0}, -33); },
            [&](Transform& n) { around(n, Vector3f(-2, 0, 3), Vector3f(2, 2, 0), -33); }},
        {"LookAt a point", [](TE::Transform* t) { t->LookAt(TE::Vector3{5, 0, 5}); },
            [&](Transform& n) { look(n, Vector3f(5, 0, 5), up); }},
        {"LookAt a point with a tilted up", [](TE::Transform* t) { t->LookAt(TE::Vector3{5, 0, 5}, TE::Vector3{1, 1, 0}); },
            [&](Transform& n) { look(n, Vector3f(5, 0, 5), Vector3f(1, 1, 0)); }},
        // Straight above with up (0, 1, 0): the engine falls back to the
        // shortest turn of forward onto the direction.
        {"LookAt with up parallel to the direction",
            [](TE::Transform* t) {
                // Reads the world position first, so that the target is exactly 4 units above in
                // each hierarchy and the direction is (0, 4, 0), whatever the parents do.
                TE::Vector3 p = t->get_position();
                t->LookAt(TE::Vector3{p.x, p.y + 4, p.z});
            },
            [&](Transform& n) { look(n, n.GetPosition() + Vector3f(0, 4, 0), up); }},
    };

    // Runs each operation on each hierarchy. Both transforms are built anew for every pair, so no
    // operation starts from the result of an earlier one.
    for (const Hierarchy& h : hierarchies)
        for (const Operation& op : operations)
        {
            // Names the hierarchy and the operation in any failure message, since the expectations
            // below are shared by all pairs.
            SCOPED_TRACE(std::string(h.name) + ": " + op.name);
            Transform& scripted = h.build(make);
            Transform& twin = h.build(make);
            op.script(W(scripted));
            op.native(twin);
            TE::Transform* t = W(scripted);
            EXPECT_TRUE(Near(t->get_position(), twin.GetPosition()));
            // World and local rotation are both compared up to sign, because the two sides may
            // reach q and -q for the same turn. Checking both shows whether the parent's rotation
            // was taken out correctly.
            EXPECT_TRUE(SameTurn(t->get_rotation(), twin.GetRotation()));
            EXPECT_TRUE(SameTurn(t->get_localRotation(), twin.GetLocalRotation()));
            // None of the operations should touch the scale, so this guards against a side effect.
            EXPECT_TRUE(Near(t->get_localScale(), twin.GetLocalScale()));

            // The read-only members of the result, against the engine's maths.
            Quaternionf r = twin.GetRotation();
            EXPECT_TRUE(Near(t->get_right(), RotateVectorByQuat(r, Vector3f(1, 0, 0))));
            EXPECT_TRUE(Near(t->get_up(), RotateVectorByQuat(r, Vector3f(0, 1, 0))));
            EXPECT_TRUE(Near(t->get_forward(), RotateVectorByQuat(r, Vector3f(0, 0, 1))));
            TE::Vector3 euler = t->get_eulerAngles();
            // Different Euler triples can describe one rotation, so the angles are turned back
            // into a quaternion and compared as a turn, not number by number. The wider tolerance
            // leaves room for the trip through angles and back.
            EXPECT_TRUE(SameTurn(TE::Quaternion::Euler(euler.x, euler.y, euler.z), r, 1e-4f));
        }
}

TEST_F(TransformApiTest, EulerAnglesAndDirectionsOfSimpleTurns)
{
    TE::Transform* t = W(Make("Plain"));
    TE::Vector3 zero = t->get_eulerAngles();
    // Exact comparison on purpose: an untouched transform has to report 0, and an equivalent angle
    // such as 360 would fail.
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    t->set_eulerAngles({0, 90, 0});
    // A turn of 90 degrees about y takes +z to +x and +x to -z.
    EXPECT_TRUE(Near(t->get_forward(), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(Near(t->get_right(), Vector3f(0, 0, -1), 1e-6f));
    EXPECT_TRUE(Near(t->get_eulerAngles(), Vector3f(0, 90, 0), 1e-4f));

    // Self space moves along the turned axis (world -z), world space along +x.
    t->Translate({1, 0, 0});
    EXPECT_TRUE(Near(t->get_position(), Vector3f(0, 0, -1), 1e-6f));
    // Back to the origin so the next result shows one step only. The rotation stays at 90 degrees
    // about y, which the world-space move must ignore.
    t->set_position({0, 0, 0});
    t->Translate({1, 0, 0}, TE::Space::World);
    EXPECT_TRUE(Near(t->get_position(), Vector3f(1, 0, 0), 1e-6f));
    // TransformDirection already gives a world vector, (2, 0, 0) here, so it is applied in world
    // space and leads from (1, 0, 0) to (3, 0, 0). In self space it would be turned a second time
    // and move along -z.
    t->Translate(t->TransformDirection(0, 0, 2), TE::Space::World);
    EXPECT_TRUE(Near(t->get_position(), Vector3f(3, 0, 0), 1e-5f));
}

TEST_F(TransformApiTest, RotateTurnsAboutTheOwnOrTheWorldUpUnderATurnedParent)
{
    Transform& parent = Make("Tilted");
    TE::Transform* self = W(Make("SelfTurn", &parent));
    TE::Transform* world = W(Make("WorldTurn", &parent));
    // Turned after both children are attached, so they are carried along and their local rotations
    // stay at identity.
    parent.SetRotation(EulerDegrees(90, 0, 0));
    // Under the parent the child's own up points along world +z and its
    // forward along world -y.
    ASSERT_TRUE(Near(self->get_up(), Vector3f(0, 0, 1), 1e-6f));

    // Self space puts the new turn inside the parent's: forward goes +z to +x by the new turn, and
    // the parent's turn about x leaves +x alone. The own up is the axis, so it does not move.
    self->Rotate(TE::Vector3{0, 90, 0});
    EXPECT_TRUE(Near(self->get_up(), Vector3f(0, 0, 1), 1e-6f));
    EXPECT_TRUE(Near(self->get_forward(), Vector3f(1, 0, 0), 1e-6f));

    // World space applies the new turn last: up has already become +z under the parent, and the
    // turn about world y takes it to +x. Forward points along -y, on the axis, and stays.
    world->Rotate(TE::Vector3{0, 90, 0}, TE::Space::World);
    EXPECT_TRUE(Near(world->get_up(), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(Near(world->get_forward(), Vector3f(0, -1, 0), 1e-6f));
}

TEST_F(TransformApiTest, RotateAroundAFullTurnComesBack)
{
    TE::Transform* t = W(Make("Orbit"));
    t->set_position({3, 1, -2});
    t->set_rotation(TE::Quaternion::Euler(10, 50, -20));
    TE::Quaternion before = t->get_rotation();
    // The axis is neither of unit length nor along a coordinate axis, so the way back depends on
    // it being normalized.
    t->RotateAround({0, 1, 0}, {0.3f, 1, 0.2f}, 360);
    EXPECT_TRUE(Near(t->get_position(), Vector3f(3, 1, -2), 1e-5f));
    // A full turn multiplies the quaternion by about -1, since its half angle is 180 degrees.
    // Comparing components would fail here; comparing the turn does not.
    EXPECT_TRUE(SameTurn(t->get_rotation(), Quaternionf(before.x, before.y, before.z, before.w), 1e-6f));
}

TEST_F(TransformApiTest, LookAtWithoutAUsableTargetLeavesTheRotation)
{
    TE::Transform* t = W(Make("Looker"));
    t->set_position({1, 2, 3});
    t->set_rotation(TE::Quaternion::Euler(0, 30, 0));
    const TE::Quaternion before = t->get_rotation();
    // Compares the components exactly. A rotation that was computed again and written back with a
    // rounding difference would count as changed.
    auto unchanged = [&] {
        TE::Quaternion now = t->get_rotation();
        return now.x == before.x && now.y == before.y && now.z == before.z && now.w == before.w;
    };

    Transform& gone = Make("Gone");
    gone.SetPosition(Vector3f(10, 0, 0));
    // The wrapper has to be fetched while the transform still exists; it outlives the object and
    // is then passed as a dead target. Its last position was off to the side, so using it would
    // turn the looker visibly.
    TE::Transform* goneWrapper = W(gone);
    DestroyGameObjectHierarchy(gone.GetGameObject());
    EXPECT_EQ(RaisedBy([&] { t->LookAt(goneWrapper); }), "");
    EXPECT_TRUE(unchanged());
    // The cast picks the overload that takes a transform. RaisedBy gives an empty string when
    // nothing was raised.
    EXPECT_EQ(RaisedBy([&] { t->LookAt(static_cast<TE::Transform*>(nullptr)); }), "");
    EXPECT_TRUE(unchanged());
    // Its own position gives no direction to look along.
    t->LookAt(TE::Vector3{1, 2, 3});
    EXPECT_TRUE(unchanged());

    TE::Transform* target = W(Make("Target"));
    // Seven units ahead along +z from (1, 2, 3). The looker still faces 30 degrees off that
    // direction, so reaching (0, 0, 1) proves that a live target does turn it.
    target->set_position({1, 2, 10});
    t->LookAt(target);
    EXPECT_TRUE(Near(t->get_forward(), Vector3f(0, 0, 1), 1e-6f));
}

TEST_F(TransformApiTest, TheChildWalkReadsTheCountOnEveryStep)
{
    Transform& root = Make("Root");
    // Wrappers in creation order, which is also the sibling order the walks expect.
    TE::Transform* kids[4];
    for (int i = 0; i < 4; ++i)
        kids[i] = W(Make(("Kid" + std::to_string(i)).c_str(), &root));
    TE::Transform* r = W(root);

    // The walk as a script's foreach runs it: through the enumerator
    // interface's methods, found by name.
    auto walk = [](TE::Transform* t, const std::function<void(TE::Transform*)>& each) {
        // The methods are looked up on the enumerator's own class, so the walk depends on what is
        // registered for scripts and not on the C++ type.
        ScriptObject* e = t->GetEnumerator();
        const ScriptMethod* moveNext = ScriptClassFindMethod(e->klass, "MoveNext", 0, kScriptFindInstance);
        const ScriptMethod* current = ScriptClassFindMethod(e->klass, "get_Current", 0, kScriptFindInstance);
        EXPECT_TRUE(ScriptClassIsSubclassOf(e->klass, ScriptGetCorlib().enumeratorInterface));
        std::vector<TE::Transform*> seen;
        for (;;)
        {
            ScriptObject* exception = nullptr;
            // MoveNext returns its bool boxed in an object. After an exception there may be no
            // object to unbox, so a null result ends the loop as well.
            ScriptObject* more = ScriptRuntimeInvoke(moveNext, e, nullptr, &exception);
            EXPECT_EQ(exception, nullptr);
            if (more == nullptr || !*static_cast<bool*>(ScriptObjectUnbox(more)))
                break;
            // get_Current returns a reference type, so the result is the wrapper itself and needs
            // no unboxing.
            auto* child = static_cast<TE::Transform*>(ScriptRuntimeInvoke(current, e, nullptr, &exception));
            EXPECT_EQ(exception, nullptr);
            seen.push_back(child);
            // Runs between two MoveNext calls, like the body of a foreach, so it can change the
            // children while the walk is under way.
            each(child);
        }
        return seen;
    };
    using List = std::vector<TE::Transform*>;
    EXPECT_EQ(walk(r, [](TE::Transform*) {}), (List{kids[0], kids[1], kids[2], kids[3]}));
    // Re-parenting each child as it comes moves the rest forward under the
    // index, so every second child is skipped.
    EXPECT_EQ(walk(r, [](TE::Transform* child) { child->set_parent(nullptr); }), (List{kids[0], kids[2]}));
    // Index 0 gave Kid0, leaving Kid1, Kid2, Kid3. Index 1 was then Kid2, leaving Kid1 and Kid3,
    // and index 2 was past the end of those two.
    EXPECT_EQ(r->get_childCount(), 2);
    EXPECT_EQ(walk(r, [](TE::Transform*) {}), (List{kids[1], kids[3]}));

    // Current before the first step or past the end is out of bounds.
    auto* e = static_cast<TE::Transform::Enumerator*>(static_cast<ScriptObject*>(r->GetEnumerator()));
    // A new enumerator stands before the first child, so MoveNext has to succeed once before
    // Current can be read.
    EXPECT_EQ(RaisedBy([&] { e->get_Current(); }), "TevloEngine.TevloException: Transform child out of bounds");
    EXPECT_TRUE(e->MoveNext());
    EXPECT_TRUE(e->MoveNext());
    EXPECT_FALSE(e->MoveNext());
    EXPECT_EQ(RaisedBy([&] { e->get_Current(); }), "TevloEngine.TevloException: Transform child out of bounds");
    // Reset goes back to before the first child, not onto it, so one more step is needed to reach
    // Kid1.
    e->Reset();
    EXPECT_TRUE(e->MoveNext());
    EXPECT_EQ(e->get_Current(), kids[1]);
}

TEST_F(TransformApiTest, ParentSetterKeepsTheWorldPlacementAndWarnsOnlyForRectTransforms)
{
    Transform& parent = Make("Holder");
    parent.SetPosition(Vector3f(5, 0, 0));
    parent.SetRotation(EulerDegrees(0, 90, 0));
    TE::Transform* child = W(Make("Item"));
    child->set_position({1, 2, 3});
    {
        // The inner block ends this capture before the RectTransform part starts its own.
        LogCapture log;
        child->set_parent(W(parent));
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_EQ(child->get_parent(), W(parent));
    // The holder is both moved and turned, so keeping the world position means new local values:
    // the offset (-4, 2, 3) becomes local (-3, 2, -4).
    EXPECT_TRUE(Near(child->get_position(), Vector3f(1, 2, 3), 1e-5f));
    // Detaching first brings the local position back to (1, 2, 3), as a root's local and world
    // values agree. The second call then keeps those local numbers under the holder; without the
    // detour they would be (-3, 2, -4).
    child->SetParent(nullptr);
    child->SetParent(W(parent), false);
    EXPECT_TRUE(Near(child->get_localPosition(), Vector3f(1, 2, 3), 1e-5f));

    // A wrapper of the UI's RectTransform class (a stand-in here) for an
    // engine transform: the warning comes once per call, with the transform
    // as context, and the parent is still set.
    Transform& rect = Make("Panel");
    ScriptClass* standIn = RectTransformClass();
    ASSERT_NE(standIn, nullptr);
    auto* wrapper = static_cast<TE::Transform*>(ScriptObjectNew(standIn));
    wrapper->m_TevloRuntimeReferenceData.instanceID = rect.GetInstanceID();
    wrapper->m_TevloRuntimeReferenceData.cachedPtr = &rect;
    // Starts after the setup, so just the calls below are counted.
    LogCapture log;
    // Set as a script sets it: the property's setter found by name.
    ScriptObject* exception = nullptr;
    // One entry per parameter. A reference argument is passed as the object pointer itself, not as
    // a pointer to it.
    void* args[] = {W(parent)};
    ScriptRuntimeInvoke(ScriptClassFindMethod(standIn, "set_parent", 1, 0), wrapper, args, &exception);
    ASSERT_EQ(exception, nullptr);
    // Fatal, because the checks below read the first entry.
    ASSERT_EQ(log.LogEntries().size(), 1u);
    // A script warning: the source is the script log's, not this file's.
    EXPECT_EQ(LogModeToLogType(log.LogEntries()[0].mode), kLogTypeWarning);
    EXPECT_NE(log.LogEntries()[0].mode & kLogModeMayIgnoreLineNumber, 0);
    EXPECT_EQ(log.LogEntries()[0].line, 56);
    // rfind with position 0 tests for a prefix, so the logged text may go on after the message.
    EXPECT_EQ(log.LogEntries()[0].text.rfind("Parent of RectTransform is being set with parent property. Consider using the "
                                             "SetParent method instead, with the worldPositionStays argument set to false.",
                  0),
        0u);
    EXPECT_EQ(log.LogEntries()[0].instanceID, rect.GetInstanceID());
    EXPECT_EQ(rect.GetParent(), &parent);
    // SetParent states its choice about the world position, so it gives no warning even for a
    // RectTransform, and the count stays at 1.
    wrapper->SetParent(nullptr, true);
    EXPECT_EQ(log.LogEntries().size(), 1u);
}

TEST_F(TransformApiTest, CallsOnADestroyedTransformRaiseBeforeChangingAnything)
{
    Transform& doomed = Make("Doomed");
    TE::Transform* t = W(doomed);
    DestroyGameObjectHierarchy(doomed.GetGameObject());
    // The exception's type name and separator with an empty message after it. Comparing the whole
    // string also shows that no message is attached.
    const std::string nullRef = "System.NullReferenceException: ";
    EXPECT_EQ(RaisedBy([&] { t->Translate({1, 0, 0}); }), nullRef);
    EXPECT_EQ(RaisedBy([&] { t->Rotate(0, 90, 0, TE::Space::World); }), nullRef);
    EXPECT_EQ(RaisedBy([&] { t->RotateAround({0, 0, 0}, {0, 1, 0}, 10); }), nullRef);
    // Getting the enumerator from a dead transform is not expected to raise, so it stands outside
    // RaisedBy. The first step is where the exception comes.
    auto* walk = static_cast<TE::Transform::Enumerator*>(static_cast<ScriptObject*>(t->GetEnumerator()));
    EXPECT_EQ(RaisedBy([&] { walk->MoveNext(); }), nullRef);
    EXPECT_EQ(RaisedBy([&] { t->get_eulerAngles(); }), nullRef);
}

TEST(TransformApi, OverloadsAndDefaultsAreRegisteredAsScriptsSeeThem)
{
    // Called for its effect before the class slot is read: this test has no fixture and makes no
    // object first.
    GetTestMonoManager();
    ScriptClass* klass = ScriptClassSlot<TE::Transform>::klass;
    ASSERT_NE(klass, nullptr);
    // Parameter counts of every overload a script may call.
    struct Overloads
    {
        const char* name;
        std::vector<int> counts;
    };
    const Overloads table[] = {
        {"Rotate", {1, 2, 3, 4}}, {"LookAt", {1, 2, 2}}, {"Translate", {2}}, {"SetParent", {1, 2}}, {"TransformDirection", {1, 3}}};
    for (const Overloads& o : table)
    {
        std::vector<int> counts;
        for (const ScriptMethod* m : klass->methods)
            if (std::strcmp(m->name.c_str(), o.name) == 0)
                counts.push_back(int(m->parameters.size()));
        // Compares in registration order, so moving an overload fails the test just as adding or
        // removing one does. LookAt lists 2 twice, because a target and an up vector can follow
        // either a transform or a point.
        EXPECT_EQ(counts, o.counts) << o.name;
    }
    // Defaults are records on the parameters, with their source text.
    auto defaultOf = [&](const char* name, int count, int parameter) -> std::string {
        // Finds an overload by name and parameter count, then the record for the zero-based
        // parameter index: ("Rotate", 4, 3) asks for the last of four. Records without text are
        // passed over.
        for (const ScriptMethod* m : klass->methods)
            if (std::strcmp(m->name.c_str(), name) == 0 && int(m->parameters.size()) == count)
                for (const ScriptAttributeRecord* r : m->records)
                    if (r->parameter == parameter && r->texts[0] != nullptr)
                        return r->texts[0];
        // A marker that can't be mistaken for a default's source text, so a lost record shows up
        // clearly in the failure.
        return "<none>";
    };
    EXPECT_EQ(defaultOf("Translate", 2, 1), "Space.Self");
    EXPECT_EQ(defaultOf("Rotate", 2, 1), "Space.Self");
    EXPECT_EQ(defaultOf("Rotate", 4, 3), "Space.Self");
    EXPECT_EQ(defaultOf("LookAt", 2, 1), "Vector3.up");

    // Each forwarding slot names a call the engine answers.
    size_t count = 0;
    // Fills count through the reference and returns the array of slots that goes with it.
    ScriptInternalCallSlot* const* slots = TE::GetTransformApiInternalCallSlots(count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr) << slots[i]->name;
}
