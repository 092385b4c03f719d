#include "Runtime/Terrain/TreeDatabase.h"
#include <algorithm>
#include <cmath>
#include <set>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

float ClampToUnit(float value)
{
    return std::clamp(FiniteOrZero(value), 0.0f, 1.0f);
}
} // namespace

namespace
{
// A tree's height as a fraction of the terrain's; 0 on a terrain of no height.
float NormalisedHeightAt(const Heightmap& heightmap, float x, float z)
{
    const float scale = heightmap.GetScale().y;
    return scale != 0.0f ? heightmap.GetInterpolatedHeight(x, z) / scale : 0.0f;
}
} // namespace

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || size_t(tree.index) >= m_Prototypes.size())
    {
        ErrorString(FormatString("Cannot add tree instance: invalid prototype index %d", tree.index));
        return false;
    }
    m_Instances.push_back(tree);
    TreeInstance& added = m_Instances.back();
    added.position.y = NormalisedHeightAt(m_Owner->GetHeightmap(), added.position.x, added.position.z);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreeInstances);
    return true;
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& tree : m_Instances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        if ((prototypeIndex != -1 && prototypeIndex != tree.index) || dx * dx + dz * dz > radius * radius)
            kept.push_back(tree);
    }
    const int removed = int(m_Instances.size() - kept.size());
    if (removed == 0)
        return 0;
    m_Instances.swap(kept);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreeInstances);
    return removed;
}

void TreeDatabase::RecalculateTreePositions()
{
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    for (TreeInstance& tree : m_Instances)
        tree.position.y = NormalisedHeightAt(heightmap, tree.position.x, tree.position.z);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreeInstances);
}

void TreeDatabase::ValidateTrees()
{
    const int prototypes = int(m_Prototypes.size());
    std::set<int> badIndices;
    size_t kept = 0;
    for (size_t i = 0; i < m_Instances.size(); ++i)
    {
        TreeInstance tree = m_Instances[i];
        tree.position = Vector3f(ClampToUnit(tree.position.x), ClampToUnit(tree.position.y), ClampToUnit(tree.position.z));
        tree.widthScale = FiniteOrZero(tree.widthScale);
        tree.heightScale = FiniteOrZero(tree.heightScale);
        if (tree.index < 0 || tree.index >= prototypes)
        {
            badIndices.insert(tree.index);
            continue;
        }
        m_Instances[kept++] = tree;
    }
    m_Instances.resize(kept);
    for (int index : badIndices)
        ErrorString(FormatString("Tree removed: invalid prototype index %d", index));
}
