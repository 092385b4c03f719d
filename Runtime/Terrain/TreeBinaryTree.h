#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;

// The trees of a terrain in halves: every inner node splits its trees by a
// vertical plane across the longer horizontal side of their positions; a
// leaf holds at most a given number of instance indices. Positions are world
// positions: a tree's normalised position times the terrain size S plus the
// terrain position T.
class TreeBinaryTree
{
public:
    explicit TreeBinaryTree(TreeDatabase* database) : database(database) {}
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return first == nullptr; }
    // Sets the bounds and splits the node until its leaves are small enough.
    void Split(const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxPerLeaf);
    // Adds the database's last tree below this node; false when the leaf it
    // reaches is full (the caller builds the whole tree again).
    bool InjectTree(const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxPerLeaf);
    // Destroys the leaf's billboard meshes.
    void DestroyBillboardMeshes();

    TreeDatabase* database;
    std::vector<int32_t> indices;
    AABB bounds = AABB::zero;
    Mesh* billboardMesh = nullptr;
    // A leaf of more trees than one billboard mesh holds keeps the rest of
    // its billboards in these, each of up to 16,383 trees.
    std::vector<Mesh*> extraBillboardMeshes;
    int32_t sortedSector = 0;
    int32_t currentSector = 0;
    int32_t billboardState = 0;
    Vector3f planeNormal = Vector3f(0.0f, 0.0f, 0.0f);
    float planeDistance = 0.0f;
    std::unique_ptr<TreeBinaryTree> first;
    std::unique_ptr<TreeBinaryTree> second;
};

std::unique_ptr<TreeBinaryTree> BuildTreeBinaryTree(TreeDatabase& database, const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxPerLeaf);
// The box around the listed trees, each the prototype's bounds scaled by
// the tree's width and height scales; not for an empty list.
AABB CalculateTreeBounds(const std::vector<TreeInstance>& instances, const std::vector<int32_t>& indices,
                         const std::vector<TreeDatabase::Prototype>& prototypes, const Vector3f& terrainPosition, const Vector3f& terrainSize);
void EncapsulateTreeBounds(AABB& box, const TreeInstance& instance, const std::vector<TreeDatabase::Prototype>& prototypes,
                           const Vector3f& terrainPosition, const Vector3f& terrainSize);
// The box around the listed trees' positions; not for an empty list.
AABB CalculatePositionBounds(const std::vector<TreeInstance>& instances, const std::vector<int32_t>& indices, const Vector3f& terrainPosition,
                             const Vector3f& terrainSize);
