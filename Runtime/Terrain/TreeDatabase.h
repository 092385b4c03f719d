#pragma once
#include <vector>
#include "Runtime/Terrain/TerrainRecords.h"

class TerrainData;

// The terrain's kinds of trees and the trees placed on it. Its records are
// stored inside the detail database's part of the asset.
class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}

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
    }
    TerrainData* GetOwner() const { return m_Owner; }

private:
    TerrainData* m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_Prototypes;
};
