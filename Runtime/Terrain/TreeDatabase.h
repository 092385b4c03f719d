#pragma once
#include <vector>
#include "Runtime/Terrain/TerrainRecords.h"

class TerrainData;
class Material;
class Mesh;

// The terrain's kinds of trees and the trees placed on it. Its records are
// stored inside the detail database's part of the asset.
class TreeDatabase
{
public:
    // What the renderers need of one kind of tree, prepared from its prefab.
    struct Prototype
    {
        PPtr<GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> inverseAlphaCutoff;
        std::vector<Material*> materials;
        std::vector<ColorRGBAf> materialColors;
        std::vector<Material*> imposterMaterials;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds = AABB::zero;
        float bendFactor = 0.0f;

        // Fills the record from the prefab's mesh filter and renderer; a
        // missing prefab, mesh or material leaves it without materials (with
        // an error or a warning), and the renderers skip it.
        void Set(PPtr<GameObject> prefab, float bendFactor, TerrainData* terrainData);
        // Copies material `index` twice, the second copy for billboards with
        // the shader's "BillboardShader" dependency; false when the shader
        // has none. True without doing anything for an index out of range.
        bool SetMaterial(int index, Material* material);
        // Destroys the copies the record owns.
        void DestroyMaterials();

    private:
        // The copies' instance IDs, so that one destroyed elsewhere is not
        // destroyed again.
        std::vector<int> m_CopyIDs;
    };

    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // Rebuilds every prototype record from the stored prototypes, then tells
    // the users to drop their renderers.
    void RefreshPrototypes();

    // Appends a tree standing on the terrain at its (x, z); false (with an
    // error) for a prototype index out of range.
    bool AddTree(const TreeInstance& tree);
    // Removes the trees within `radius` of `position` (normalised x, z) of
    // one prototype, or of every prototype for -1; returns how many.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Puts every tree back onto the terrain's surface.
    void RecalculateTreePositions();
    std::vector<Prototype>& GetPrototypes() { return m_PrototypeRecords; }
    const std::vector<Prototype>& GetPrototypes() const { return m_PrototypeRecords; }

    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_Prototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_Prototypes; }
    // Clamps every position onto the terrain (what is not a number, and a
    // scale that is not, becomes 0) and erases the trees whose prototype
    // index is out of range, with one error per distinct bad index.
    void ValidateTrees();
    void Clear()
    {
        m_Instances.clear();
        m_Prototypes.clear();
        DestroyPrototypeRecords();
    }
    TerrainData* GetOwner() const { return m_Owner; }

private:
    void DestroyPrototypeRecords();

    TerrainData* m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_Prototypes;
    std::vector<Prototype> m_PrototypeRecords;
};
