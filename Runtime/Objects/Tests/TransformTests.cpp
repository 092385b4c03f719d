/*
 * Builds small transform hierarchies, changes them, and compares world matrices, cached state and
 * change messages with values worked out independently. Probed objects log their messages as
 * strings in ProbeEvents(), so tests clear that list just before the action of interest and then
 * compare what it holds. Matrices are held against NaiveLocalToWorld, which uses no cache, or bit
 * for bit against the product with the parent's matrix. The last tests replay awakes on a simple
 * model of the flags, and change subtrees that an earlier walk has settled. Objects made through
 * the fixture are recorded, and those still alive are destroyed at the end.
 */
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace
{
class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        ProbeEvents().clear();
    }
    void TearDown() override
    {
        // Destroying a parent or a handler inside a test may already have removed an object, which
        // leaves a dangling pointer here. Looking it up by the saved instance ID tells whether it
        // still lives without touching the pointer.
        for (GameObject* go : m_Objects)
            if (Object::FindObjectByInstanceID(m_IDs[go]) == go)
                DestroyObjectChecked(go, false);
        ProbeEvents().clear();
    }
    // The object carries a HierarchyProbe, so its messages appear in ProbeEvents() under this
    // name. Names should differ where a test filters events by name.
    Transform& Make(const char* name, Transform* parent = nullptr) { return Keep(MakeProbedObject(name), parent); }
    // A game object with a transform alone: nothing on it asks for the
    // change message.
    Transform& MakePlain(const char* name, Transform* parent = nullptr)
    {
        return Keep(CreateGameObjectWithComponentList(name, true, 0, "Transform", nullptr), parent);
    }
    // The ID is saved while the object is surely alive, for the check in TearDown. Parenting keeps
    // the local values, so the child starts at its default place relative to the parent.
    Transform& Keep(GameObject& go, Transform* parent)
    {
        m_Objects.push_back(&go);
        m_IDs[&go] = go.GetInstanceID();
        Transform& t = TransformOf(go);
        if (parent != nullptr)
            t.SetParent(parent, kLocalPositionStays);
        return t;
    }

    std::vector<GameObject*> m_Objects;
    std::map<GameObject*, int> m_IDs;
};

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b, float eps = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

// Dividing by both lengths makes the result depend on direction alone, so quaternions that are not
// quite of unit length can be compared. Neither may have length zero.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float eps = 1e-4f)
{
    // q and -q are the same rotation.
    float d = std::fabs(Dot(a, b)) / (Magnitude(a) * Magnitude(b));
    EXPECT_NEAR(d, 1.0f, eps);
}

// The reference for world matrices: it multiplies freshly built local matrices from the root down,
// with the parent on the left, and reads no cached matrix. A stale cache in the transform
// therefore can't leak into the expected value.
Matrix4x4f NaiveLocalToWorld(const Transform& t)
{
    Matrix4x4f m;
    m.SetTranslateRotateScale(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    if (const Transform* parent = t.GetParent())
        return NaiveLocalToWorld(*parent) * m;
    return m;
}

// Keeps the order of the log. The match is on the start of the text, so a name that begins another
// needs its colon in the prefix: "n1" would also pick up events of "n10", while "n1:" does not.
std::vector<std::string> EventsOf(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& e : ProbeEvents())
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e);
    return out;
}
}

TEST(TransformScaleTest, ClassifiesLocalScale)
{
    // The result is 0 for a scale of one within a small tolerance, 1 for uniform and 2 for
    // non-uniform. An odd number of negative axes adds 4: (-2, -2, -2) has three and gives 2 + 4 =
    // 6, although its axes are equal, while (-1, -1, 1) has two and gives 2. A zero axis counts as
    // non-uniform.
    struct Case
    {
        Vector3f scale;
        int expected;
    };
    const Case cases[] = {
        {Vector3f(1, 1, 1), 0},
        {Vector3f(1.00005f, 1, 1), 0},
        {Vector3f(2, 2, 2), 1},
        {Vector3f(-2, -2, -2), 6},
        {Vector3f(1, 2, 3), 2},
        {Vector3f(-1, 1, 1), 6},
        {Vector3f(-1, -1, 1), 2},
        {Vector3f(1, 1, 0), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transform::ClassifyScale(c.scale), c.expected) << c.scale.x << "," << c.scale.y << "," << c.scale.z;
}

// A cached world matrix is the product of the parent's cached world matrix
// and the local matrix to the bit, whatever the scale class, where the walk
// builds it from the parent's cache; the one transform of a chain deeper
// than the walk keeps on its stack (31) whose product is taken upward from
// the locals differs from it by rounding alone.
TEST_F(TransformTest, CachedWorldMatricesAreTheParentTimesLocalProductToTheBit)
{
    // Cycled by i % 5 down the chain, so unit, uniform, non-uniform and mirrored scales all meet
    // as parent and child.
    const Vector3f scales[] = {Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(1.5f, 0.5f, 3), Vector3f(-1, 1, 1), Vector3f(-0.5f, -2, 0.75f)};
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < 100; ++i)
    {
        Transform& t = MakePlain(("level" + std::to_string(i)).c_str(), parent);
        t.SetLocalPositionRotationScale(Vector3f(0.25f * i, -0.5f, 1.0f / (i + 1)),
            EulerAnglesToQuaternion(Vector3f(0.37f * i, 0.11f - 0.05f * i, 0.9f)), scales[i % 5]);
        chain.push_back(&t);
        parent = &t;
    }
    // The leaf first: its walk fills the lowest levels, over the one level
    // it reaches the deeper way; the reads below fill the rest from the top.
    chain.back()->GetLocalToWorldMatrix();
    // 100 - 1 - 31 = 68. The walk from the leaf, level 99, holds levels 99 down to 69 on its
    // stack, which makes 31, and level 68 is the first one above them.
    const size_t upward = chain.size() - 1 - 31;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        Matrix4x4f expected;
        chain[i]->GetLocalMatrix(expected);
        if (i > 0)
        {
            // Copied because expected is also the output of the multiplication, and writing it
            // while it is being read could spoil the product.
            Matrix4x4f local = expected;
            MultiplyMatrices3x4(chain[i - 1]->GetLocalToWorldMatrix(), local, expected);
        }
        Matrix4x4f cached;
        chain[i]->GetLocalToWorldMatrix(cached);
        // The tolerance grows with the size of the element but does not fall below 1e-4, so
        // elements near zero are not held to an impossible precision.
        if (i == upward)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(cached[e], expected[e], 1e-4f * std::max(1.0f, std::fabs(expected[e]))) << "element " << e;
        else
            EXPECT_EQ(std::memcmp(cached.GetPtr(), expected.GetPtr(), sizeof(float) * 16), 0) << "level " << i;
    }
}

// The same to the bit for one parent and child of every kind the product
// meets: no scale (the local matrix is left unscaled), uniform, non-uniform,
// negative on one or every axis, a flat axis, scales and positions of very
// small and very large size, quarter and half turns, under a parent that
// has each of them too.
TEST_F(TransformTest, ParentTimesLocalIsTheMatrixProductToTheBitForEveryKindOfTransform)
{
    struct Local
    {
        const char* name;
        Vector3f position;
        Vector3f euler;
        Vector3f scale;
    };
    const float kHalfPi = 1.5707964f;
    const Local locals[] = {
        {"unscaled", Vector3f(1, 2, 3), Vector3f(0.3f, -0.2f, 0.9f), Vector3f(1, 1, 1)},
        {"uniform", Vector3f(-4, 0.5f, 8), Vector3f(1.1f, 0.4f, -0.7f), Vector3f(2.5f, 2.5f, 2.5f)},
        {"non-uniform", Vector3f(0.125f, -3, 7), Vector3f(-0.6f, 2.2f, 0.05f), Vector3f(1.5f, 0.25f, 4)},
        {"one axis negative", Vector3f(9, -9, 0), Vector3f(0.7f, 0.7f, 0.7f), Vector3f(-1, 1, 1)},
        {"every axis negative", Vector3f(0, 0, -2), Vector3f(-1.3f, 0.2f, 3.0f), Vector3f(-0.5f, -2, -0.75f)},
        {"flat axis", Vector3f(3, 1, -1), Vector3f(0.2f, 0.9f, -0.4f), Vector3f(2, 0, 1)},
        {"tiny", Vector3f(1e-30f, -1e-30f, 1e-30f), Vector3f(0.01f, -0.02f, 0.03f), Vector3f(1e-20f, 3e-20f, 1e-20f)},
        {"huge", Vector3f(1e30f, -2e29f, 5e28f), Vector3f(2.9f, -1.7f, 0.6f), Vector3f(1e18f, 1e18f, -3e17f)},
        {"quarter turns", Vector3f(1, 0, 0), Vector3f(kHalfPi, 0, kHalfPi), Vector3f(1, 3, 1)},
        {"half turn", Vector3f(0, 5, 0), Vector3f(0, 2 * kHalfPi, 0), Vector3f(1, 1, 1)},
    };
    // Ten kinds as parent times ten as child, 100 pairs. Each pair gets new objects, so no cache
    // is carried from one pair to the next.
    for (const Local& p : locals)
        for (const Local& c : locals)
        {
            Transform& parent = MakePlain("parent");
            parent.SetLocalPositionRotationScale(p.position, EulerAnglesToQuaternion(p.euler), p.scale);
            Transform& child = MakePlain("child", &parent);
            child.SetLocalPositionRotationScale(c.position, EulerAnglesToQuaternion(c.euler), c.scale);
            Matrix4x4f local;
            child.GetLocalMatrix(local);
            Matrix4x4f expected;
            MultiplyMatrices3x4(parent.GetLocalToWorldMatrix(), local, expected);
            Matrix4x4f cached;
            child.GetLocalToWorldMatrix(cached);
            // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, and
            // so does a change in the last bit. An epsilon would hide such a change, and for the
            // tiny and huge rows it would mean nothing.
            EXPECT_EQ(std::memcmp(cached.GetPtr(), expected.GetPtr(), sizeof(float) * 16), 0) << c.name << " under " << p.name;
        }
}

// The world matrices of a branching hierarchy with every scale class, read
// parent first and leaves first after the root changed, hashed over their
// bits (FNV-1a) and held against the values this walk produced when they were
// captured: a change to the walk or to the transform's storage that moves any
// bit of any matrix shows here.
TEST_F(TransformTest, WorldMatricesOfABranchingHierarchyKeepTheirCapturedBits)
{
    std::vector<Transform*> transforms;
    // -1 stands for the missing parent of the root. The levels then hold 1, 3, 9, 27 and 81
    // transforms, 121 in all, with each parent stored before its children.
    std::vector<int> level{-1};
    for (int depth = 0; depth < 5; ++depth)
    {
        std::vector<int> next;
        for (int parentIndex : level)
            for (int c = 0; c < (depth == 0 ? 1 : 3); ++c)
            {
                const int index = int(transforms.size());
                const float f = float(index);
                Transform& t = MakePlain("node", parentIndex >= 0 ? transforms[size_t(parentIndex)] : nullptr);
                t.SetLocalPositionRotationScale(Vector3f(std::sin(f), 0.5f, std::cos(f)),
                    EulerAnglesToQuaternion(Vector3f(0.01f * f, 0.3f, 0.1f * float(depth))),
                    index % 3 == 0 ? Vector3f(1, 1, 1) : Vector3f(1.1f, 0.9f, index % 2 == 0 ? -1.0f : 1.0f));
                transforms.push_back(&t);
                next.push_back(index);
            }
        level.swap(next);
    }
    // Each call first moves the root to a position of its own, which makes the whole tree stale,
    // and the check on the last leaf confirms it. Without that the second call would just read
    // caches filled by the first. The two root positions differ, which is why the two hashes
    // differ too.
    auto hashAll = [&](bool parentsFirst) {
        transforms[0]->SetLocalPosition(parentsFirst ? Vector3f(0.25f, -1.0f, 2.0f) : Vector3f(-0.75f, 0.5f, 1.5f));
        EXPECT_FALSE(transforms.back()->IsCacheValid());
        uint64_t hash = 14695981039346656037ull;
        // Matrices are stored by transform index and not by reading order, so the bytes are hashed
        // in the same order in both directions.
        std::vector<Matrix4x4f> world(transforms.size());
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            const size_t at = parentsFirst ? i : transforms.size() - 1 - i;
            transforms[at]->GetLocalToWorldMatrix(world[at]);
        }
        for (const Matrix4x4f& m : world)
        {
            const auto* bytes = reinterpret_cast<const unsigned char*>(m.GetPtr());
            for (size_t b = 0; b < sizeof(float) * 16; ++b)
                hash = (hash ^ bytes[b]) * 1099511628211ull;
        }
        return hash;
    };
    ASSERT_EQ(transforms.size(), 121u);
    // These constants stand for exact bits. They also depend on the inputs above, so a change to a
    // position, angle, scale or the number of nodes changes them even if the walk stays the same.
    EXPECT_EQ(hashAll(true), 0xffac7003b408ba24ull);
    EXPECT_EQ(hashAll(false), 0x2982663693ef14b1ull);
}

TEST_F(TransformTest, DeepHierarchyWithNegativeAndNonUniformScaleAgreesWithMatrixProduct)
{
    Transform* parent = nullptr;
    std::vector<Transform*> chain;
    for (int i = 0; i < 6; ++i)
    {
        Transform& t = Make(("level" + std::to_string(i)).c_str(), parent);
        // Even levels get a non-uniform scale with one negative axis and odd levels a uniform
        // negative one, so rotation and uneven scale mix along the whole chain.
        t.SetLocalPositionRotationScale(Vector3f(1.0f + i, -0.5f * i, 0.25f),
            EulerAnglesToQuaternion(Vector3f(0.3f * i, 0.7f - 0.2f * i, 0.1f)),
            i % 2 == 0 ? Vector3f(1.0f + 0.5f * i, -0.75f, 2.0f) : Vector3f(-1.5f, -1.5f, -1.5f));
        chain.push_back(&t);
        parent = &t;
    }
    Transform& leaf = *chain.back();
    Matrix4x4f expected = NaiveLocalToWorld(leaf);

    Matrix4x4f cached;
    int type = leaf.GetLocalToWorldMatrix(cached);
    ExpectNear(cached, expected, 1e-3f);
    EXPECT_TRUE(leaf.IsCacheValid());
    // Only the non-uniform bit is looked at; the bit for mirroring is covered where single scales
    // are flipped.
    EXPECT_EQ(type & 2, 2);

    ExpectNear(leaf.GetPosition(), expected.GetPosition(), 1e-3f);
    Vector3f p(0.5f, -2.0f, 3.0f);
    ExpectNear(leaf.TransformPoint(p), expected.MultiplyPoint3(p), 1e-3f);
    ExpectNear(leaf.InverseTransformPoint(leaf.TransformPoint(p)), p, 1e-3f);

    // The inverse on the left has to cancel the world matrix, which holds here because no axis in
    // the chain is flat.
    Matrix4x4f product = leaf.GetWorldToLocalMatrix() * cached;
    ExpectNear(product, Matrix4x4f::identity(), 1e-3f);

    // Mesh renderers see the same matrix, split into rotation-translation and scale.
    Matrix4x4f split;
    Matrix4x4f scale;
    float uniform = 0;
    leaf.GetWorldMatrixSplitScale(split, scale, uniform);
    // The split form is good only if its two parts multiply back to the full matrix, with the
    // scale applied first.
    ExpectNear(split * scale, expected, 1e-3f);

    // Changing an ancestor invalidates the cache below it, and the new matrix is right.
    chain[1]->SetLocalScale(Vector3f(3.0f, 1.0f, -2.0f));
    // The change is four levels above the leaf, so the stale state has to travel down through the
    // levels between them.
    EXPECT_FALSE(leaf.IsCacheValid());
    ExpectNear(leaf.GetLocalToWorldMatrix(), NaiveLocalToWorld(leaf), 1e-3f);
}

TEST_F(TransformTest, StaleChainLongerThanTheStackGivesTheSameMatrix)
{
    Transform* parent = nullptr;
    Transform* leaf = nullptr;
    // Nothing reads a matrix while the chain is built, so all 45 levels are stale at the first
    // query. That is more than the 31 a walk keeps on its stack, and the other 14 have to be
    // handled in another way.
    for (int i = 0; i < 45; ++i)
    {
        leaf = &Make("deep", parent);
        leaf->SetLocalPositionRotationScale(Vector3f(0.1f, 0.2f * (i % 3), -0.1f), EulerAnglesToQuaternion(Vector3f(0.05f, 0.02f * i, 0.0f)),
            Vector3f(1.01f, i % 7 == 0 ? -1.0f : 1.0f, 0.99f));
        parent = leaf;
    }
    ExpectNear(leaf->GetLocalToWorldMatrix(), NaiveLocalToWorld(*leaf), 1e-3f);
}

TEST_F(TransformTest, ParentScaleAndRotationShapeChildWorldValues)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    parent.SetLocalPositionRotationScale(Vector3f(5, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    child.SetLocalPosition(Vector3f(1, 0, 0));
    // The parent's scale applies to the child's offset before the parent's position is added: 5 +
    // 2 * 1 = 7.
    ExpectNear(child.GetPosition(), Vector3f(7, 0, 0));
    ExpectNear(child.GetWorldScaleLossy(), Vector3f(2, 2, 2));

    // A flat axis gives 0 instead of a division by zero.
    parent.SetLocalScale(Vector3f(2, 0, 1));
    // On x, (7 - 5) / 2 = 1. On y the scale is 0, so the 3 can't be recovered and 0 is given in
    // its place. On z, 0 / 1 = 0.
    Vector3f local = parent.InverseTransformPoint(Vector3f(7, 3, 0));
    ExpectNear(local, Vector3f(1, 0, 0));
    Matrix4x4f w2l = parent.GetWorldToLocalMatrix();
    EXPECT_EQ(w2l.Get(1, 1), 0.0f);

    // Odd negative scales along the chain cancel in pairs.
    Transform& grandchild = Make("grandchild", &child);
    parent.SetLocalScale(Vector3f(-1, 1, 1));
    child.SetLocalScale(Vector3f(-1, 1, 1));
    Matrix4x4f m;
    // Two mirrored ancestors cancel, leaving 2. After the child goes back to a positive scale one
    // mirror is left, and the result is 2 + 4 = 6. The grandchild has unit scale, so the type
    // comes from its ancestors.
    EXPECT_EQ(grandchild.GetLocalToWorldMatrix(m), 2);
    child.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(grandchild.GetLocalToWorldMatrix(m), 6);
}

TEST_F(TransformTest, ReparentingKeepsWorldValuesOrLocalValues)
{
    Transform& parent = Make("parent");
    parent.SetLocalPositionRotationScale(Vector3f(1, 2, 3), EulerAnglesToQuaternion(Vector3f(0, 0.7f, 0)), Vector3f(2, 1, 1));
    Transform& mover = Make("mover");
    mover.SetLocalPositionRotationScale(Vector3f(4, 0, 0), EulerAnglesToQuaternion(Vector3f(0.2f, 0, 0)), Vector3f(1, 1, 1));

    ASSERT_TRUE(mover.SetParent(&parent, kWorldPositionStays));
    // The world position and rotation stay as they were, so the local values have to be recomputed
    // against the moved, turned and stretched parent.
    ExpectNear(mover.GetPosition(), Vector3f(4, 0, 0));
    ExpectSameRotation(mover.GetRotation(), EulerAnglesToQuaternion(Vector3f(0.2f, 0, 0)));
    // Under a rotated, non-uniformly scaled parent only the diagonal survives.
    Vector3f s = mover.GetLocalScale();
    EXPECT_NE(s.x, 1.0f);
    EXPECT_FALSE(std::fabs(s.x - 1.0f) < 1e-3f && std::fabs(s.z - 1.0f) < 1e-3f);

    ProbeEvents().clear();
    // Taken while still under the parent. After detaching with local values kept, there is no
    // parent to add anything, so the same numbers become the world position.
    Vector3f localBefore = mover.GetLocalPosition();
    ASSERT_TRUE(mover.SetParent(nullptr, kLocalPositionStays));
    ExpectNear(mover.GetLocalPosition(), localBefore);
    ExpectNear(mover.GetPosition(), localBefore);
    // 0x2B is 0x20 for the new parent plus 0x0B, because keeping local values moves the object in
    // the world. In the message order test below, where the mover stays in place, it gets 0x20
    // alone.
    EXPECT_EQ(EventsOf("mover:OnTransformChanged"), std::vector<std::string>{"mover:OnTransformChanged:0x2B"});
}

TEST_F(TransformTest, ReparentingSendsHierarchyMessagesInOrder)
{
    Transform& oldParent = Make("old");
    Transform& newParent = Make("new");
    Transform& other = Make("other", &newParent);
    Transform& mover = Make("mover", &oldParent);
    Make("kid", &mover);
    ProbeEvents().clear();

    // The warning before the change goes to the whole subtree first. Then each transform gets its
    // change and parent messages together, parent before child, and the two parents hear about it
    // last, the old one first. The kid's 0x121 is 0x20 and 0x01 with 0x100 added, since the change
    // came from above it.
    ASSERT_TRUE(mover.SetParent(&newParent, kWorldPositionStays));
    const std::vector<std::string> expected = {
        "mover:OnBeforeTransformParentChanged",
        "kid:OnBeforeTransformParentChanged",
        "mover:OnTransformChanged:0x20",
        "mover:OnTransformParentChanged",
        "kid:OnTransformChanged:0x121",
        "kid:OnTransformParentChanged",
        "old:OnTransformChildrenChanged",
        "new:OnTransformChildrenChanged",
    };
    EXPECT_EQ(ProbeEvents(), expected);
    ASSERT_EQ(newParent.GetChildrenCount(), 2);
    EXPECT_EQ(&newParent.GetChild(1), &mover);
    EXPECT_EQ(oldParent.GetChildrenCount(), 0);

    // Re-parenting to the current parent moves to the end and notifies again.
    ProbeEvents().clear();
    ASSERT_TRUE(other.SetParent(&newParent, kWorldPositionStays));
    EXPECT_EQ(&newParent.GetChild(1), &other);
    // The same object is both the old and the new parent here, so it is told once in each role.
    EXPECT_EQ(EventsOf("new:"), (std::vector<std::string>{"new:OnTransformChildrenChanged", "new:OnTransformChildrenChanged"}));
}

TEST_F(TransformTest, CyclesAreRefusedWithoutChanges)
{
    Transform& a = Make("a");
    Transform& b = Make("b", &a);
    Transform& c = Make("c", &b);
    ProbeEvents().clear();
    // Both calls would put a below itself. The refusal comes before the first message, so not even
    // OnBeforeTransformParentChanged is sent and the links stay as they were.
    EXPECT_FALSE(a.SetParent(&c, kWorldPositionStays));
    EXPECT_FALSE(a.SetParent(&a, kWorldPositionStays));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(c.GetParent(), &b);
    EXPECT_TRUE(ProbeEvents().empty());
    EXPECT_TRUE(c.IsSelfOrDescendantOf(&a));
    // Depth counts the steps up to the root: c to b to a is 2, and a root has 0.
    EXPECT_EQ(c.GetHierarchyDepth(), 2);
}

TEST_F(TransformTest, ReparentingIsRefusedWhileTheParentIsBeingDeactivated)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    Make("second", &parent);
    Transform& elsewhere = Make("elsewhere");
    bool refused = false;
    // Runs inside SetActive(false), at the moment the parent hands out its Deactivate message. The
    // child is under that parent, so neither moving it away nor detaching all children may
    // succeed.
    ProbeOf(parent.GetGameObject()).action = [&](const std::string& message) {
        if (message != "Deactivate")
            return;
        refused = !child.SetParent(&elsewhere, kWorldPositionStays);
        // Detaching stops at the first refusal instead of retrying for ever.
        parent.DetachChildren();
    };
    LogCapture log;
    parent.GetGameObject().SetActive(false);
    // The action refers to local variables of this test, and TearDown still destroys the parent
    // after they are gone, so it has to be dropped here.
    ProbeOf(parent.GetGameObject()).action = nullptr;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(log.Contains("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetChildrenCount(), 2);
}

TEST_F(TransformTest, ChangeMaskCarriesTheAncestorOnlyBit)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    ProbeEvents().clear();
    parent.SetLocalPosition(Vector3f(1, 0, 0));
    // 0x101 is 0x01 for position and 0x100, which says that the change came from an ancestor and
    // nothing of the child's own was pending.
    EXPECT_EQ(EventsOf("child:OnTransformChanged"), std::vector<std::string>{"child:OnTransformChanged:0x101"});

    ProbeEvents().clear();
    // The IfChanged setters record the change in the pending mask and send nothing; the next walk
    // that notifies delivers it.
    child.SetLocalRotationIfChanged(EulerAnglesToQuaternion(Vector3f(0.5f, 0, 0)));
    EXPECT_TRUE(ProbeEvents().empty());
    parent.SetLocalPosition(Vector3f(2, 0, 0));
    // Its own pending rotation change makes the child report without the ancestor bit.
    EXPECT_EQ(EventsOf("child:OnTransformChanged"), std::vector<std::string>{"child:OnTransformChanged:0x3"});

    ProbeEvents().clear();
    child.SetLocalPositionIfChanged(Vector3f(5, 0, 0));
    // The parent has nothing pending and stays silent, but the walk still has to go down and find
    // the child's change. With no change above it the child gets a plain 0x1.
    Transform::NotifyChangedIfDirty(parent);
    EXPECT_EQ(ProbeEvents(), std::vector<std::string>{"child:OnTransformChanged:0x1"});
}

TEST_F(TransformTest, SiblingOrderChangesNotifyOnlyWhenTheOrderChanges)
{
    Transform& parent = Make("parent");
    Transform& first = Make("first", &parent);
    Transform& second = Make("second", &parent);
    ProbeEvents().clear();
    // Already first, so nothing moves and nobody is told.
    first.SetAsFirstSibling();
    EXPECT_TRUE(ProbeEvents().empty());
    second.SetAsFirstSibling();
    EXPECT_EQ(&parent.GetChild(0), &second);
    // The transform that moved gets 0x80 for the new order. Neither the parent nor the sibling
    // that was pushed back is told.
    EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"second:OnTransformChanged:0x80", "second:OnTransformParentChanged"}));
}

// The parent's walk reaches a first, and a's handler then destroys b and moves c away while the
// walk is still going over the same list of children. The walk has to cope with the shrinking
// list: d must be reached once, neither skipped nor told twice, and b and c must not be visited as
// children of the old parent.
TEST_F(TransformTest, HandlersThatDestroyOrMoveSiblingsDuringNotification)
{
    Transform& parent = Make("parent");
    Transform& a = Make("a", &parent);
    Transform& b = Make("b", &parent);
    Transform& c = Make("c", &parent);
    Transform& d = Make("d", &parent);
    Transform& elsewhere = Make("elsewhere");
    GameObject* bObject = &b.GetGameObject();
    ProbeOf(a.GetGameObject()).action = [&](const std::string& message) {
        if (message != "OnTransformChanged")
            return;
        ProbeOf(a.GetGameObject()).action = nullptr;
        DestroyObjectChecked(bObject, false);
        c.SetParent(&elsewhere, kLocalPositionStays);
    };
    ProbeEvents().clear();
    parent.SetLocalPosition(Vector3f(1, 2, 3));
    std::vector<std::string> changed = EventsOf("a:OnTransformChanged");
    EXPECT_EQ(changed.size(), 1u);
    // The destroyed sibling hears only its own removal, not the parent's walk.
    EXPECT_EQ(EventsOf("b:OnTransformChanged"), std::vector<std::string>{"b:OnTransformChanged:0x20"});
    // The moved sibling is notified by its own re-parenting, not by the old parent's walk.
    EXPECT_EQ(EventsOf("c:OnTransformChanged"), std::vector<std::string>{"c:OnTransformChanged:0x2B"});
    EXPECT_EQ(EventsOf("d:OnTransformChanged").size(), 1u);
    // a and d are left.
    EXPECT_EQ(parent.GetChildrenCount(), 2);
    (void)d;
}

TEST_F(TransformTest, RotationEdgeCases)
{
    Transform& t = Make("t");
    // A quaternion of all zeros has no direction to normalize, so the identity is stored in its
    // place.
    t.SetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t.GetLocalRotation(), Quaternionf(0, 0, 0, 1));

    ProbeEvents().clear();
    // An axis of length zero names no rotation. The call changes nothing, and so it sends no
    // message either.
    t.RotateAround(Vector3f(0, 0, 0), 1.0f);
    EXPECT_TRUE(ProbeEvents().empty());
    // Half a turn about y takes the x axis to its opposite.
    t.RotateAround(Vector3f(0, 1, 0), 3.14159265f);
    ExpectNear(t.TransformDirection(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0));

    // These angles are in degrees, while EulerAnglesToQuaternion takes radians, as the 1.5707964
    // for a quarter turn above shows. The wider tolerance allows for the trip through a quaternion
    // and back.
    t.SetLocalEulerAngles(Vector3f(0, 90, 0));
    ExpectNear(t.GetLocalEulerAngles(), Vector3f(0, 90, 0), 1e-2f);
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndLinks)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Quaternionf rotation;
    };
    // No length, not a number and infinite: dividing by the length would repair none of them.
    // After the check the rotation has to be of unit length again.
    const Case cases[] = {{Quaternionf(0, 0, 0, 0)}, {Quaternionf(nan, 0, 0, 1)}, {Quaternionf(0, std::numeric_limits<float>::infinity(), 0, 0)}};
    for (const Case& c : cases)
    {
        // Loaded values bypass the setters.
        const_cast<Quaternionf&>(child.GetLocalRotation()) = c.rotation;
        child.CheckConsistency();
        Quaternionf q = child.GetLocalRotation();
        EXPECT_NEAR(SqrMagnitude(q), 1.0f, 1e-5f);
    }

    // With the link made by SetParent the child is now listed three times. The repair keeps one
    // and logs the names of both objects.
    parent.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&child));
    parent.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&child));
    LogCapture log;
    parent.CheckConsistency();
    EXPECT_EQ(parent.GetChildrenCount(), 1);
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"));
}

TEST_F(TransformTest, FindsDescendantsByPath)
{
    Transform& root = Make("pathRoot");
    Transform& a1 = Make("a", &root);
    Transform& a2 = Make("a", &root);
    Transform& b = Make("b", &a2);
    // Gives the first "a" a child that is not "b", so the search below has to enter it, fail and
    // go on.
    Make("c", &a1);

    EXPECT_EQ(FindDescendantByPath(root, ""), &root);
    EXPECT_EQ(FindDescendantByPath(root, "a"), &a1);
    // The first "a" has no "b": the search goes on with the next "a".
    EXPECT_EQ(FindDescendantByPath(root, "a/b"), &b);
    // ".." goes up to the root, and the rest of the path is then searched from there, where it
    // finds the second "a".
    EXPECT_EQ(FindDescendantByPath(a1, "../a/b"), &b);
    EXPECT_EQ(FindDescendantByPath(a1, ".."), &root);
    EXPECT_EQ(FindDescendantByPath(root, "x"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/pathRoot/a/b"), &b);
    // A leading slash starts at objects without a parent, and "a" is not one of them. An empty
    // path gives null here, while FindDescendantByPath answers it with the starting transform.
    EXPECT_EQ(FindGameObjectByPath("/a"), nullptr);
    EXPECT_EQ(FindGameObjectByPath(""), nullptr);
}

namespace
{
// What the awake of a transform does to the flags of its subtree, and what a
// world-matrix query does to the caches of its parent chain, computed the
// slow way: one node per transform, every walk over the whole subtree.
struct ModelNode
{
    int parent = -1;
    std::vector<int> children;
    bool cacheValid = false;
    bool hasChanged = false;
    // The changes not yet reported, in the same bits as GetPendingChangeMask.
    int pending = 0;
    bool probed = false;
    int messages = 0;
};

// Marks the node and everything below it stale and changed, as often as it is called, with no
// shortcut for subtrees already in that state. Pending bits are cleared only by a walk that
// notifies; otherwise they stay for a later one. Every node loses its bits then, but just the
// probed ones count a message.
void ModelAwake(std::vector<ModelNode>& nodes, int index, bool notify)
{
    ModelNode& n = nodes[size_t(index)];
    n.cacheValid = false;
    n.hasChanged = true;
    if (notify)
    {
        n.pending = 0;
        if (n.probed)
            ++n.messages;
    }
    for (int child : n.children)
        ModelAwake(nodes, child, notify);
}

// The stale part of the chain is rebuilt, at most 31 transforms of it; a
// stale ancestor above those gets its own cache and no other.
void ModelMatrixQuery(std::vector<ModelNode>& nodes, int index)
{
    // For a fully stale chain of 40 levels, a query at level 39 makes levels 39 to 9 valid, which
    // is 31, then level 8 by the last step, and leaves 0 to 7 stale. If a valid cache is met
    // sooner the walk stops there and the last step does nothing.
    int count = 0;
    int t = index;
    while (t >= 0 && !nodes[size_t(t)].cacheValid && count < 31)
    {
        nodes[size_t(t)].cacheValid = true;
        ++count;
        t = nodes[size_t(t)].parent;
    }
    if (t >= 0 && !nodes[size_t(t)].cacheValid)
        nodes[size_t(t)].cacheValid = true;
}
}

// A hierarchy of 40 levels (a chain with a leaf beside every link) woken as a
// load or an activation wakes it, parents first and children first. Each
// probe's awake reads its transform's world matrix or clears its hasChanged
// flag, as renderers and scripts do between the transforms' awakes. Every
// flag, every matrix and every change message comes out as the walks over
// whole subtrees would leave them.
TEST_F(TransformTest, AwakeOfADeepHierarchyLeavesEveryMatrixAndFlagRight)
{
    struct Case
    {
        const char* name;
        int awakeMode;
        bool childrenFirst;
    };
    const Case cases[] = {
        {"loaded, parents first", kDidLoadFromDisk, false},
        {"loaded, children first", kDidLoadFromDisk, true},
        {"activated, parents first", kActivateAwakeFromLoad, false},
        {"activated, children first", kActivateAwakeFromLoad, true},
    };
    // More than the 31 transforms a matrix query keeps at once, so the special case for the
    // ancestor above them is reached too.
    constexpr int kLevels = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Transform*> transforms;
        std::vector<ModelNode> model;
        // Adds one transform and its model node under the same index, and returns that index. The
        // two lists must grow together, since the checks below pair them by position.
        auto add = [&](int parent, bool probed) {
            std::string name = "n" + std::to_string(transforms.size());
            Transform* p = parent >= 0 ? transforms[size_t(parent)] : nullptr;
            Transform& t = probed ? Make(name.c_str(), p) : MakePlain(name.c_str(), p);
            const float f = float(transforms.size());
            t.SetLocalPositionRotationScale(Vector3f(0.3f + 0.01f * f, -0.2f, 0.1f * float(int(f) % 3)),
                EulerAnglesToQuaternion(Vector3f(0.02f * f, 0.1f, -0.05f)),
                int(f) % 4 == 0 ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f(1.02f, int(f) % 5 == 0 ? -0.98f : 0.99f, 1.0f));
            ModelNode node;
            node.parent = parent;
            node.probed = probed;
            if (parent >= 0)
                model[size_t(parent)].children.push_back(int(transforms.size()));
            transforms.push_back(&t);
            model.push_back(node);
            return int(transforms.size()) - 1;
        };
        // Each level adds a leaf and then the link that carries the chain on, so there are 1 + 39
        // * 2 = 79 transforms. Probes sit on every third leaf and every seventh link.
        int link = add(-1, true);
        for (int level = 1; level < kLevels; ++level)
        {
            add(link, level % 3 == 0);
            link = add(link, level % 7 == 0);
        }

        // Start from settled caches, cleared flags and a few pending changes.
        for (Transform* t : transforms)
            t->GetLocalToWorldMatrix();
        // Every fifth transform gets a pending change. The mask is read back into the model after
        // that, so the model starts from the real bits and predicts just what the awakes do to
        // them.
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            transforms[i]->SetHasChanged(false);
            if (i % 5 == 0)
                transforms[i]->SetLocalPositionIfChanged(transforms[i]->GetLocalPosition() + Vector3f(0.5f, 0, 0));
            model[i].cacheValid = true;
            model[i].pending = transforms[i]->GetPendingChangeMask();
        }
        ProbeEvents().clear();

        std::vector<int> order(transforms.size());
        // A parent has a lower index than its children, so counting down visits the children
        // first.
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = c.childrenFirst ? int(order.size() - 1 - i) : int(i);
        LoadedObjectAwakeQueue queue(kMemTempAlloc);
        std::map<const HierarchyProbe*, int> probeIndex;
        for (int index : order)
        {
            Transform& t = *transforms[size_t(index)];
            queue.Add(t);
            if (model[size_t(index)].probed)
            {
                HierarchyProbe& probe = ProbeOf(t.GetGameObject());
                probeIndex[&probe] = index;
                queue.Add(probe);
            }
        }
        // In the model, an awake mode with its lowest bit set sends no change messages, and
        // pending bits then have to survive.
        const bool notify = (c.awakeMode & 1) == 0;
        // The steps in the order of the awakes: a transform as its index, its probe as -1 - index.
        // The shift by one keeps the probe of transform 0, which is -1, apart from the transform
        // itself.
        std::vector<int> sequence;
        for (int index : order)
        {
            sequence.push_back(index);
            if (model[size_t(index)].probed)
                sequence.push_back(-1 - index);
        }
        for (int step : sequence)
        {
            // Half of the probes read the matrix and the others clear the flag, chosen by index /
            // 2 % 2: 0 reads, 2 clears, 4 reads. The awake action below uses the same rule, and
            // both must change together or the model drifts from the real run.
            if (step >= 0)
                ModelAwake(model, step, notify);
            else if ((-1 - step) / 2 % 2 == 0)
                ModelMatrixQuery(model, -1 - step);
            else
                model[size_t(-1 - step)].hasChanged = false;
        }
        // Takes the place of a component's own awake code and acts between the awakes of the
        // transforms. It refers to locals of this round, so it is taken out again right after the
        // queue has run.
        ProbeAwakeAction() = [&](HierarchyProbe& probe, int) {
            Transform& t = *probe.GetGameObject().QueryTransform();
            if (probeIndex[&probe] / 2 % 2 == 0)
                t.GetLocalToWorldMatrix();
            else
                t.SetHasChanged(false);
        };
        queue.AwakeAllInExecutionOrder(c.awakeMode);
        ProbeAwakeAction() = nullptr;

        // Flags are compared before any matrix is read, because the reads in the next loop fill
        // caches and would hide a wrong cache state.
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            SCOPED_TRACE("transform " + std::to_string(i));
            const Transform& t = *transforms[i];
            EXPECT_EQ(t.IsCacheValid(), model[i].cacheValid);
            EXPECT_EQ(t.GetHasChanged(), model[i].hasChanged);
            EXPECT_EQ(t.GetPendingChangeMask(), model[i].pending);
            if (model[i].probed)
            {
                EXPECT_EQ(EventsOf("n" + std::to_string(i) + ":OnTransformChanged").size(), size_t(model[i].messages));
            }
        }
        for (Transform* t : transforms)
            ExpectNear(t->GetLocalToWorldMatrix(), NaiveLocalToWorld(*t), 2e-3f);
        // Newest first, so children go before their parents and no pointer in the list dangles
        // when its turn comes. Clearing the list keeps TearDown from visiting them again.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectChecked(*it, false);
        m_Objects.clear();
        ProbeEvents().clear();
    }
}

// After a walk has left a subtree settled, a change deep inside it must not
// be lost to the next walk from above.
TEST_F(TransformTest, ChangesInsideASettledSubtreeReachTheNextWalk)
{
    struct Case
    {
        const char* name;
        // Changes the transform at the bottom of the chain (and may make more);
        // answers the transform whose state the walk must reach.
        std::function<Transform*(Transform& deep)> change;
        // The walk from the root, then the check of that transform.
        std::function<void(Transform& root)> walk;
        std::function<void(Transform& reached)> check;
    };
    // Three ways to walk down from the root: just making caches stale, moving with messages, and
    // delivering what is pending. Each may treat a settled subtree in its own way, so the cases
    // below pair them with different changes.
    auto invalidate = [](Transform& root) { root.InvalidateCachedMatrices(); };
    auto move = [](Transform& root) { root.SetLocalPosition(root.GetLocalPosition() + Vector3f(1, 0, 0)); };
    auto dirty = [](Transform& root) { Transform::NotifyChangedIfDirty(root); };
    auto stale = [](Transform& t) {
        EXPECT_FALSE(t.IsCacheValid());
        EXPECT_TRUE(t.GetHasChanged());
    };
    // A walk that notifies has to empty the mask, and the moved transform must be left stale.
    auto settledPending = [](Transform& t) {
        EXPECT_EQ(t.GetPendingChangeMask(), 0);
        EXPECT_FALSE(t.IsCacheValid());
    };
    const Case cases[] = {
        {"matrix read, then invalidated", [](Transform& d) { d.GetLocalToWorldMatrix(); return &d; }, invalidate, stale},
        {"matrix read, then moved", [](Transform& d) { d.GetLocalToWorldMatrix(); return &d; }, move, stale},
        {"hasChanged cleared", [](Transform& d) { d.SetHasChanged(false); return &d; }, invalidate, stale},
        {"pending change, notified if dirty",
            [](Transform& d) {
                d.SetLocalPositionIfChanged(Vector3f(7, 0, 0));
                return &d;
            },
            dirty, settledPending},
        {"pending change, then moved",
            [](Transform& d) {
                d.SetLocalScaleIfChanged(Vector3f(2, 2, 2));
                return &d;
            },
            move, settledPending},
        {"a component asks for the change message",
            [](Transform& d) {
                // The subtree was settled when nothing in it wanted change messages, so the walk
                // must learn of the new listener. Events from adding the component are cleared,
                // since the check expects exactly one message.
                EXPECT_NE(AddComponentFromName(d.GetGameObject(), "HierarchyProbe", nullptr), nullptr);
                ProbeEvents().clear();
                return &d;
            },
            move,
            [](Transform& t) {
                EXPECT_EQ(EventsOf(std::string(t.GetGameObject().GetName()) + ":OnTransformChanged"),
                    std::vector<std::string>{std::string(t.GetGameObject().GetName()) + ":OnTransformChanged:0x101"});
            }},
        {"a child linked in directly",
            [this](Transform& d) {
                // Both sides of the link are written by hand, so SetParent gets no chance to mark
                // anything. The extra transform has a valid cache and a cleared flag beforehand,
                // so it passes the check only if the walk really gets to it.
                Transform& extra = MakePlain("extra");
                extra.GetLocalToWorldMatrix();
                extra.SetHasChanged(false);
                d.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&extra));
                extra.GetParentRef() = &d;
                return &extra;
            },
            invalidate, stale},
        {"a settled child re-parented without messages",
            [this](Transform& d) {
                // The settled transform is a grandchild, and its parent arrives without messages.
                // The read and the cleared flag come after the move, so the stale state expected
                // later can't be left over from the re-parenting.
                Transform& extra = MakePlain("extra");
                Transform& below = MakePlain("below", &extra);
                extra.SetParent(&d, kDisableTransformMessage);
                below.GetLocalToWorldMatrix();
                below.SetHasChanged(false);
                return &below;
            },
            move, stale},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The root has twelve levels below it and a leaf under the last. The change is made at the
        // last level, so news of it has to climb the whole chain before a walk from the root can
        // find it.
        Transform* root = &MakePlain("root");
        Transform* deep = root;
        for (int i = 0; i < 12; ++i)
            deep = &MakePlain(("level" + std::to_string(i)).c_str(), deep);
        MakePlain("leaf", deep);
        // Two walks: the second finds the subtree settled by the first.
        root->InvalidateCachedMatrices();
        move(*root);
        Transform* reached = c.change(*deep);
        c.walk(*root);
        c.check(*reached);
        // Reaching the transform is not enough: the matrix rebuilt afterwards has to include the
        // change at the root and the one made below.
        ExpectNear(reached->GetLocalToWorldMatrix(), NaiveLocalToWorld(*reached), 1e-3f);
        // Destroys this round's objects before the next case builds a chain with the same names,
        // so events and lookups can't mix.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectChecked(*it, false);
        m_Objects.clear();
        ProbeEvents().clear();
    }
}
