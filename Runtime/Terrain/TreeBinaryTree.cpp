/*
 * Builds and grows a binary partition over a terrain's tree instances. Building gives the root
 * every index, and Split hands them down until a node is small enough or cannot be divided, so
 * indices end up in leaves only. Injection follows the stored planes from the root, growing bounds
 * on the way, and drops the billboard state of the leaf it reaches. Nodes name trees by their
 * place in the database's instance array, so erasing or reordering instances there makes a built
 * tree stale.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"
#include <cmath>
#include "Runtime/Meshes/Mesh.h"

namespace
{
Vector3f WorldPosition(const TreeInstance& tree, const Vector3f& t, const Vector3f& s)
{
    return Vector3f(tree.position.x * s.x + t.x, tree.position.y * s.y + t.y, tree.position.z * s.z + t.z);
}
} // namespace

TreeBinaryTree::~TreeBinaryTree()
{
    DestroyBillboardMeshes();
    first.reset();
    second.reset();
}

void TreeBinaryTree::DestroyBillboardMeshes()
{
    if (billboardMesh != nullptr)
        Object::DestroyImmediate(billboardMesh);
    // The pointers are reset so that a second call, such as the destructor's after an injection,
    // finds nothing to destroy.
    billboardMesh = nullptr;
    for (Mesh* mesh : extraBillboardMeshes)
        if (mesh != nullptr)
            Object::DestroyImmediate(mesh);
    extraBillboardMeshes.clear();
}

void EncapsulateTreeBounds(AABB& box, const TreeInstance& instance, const std::vector<TreeDatabase::Prototype>& prototypes, const Vector3f& t,
                           const Vector3f& s)
{
    const Vector3f p = WorldPosition(instance, t, s);
    // Validated trees name a prototype of the list; a record not made yet
    // counts as a point.
    const AABB local = instance.index >= 0 && size_t(instance.index) < prototypes.size() ? prototypes[size_t(instance.index)].bounds : AABB::zero;
    const Vector3f& c = local.m_Center;
    const Vector3f& e = local.m_Extent;
    const float w = instance.widthScale;
    const float h = instance.heightScale;
    // Two opposite corners are enough for an axis-aligned box. With a centre and extent of 3 in y
    // and a height scale of 2, the tree reaches from p.y to p.y + 12.
    box.Encapsulate(p + Vector3f(w * (c.x - e.x), h * (c.y - e.y), w * (c.z - e.z)));
    box.Encapsulate(p + Vector3f(w * (c.x + e.x), h * (c.y + e.y), w * (c.z + e.z)));
}

AABB CalculateTreeBounds(const std::vector<TreeInstance>& instances, const std::vector<int32_t>& indices,
                         const std::vector<TreeDatabase::Prototype>& prototypes, const Vector3f& t, const Vector3f& s)
{
    // The box starts at a real tree position, because a zero box would pull the origin into the
    // result.
    AABB box(WorldPosition(instances[size_t(indices[0])], t, s), Vector3f(0.0f, 0.0f, 0.0f));
    for (int32_t index : indices)
        EncapsulateTreeBounds(box, instances[size_t(index)], prototypes, t, s);
    return box;
}

AABB CalculatePositionBounds(const std::vector<TreeInstance>& instances, const std::vector<int32_t>& indices, const Vector3f& t, const Vector3f& s)
{
    AABB box(WorldPosition(instances[size_t(indices[0])], t, s), Vector3f(0.0f, 0.0f, 0.0f));
    for (int32_t index : indices)
        box.Encapsulate(WorldPosition(instances[size_t(index)], t, s));
    return box;
}

std::unique_ptr<TreeBinaryTree> BuildTreeBinaryTree(TreeDatabase& database, const Vector3f& t, const Vector3f& s, int maxPerLeaf)
{
    auto root = std::make_unique<TreeBinaryTree>(&database);
    const size_t count = database.GetInstances().size();
    if (count == 0)
        return root;
    root->indices.resize(count);
    for (size_t i = 0; i < count; ++i)
        root->indices[i] = int32_t(i);
    root->Split(t, s, maxPerLeaf);
    return root;
}

void TreeBinaryTree::Split(const Vector3f& t, const Vector3f& s, int maxPerLeaf)
{
    if (indices.empty())
        return;
    const std::vector<TreeInstance>& instances = database->GetInstances();
    bounds = CalculateTreeBounds(instances, indices, database->GetPrototypes(), t, s);
    // A limit of zero or less never stops the split here; it then ends only at the two checks
    // below.
    if (indices.size() <= size_t(std::max(maxPerLeaf, 0)))
        return;
    const AABB positions = CalculatePositionBounds(instances, indices, t, s);
    // Trees sharing one x and z cannot be parted by a vertical plane, so the node stays a leaf
    // even above the limit.
    if (std::fabs(positions.m_Extent.x) < 0.000001f && std::fabs(positions.m_Extent.z) < 0.000001f)
        return;
    const Vector3f normal = positions.m_Extent.x > positions.m_Extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    // The plane passes through the middle of the positions. For x from 10 to 50 the distance is
    // -30: a tree at 42 yields 12 and goes to the front, one at exactly 30 yields 0 and goes to
    // the back.
    const float distance = -Dot(normal, positions.m_Center);
    std::vector<int32_t> front;
    std::vector<int32_t> back;
    for (int32_t index : indices)
        (Dot(normal, WorldPosition(instances[size_t(index)], t, s)) + distance > 0.0f ? front : back).push_back(index);
    // If one side got every tree, a child would receive the same list and the recursion would not
    // end.
    if (front.empty() || back.empty())
        return;
    // The plane and children are set only once the split is certain, so a node that returned
    // earlier still counts as a leaf and keeps its indices.
    planeNormal = normal;
    planeDistance = distance;
    indices.clear();
    first = std::make_unique<TreeBinaryTree>(database);
    second = std::make_unique<TreeBinaryTree>(database);
    first->indices = std::move(front);
    second->indices = std::move(back);
    first->Split(t, s, maxPerLeaf);
    second->Split(t, s, maxPerLeaf);
}

bool TreeBinaryTree::InjectTree(const Vector3f& t, const Vector3f& s, int maxPerLeaf)
{
    const std::vector<TreeInstance>& instances = database->GetInstances();
    if (instances.empty())
        return false;
    // The new tree must already be the last instance in the database, since this index is what the
    // leaf stores.
    const int32_t k = int32_t(instances.size() - 1);
    const TreeInstance& tree = instances.back();
    const std::vector<TreeDatabase::Prototype>& prototypes = database->GetPrototypes();
    if (indices.empty() && IsLeaf())
    {
        sortedSector = -1;
        if (billboardState != 0)
        {
            DestroyBillboardMeshes();
            billboardState = 0;
        }
        indices.push_back(k);
        // Computed afresh instead of extended, because the default bounds of an empty node would
        // add the origin.
        bounds = CalculateTreeBounds(instances, indices, prototypes, t, s);
        return true;
    }
    // The bounds grow before it is known whether the leaf has room, so they stay enlarged along
    // the path even when the result is false.
    EncapsulateTreeBounds(bounds, tree, prototypes, t, s);
    if (!IsLeaf())
    {
        const Vector3f p = WorldPosition(tree, t, s);
        // This must be the same test as in Split, or a tree on the plane would land on the other
        // side than after a full build.
        TreeBinaryTree& next = Dot(planeNormal, p) + planeDistance > 0.0f ? *first : *second;
        return next.InjectTree(t, s, maxPerLeaf);
    }
    sortedSector = -1;
    if (billboardState != 0)
    {
        DestroyBillboardMeshes();
        billboardState = 0;
    }
    // A leaf may grow to twice the build limit before it refuses: with a limit of 8 the sixteenth
    // tree is taken and the seventeenth is not.
    if (indices.size() >= size_t(2 * std::max(maxPerLeaf, 0)))
        return false;
    indices.push_back(k);
    return true;
}
