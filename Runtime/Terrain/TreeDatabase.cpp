/*
 * Keeps a terrain's placed trees consistent with its prototypes and derives from each prefab what
 * drawing needs. Adding, removing and re-seating trees all end in ValidateTrees, which cleans and
 * compacts the array, followed by a notification to the owner's users. Instance indices are
 * checked against the stored prototypes, while the drawing records are a parallel list that
 * follows changes only when RefreshPrototypes runs. Each record owns copies of its prefab's
 * materials, which have to be destroyed explicitly before the record is dropped.
 */
#include "Runtime/Terrain/TreeDatabase.h"
#include <algorithm>
#include <cmath>
#include <set>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The finite test comes first because std::clamp lets a NaN through. It also means that positive
// infinity ends at 0 and not at 1.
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
    // A height of 150 on a terrain scaled to 600 becomes 0.25.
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
    // The height passed by the caller is overwritten; only its x and z count.
    added.position.y = NormalisedHeightAt(m_Owner->GetHeightmap(), added.position.x, added.position.z);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreeInstances);
    return true;
}

// Copies the survivors in their old order and swaps the lists. Distances are measured in
// normalised coordinates, so on a terrain that is not square the circle is an ellipse in world
// space. With a radius of 0.1, offsets of 0.03 and 0.04 give 0.0025 against 0.01, and the tree
// goes.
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
    // Without a removal the instances are untouched, so the users are not made to react.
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

// Compacts in place: kept never runs ahead of i, so a write only reaches slots already read, and
// the surviving trees keep their order. Their indices in the array can still shift, which matters
// to whoever stored them.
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

TreeDatabase::~TreeDatabase()
{
    DestroyPrototypeRecords();
}

void TreeDatabase::DestroyPrototypeRecords()
{
    // A record has no destructor that frees its copies, so clearing the vector first would lose
    // the only pointers to them.
    for (Prototype& record : m_PrototypeRecords)
        record.DestroyMaterials();
    m_PrototypeRecords.clear();
}

void TreeDatabase::RefreshPrototypes()
{
    DestroyPrototypeRecords();
    // The records start from their defaults. One whose prefab fails keeps its slot, so that an
    // instance's prototype index fits both lists.
    m_PrototypeRecords.resize(m_Prototypes.size());
    for (size_t i = 0; i < m_Prototypes.size(); ++i)
        m_PrototypeRecords[i].Set(m_Prototypes[i].prefab, m_Prototypes[i].bendFactor, m_Owner);
    // Sent last, so that users who react at once find finished records.
    m_Owner->NotifyUsers(kTerrainFlushEverythingImmediately);
}

namespace
{
// Destroys a copy the record made, unless something else destroyed it.
void DestroyCopy(Material*& material, std::vector<int>& ids)
{
    if (material == nullptr)
        return;
    // The pointer is only compared, never followed. A copy destroyed elsewhere no longer turns up
    // under its recorded ID, so nothing matches and the pointer is merely dropped.
    for (size_t i = 0; i < ids.size(); ++i)
        if (Object::FindObjectByInstanceID(ids[i]) == material)
        {
            ids.erase(ids.begin() + std::ptrdiff_t(i));
            DestroyObjectChecked(material, true);
            break;
        }
    material = nullptr;
}
} // namespace

void TreeDatabase::Prototype::DestroyMaterials()
{
    // Both lists draw on the same ID list, so it is cleared only after both are done.
    for (std::vector<Material*>* list : {&materials, &imposterMaterials})
    {
        for (Material*& material : *list)
            DestroyCopy(material, m_CopyIDs);
        list->clear();
    }
    m_CopyIDs.clear();
}

// Fills the record in stages and returns at the first missing piece. The mesh is stored before the
// materials are checked, so a record may have a mesh and still no materials; users have to test
// both.
void TreeDatabase::Prototype::Set(PPtr<GameObject> prefabReference, float bend, TerrainData* terrainData)
{
    prefab = prefabReference;
    GameObject* go = prefab.Get();
    if (go == nullptr)
    {
        ErrorStringObject(FormatString("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the %s asset in "
                                       "a scene and make it reference only tree prefabs that exist.",
                              terrainData != nullptr ? terrainData->GetName() : ""),
            terrainData != nullptr ? terrainData->GetInstanceID() : 0);
        return;
    }
    auto* filter = static_cast<MeshFilter*>(go->QueryComponent(MeshFilter::kClassID));
    auto* renderer = static_cast<Renderer*>(go->QueryComponent(Renderer::kClassID));
    Mesh* sharedMesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
    const std::string name = go->GetName();
    if (sharedMesh == nullptr || renderer == nullptr)
    {
        WarningStringObject("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer", go->GetInstanceID());
        return;
    }
    mesh = filter->GetSharedMesh();
    const std::vector<PPtr<Material>>& sources = renderer->GetMaterials();
    // All sources are checked before the lists are sized, so a gap leaves them empty instead of
    // half filled.
    for (const PPtr<Material>& source : sources)
        if (source.Get() == nullptr)
        {
            WarningStringObject("The tree " + name + " couldn't be instanced because one of the materials is missing", go->GetInstanceID());
            return;
        }
    // The four lists need their full size before the loop, because SetMaterial ignores an index
    // beyond the materials list.
    materials.resize(sources.size(), nullptr);
    imposterMaterials.resize(sources.size(), nullptr);
    materialColors.resize(sources.size());
    inverseAlphaCutoff.resize(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        if (!SetMaterial(int(i), sources[i].Get()))
            WarningStringObject("The tree " + name + " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.",
                go->GetInstanceID());

    bounds = sharedMesh->GetBounds();
    const Vector3f c = bounds.m_Center;
    const Vector3f e = bounds.m_Extent;
    // With a centre at y 4 and an extent of 5 the top is at 9 while the full height is 10, because
    // the mesh reaches 1 below its pivot.
    treeVisibleHeight = c.y + e.y;
    treeHeight = 2.0f * e.y;
    // Measured from the pivot to the farthest side in x or z, so an off-centre mesh gets a wider
    // billboard. A centre at x 1 and z 0 with extents of 2 has its farthest side at 3, which gives
    // a width of 5.7.
    treeWidth = 1.9f * std::max({std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z), std::fabs(c.z + e.z)});
    // A flat mesh has no height to divide by.
    treeAspectRatio = treeHeight != 0.0f ? treeWidth / treeHeight : 1.0f;
    bendFactor = bend;
}

bool TreeDatabase::Prototype::SetMaterial(int index, Material* material)
{
    // The answer is true so that the caller does not warn about a shader that was never looked at.
    if (index < 0 || size_t(index) >= materials.size() || material == nullptr)
        return true;
    static const int32_t colorName = FastPropertyName("_Color").index;
    static const int32_t cutoffName = FastPropertyName("_Cutoff").index;
    static const int32_t halfOverCutoffName = FastPropertyName("_HalfOverCutoff").index;
    static const int32_t bendName = FastPropertyName("_TerrainEngineBendTree").index;
    const size_t i = size_t(index);
    materialColors[i] = material->HasProperty(colorName) ? material->GetColor(colorName) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    inverseAlphaCutoff[i] = 1.0f;
    if (material->HasProperty(cutoffName))
    {
        // A cutoff of 0 (or one that is not a number) keeps every pixel: 1.
        const float cutoff = material->GetFloat(cutoffName);
        // Scales alpha so that the cutoff lands on 0.5: a cutoff of 0.25 gives 2, and 0.25 times 2
        // is 0.5. Dividing by zero gives infinity or NaN here, which the next line replaces.
        const float inverse = 0.5f / cutoff;
        inverseAlphaCutoff[i] = cutoff != 0.0f && std::isfinite(inverse) ? inverse : 1.0f;
    }
    // On a repeated call the slot still holds the earlier copy, which would leak if it were
    // overwritten.
    DestroyCopy(materials[i], m_CopyIDs);
    materials[i] = Material::CreateMaterialCopy(*material, kHideAndDontSave);
    DestroyCopy(imposterMaterials[i], m_CopyIDs);
    Material* imposter = Material::CreateMaterialCopy(*material, kHideAndDontSave);
    imposterMaterials[i] = imposter;
    for (Material* copy : {materials[i], imposter})
        if (copy != nullptr)
            m_CopyIDs.push_back(copy->GetInstanceID());
    Shader* shader = imposter != nullptr ? imposter->GetShader() : nullptr;
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    // Both copies stay in the record in this case, and the billboard copy keeps the source's
    // shader.
    if (billboard == nullptr)
        return false;
    imposter->SetShader(billboard);
    // Written after the shader is swapped, so the values are set on the material in its final
    // form. A source without a colour hands over white.
    imposter->SetColor(colorName, materialColors[i]);
    imposter->SetFloat(halfOverCutoffName, inverseAlphaCutoff[i]);
    // The identity applies no bending, and it reads the same whether the array is taken by rows or
    // by columns.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    imposter->SetMatrix(bendName, kIdentity);
    return true;
}
