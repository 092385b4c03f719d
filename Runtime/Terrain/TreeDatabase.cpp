#include "Runtime/Terrain/TreeDatabase.h"
#include <algorithm>
#include <cmath>
#include <set>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"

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
