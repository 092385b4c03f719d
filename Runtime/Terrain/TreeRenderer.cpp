/*
 * Sorts a terrain's trees by distance from a camera and prepares them for drawing, as meshes when
 * near and as billboards beyond. Render walks a binary tree of the instances, fills lists of mesh
 * trees, single billboards and visible leaves, then submits the billboards and sets the shader
 * values of the mesh trees. It does not submit the mesh trees: CollectTreeRenderers copies out
 * their nodes, so it has to run after Render. Lists, leaves and renderer ranges refer to trees by
 * instance index, so a change to the instances must be followed by InjectTree, RemoveTrees or
 * ReloadTrees.
 */
#include "Runtime/Terrain/TreeRenderer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/PerlinNoise.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr const char* kMissingTreeShadersMessage =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
// GenerateBillboardMesh makes one iterator for each of these channels, so the two have to change
// together.
constexpr uint32_t kBillboardChannels = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) |
    ChannelBit(kShaderChannelTexCoord0) | ChannelBit(kShaderChannelTexCoord1);
constexpr float kTreeDegreesToRadians = 0.01745329f;

// Indexed by the column + 3 * row of ComputeViewSector, each entry points from the box towards the
// camera's side. A camera beyond the box in +x and level with it in z is in sector 2 + 3 * 1 = 5,
// hence (1, 0, 0). Sector 4 is the box itself and has no direction.
const Vector3f kSectorDirections[9] = {Vector3f(-1, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0), Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

struct PropertyNames
{
    // Four slots are the limit on lights here: Render takes at most the first four of its list.
    FastPropertyName lightDirections[4] = {FastPropertyName("_TerrainTreeLightDirections0"), FastPropertyName("_TerrainTreeLightDirections1"),
        FastPropertyName("_TerrainTreeLightDirections2"), FastPropertyName("_TerrainTreeLightDirections3")};
    FastPropertyName lightColors[4] = {FastPropertyName("_TerrainTreeLightColors0"), FastPropertyName("_TerrainTreeLightColors1"),
        FastPropertyName("_TerrainTreeLightColors2"), FastPropertyName("_TerrainTreeLightColors3")};
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName cameraRight{"_TreeBillboardCameraRight"};
    FastPropertyName cameraUp{"_TreeBillboardCameraUp"};
    FastPropertyName cameraFront{"_TreeBillboardCameraFront"};
    FastPropertyName cameraPos{"_TreeBillboardCameraPos"};
    FastPropertyName distances{"_TreeBillboardDistances"};
    FastPropertyName bendTree{"_TerrainEngineBendTree"};
    FastPropertyName color{"_Color"};
    FastPropertyName cutoff{"_Cutoff"};
    FastPropertyName scale{"_Scale"};
    FastPropertyName squashPlaneNormal{"_SquashPlaneNormal"};
    FastPropertyName squashAmount{"_SquashAmount"};
    FastPropertyName wind{"_Wind"};
};

// The names are built on the first call and not during static initialisation, whose order across
// source files is not fixed.
const PropertyNames& TreeNames()
{
    static const PropertyNames names;
    return names;
}

// Tree positions are fractions of the terrain size: x = 0.5 on a terrain 2000 wide that starts at
// 100 gives 0.5 * 2000 + 100 = 1100.
Vector3f TreeWorldPosition(const TreeInstance& tree, const Vector3f& t, const Vector3f& s)
{
    return Vector3f(tree.position.x * s.x + t.x, tree.position.y * s.y + t.y, tree.position.z * s.z + t.z);
}

// Null when the tree's index is negative or past the last prototype; callers must then use
// defaults or skip the tree.
const TreeDatabase::Prototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& tree)
{
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    return tree.index >= 0 && size_t(tree.index) < prototypes.size() ? &prototypes[size_t(tree.index)] : nullptr;
}

// The squared horizontal distance from q to the box.
float HorizontalDistanceSquared(const AABB& box, const Vector3f& q)
{
    // Height plays no part, so a point above, below or inside the box gives 0. For a box from x =
    // 10 to 20, q.x = 7 gives dx = 3.
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    const float dx = q.x < lo.x ? lo.x - q.x : (q.x > hi.x ? q.x - hi.x : 0.0f);
    const float dz = q.z < lo.z ? lo.z - q.z : (q.z > hi.z ? q.z - hi.z : 0.0f);
    return dx * dx + dz * dz;
}

Shader* FindTreeShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Tint and lightmap colour are multiplied as stored, and only the product is converted, so the
// order of these two steps affects the result.
ColorRGBA32 BillboardColor(const TreeInstance& tree, bool linear)
{
    ColorRGBAf c(tree.color.r / 255.0f * (tree.lightmapColor.r / 255.0f), tree.color.g / 255.0f * (tree.lightmapColor.g / 255.0f),
                 tree.color.b / 255.0f * (tree.lightmapColor.b / 255.0f), tree.color.a / 255.0f * (tree.lightmapColor.a / 255.0f));
    if (linear)
    {
        // The sRGB curve is a straight line near black and a power above it: 0.5 becomes about
        // 0.214. Alpha is not on that curve and stays as it is.
        c.r = c.r <= 0.04045f ? c.r / 12.92f : std::pow((c.r + 0.055f) / 1.055f, 2.4f);
        c.g = c.g <= 0.04045f ? c.g / 12.92f : std::pow((c.g + 0.055f) / 1.055f, 2.4f);
        c.b = c.b <= 0.04045f ? c.b / 12.92f : std::pow((c.b + 0.055f) / 1.055f, 2.4f);
    }
    return ColorRGBA32(c);
}
} // namespace

// With render textures there are three bands: meshes up to the fade end, billboards up to the tree
// distance, nothing beyond. For 50, 2000 and a fade of 5 the fade end is 55 and its square 3025.
TreeDistances ComputeTreeDistances(bool renderTextures, float billboardDistance, float treeDistance, float crossFadeLength)
{
    TreeDistances d;
    if (renderTextures)
    {
        d.billboardStart = std::min(billboardDistance, treeDistance);
        // The fade may only use the room left before the tree distance: with a billboard start of
        // 50 and a tree distance of 52, a fade of 5 shrinks to 2. A negative length counts as
        // none.
        d.crossFade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - d.billboardStart);
        d.squaredTreeDistance = treeDistance * treeDistance;
        const float end = d.billboardStart + d.crossFade;
        d.squaredFadeEnd = end * end;
    }
    else
    {
        d.billboardStart = billboardDistance;
        d.crossFade = 0.0f;
        // Equal limits leave no band for billboards, so trees are meshes up to the billboard
        // distance and are not drawn beyond it. The tree distance and the fade length are ignored.
        d.squaredTreeDistance = d.squaredFadeEnd = billboardDistance * billboardDistance;
    }
    return d;
}

// Takes a squared distance but a plain fade end. The result is 1 for a full mesh tree and falls to
// 0 at the fade end.
float ComputeTreeFade(float crossFade, float fadeEnd, float d2)
{
    // No fade means a full mesh right up to the end; it also keeps the division below away from
    // zero.
    if (std::fabs(crossFade) < 0.000001f)
        return 1.0f;
    const float x = std::clamp((fadeEnd - std::sqrt(d2)) / crossFade, 0.0f, 1.0f);
    // Smooth at both ends of the fade. With a fade of 5 ending at 55, a tree at 52.5 has x = 0.5
    // and gives 0.5, while one at 54 has x = 0.2 and gives 0.12 - 0.016 = 0.104.
    return 3.0f * x * x - 2.0f * x * x * x;
}

// The added 1 lets a shift by 8 replace a division by 255. A lightmap value of 255 keeps the
// colour (255 * 256 >> 8 = 255), 0 gives 0, and 200 with 127 gives 200 * 128 >> 8 = 100.
ColorRGBA32 ComputeMeshTreeColor(ColorRGBA32 color, ColorRGBA32 lightmapColor)
{
    auto channel = [](uint8_t c, uint8_t l) { return uint8_t((unsigned(c) * (unsigned(l) + 1u)) >> 8); };
    return ColorRGBA32(channel(color.r, lightmapColor.r), channel(color.g, lightmapColor.g), channel(color.b, lightmapColor.b),
                       channel(color.a, lightmapColor.a));
}

// Places the camera in a 3 by 3 grid around the box, with row 0 on the +z side to match
// kSectorDirections. A camera exactly on a low edge counts as outside the box, one on a high edge
// as level with it.
int ComputeViewSector(const AABB& bounds, const Vector3f& q)
{
    const Vector3f lo = bounds.m_Center - bounds.m_Extent;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent;
    const int column = q.x > hi.x ? 2 : (q.x > lo.x ? 1 : 0);
    const int row = q.z > hi.z ? 0 : (q.z <= lo.z ? 2 : 1);
    return column + 3 * row;
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmap)
    : lightmapIndex(lightmap), m_RendererAllocator(kRendererBlockSize, kMemTerrain)
{
    m_ColorSpace = GetActiveColorSpace();
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    // Without any prototype that has materials, m_Database stays null. Render, InjectTree and
    // ReloadTrees test for that and do nothing. Once m_Database is set, m_ImposterAtlas is set
    // too, and Render uses it without a test.
    if (std::none_of(prototypes.begin(), prototypes.end(), [](const TreeDatabase::Prototype& p) { return !p.materials.empty(); }))
        return;
    m_Database = &database;
    if (const TerrainData* owner = database.GetOwner())
        m_TerrainSize = owner->GetHeightmap().GetSize();
    m_TerrainPosition = position;
    m_ImposterAtlas = std::make_unique<TreeImposterAtlas>(database);
    Shader* shader = FindTreeShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString(kMissingTreeShadersMessage);
        shader = FindTreeShader("Diffuse");
    }
    if (Material* material = Material::CreateMaterial(shader, kHideAndDontSave))
        m_BillboardMaterialID = material->GetInstanceID();
    // Has to follow the creation of both the atlas and the material, since it puts the one's
    // texture into the other.
    SetBillboardTexture();
    if (!database.GetInstances().empty())
    {
        m_Root = BuildTreeBinaryTree(database, m_TerrainPosition, m_TerrainSize, kLeafSize);
        // Renderers are made in instance order, because entry k of m_InstanceRenderers belongs to
        // instance k.
        for (size_t k = 0; k < database.GetInstances().size(); ++k)
            CreateTreeRenderers(int(k));
    }
}

// The billboard meshes go first, while m_Root is still there: CleanupBillboardMeshes reaches them
// through m_VisibleLeaves, which points into the tree. Likewise the tree renderers are destroyed
// before the allocator gives up the memory they live in.
TreeRenderer::~TreeRenderer()
{
    CleanupBillboardMeshes();
    if (Material* material = GetBillboardMaterial())
        DestroyObjectChecked(material, true);
    DeleteTreeRenderers();
    m_RendererAllocator.Purge(true);
    m_ImposterAtlas.reset();
    m_Root.reset();
}

// The material is kept by instance ID and looked up on each use, so one destroyed elsewhere gives
// null and not a dangling pointer.
Material* TreeRenderer::GetBillboardMaterial() const
{
    return m_BillboardMaterialID != 0 ? dynamic_cast<Material*>(Object::FindObjectByInstanceID(m_BillboardMaterialID)) : nullptr;
}

// To be called whenever the atlas is replaced or changes its current texture, otherwise the
// billboards go on using the former one.
void TreeRenderer::SetBillboardTexture()
{
    Material* material = GetBillboardMaterial();
    if (material != nullptr && m_ImposterAtlas != nullptr && material->HasProperty(TreeNames().mainTex.index))
        material->SetTexture(TreeNames().mainTex.index, m_ImposterAtlas->GetCurrentTexture());
}

// The mesh comes back without vertices for GenerateBillboardMesh to fill. The caller owns it: it
// goes either to a leaf or to m_NearBillboardMeshes, and is destroyed from there. Null when the
// object could not be made.
Mesh* TreeRenderer::NewBillboardMesh(const char* name)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kDontSave);
    mesh->SetName(name);
    return mesh;
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance, float crossFadeLength,
                          int, int layer)
{
    if (m_Database == nullptr || m_Root == nullptr)
        return;
    // Render-texture support can change while the renderer exists. The atlas settles that question
    // when it is constructed, so a new one is made and its texture bound again.
    if (RenderTexture::IsEnabled() != m_ImposterAtlas->UsesRenderTextures())
    {
        m_ImposterAtlas = std::make_unique<TreeImposterAtlas>(*m_Database);
        SetBillboardTexture();
    }
    const bool renderTextures = m_ImposterAtlas->UsesRenderTextures();
    // Distances, camera position and frustum planes are kept in members that RenderRecurse reads
    // at the nodes, so they must be set before the walk.
    m_Distances = ComputeTreeDistances(renderTextures, billboardDistance, treeDistance, crossFadeLength);
    m_CameraPosition = camera.GetPosition();
    const GameObject* cameraObject = camera.GetGameObjectPtr();
    const Transform* cameraTransform = cameraObject != nullptr ? cameraObject->QueryTransform() : nullptr;
    m_CameraForward = cameraTransform != nullptr ? cameraTransform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_Planes);
    // The vertex colours were converted for the former colour space. Dropping the meshes puts the
    // leaves back to state 0, and the walk below builds them anew.
    if (GetActiveColorSpace() != m_ColorSpace)
    {
        m_ColorSpace = GetActiveColorSpace();
        CleanupBillboardMeshes();
    }

    // A leaf's billboardState is 0 without meshes, 1 when visible, and -1 when it was visible last
    // time and has not been reached yet. The walk turns -1 back to 1 through AddVisibleLeaf and so
    // keeps the meshes of leaves that stay in view.
    std::vector<TreeBinaryTree*> previous;
    previous.swap(m_VisibleLeaves);
    for (TreeBinaryTree* leaf : previous)
        if (leaf->billboardState == 1)
            leaf->billboardState = -1;
    m_MeshTreeList.clear();
    m_NearBillboardList.clear();
    RenderRecurse(*m_Root);
    // What is still -1 was not reached as a billboard leaf: it is out of range, out of view or now
    // close enough for its trees to be handled singly. Its meshes are freed and made again when it
    // returns.
    for (TreeBinaryTree* leaf : previous)
        if (leaf->billboardState == -1)
        {
            leaf->DestroyBillboardMeshes();
            leaf->billboardState = 0;
        }
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    // The distances compared here were written by the walk just before, for every tree it put on
    // this list.
    std::stable_sort(m_NearBillboardList.begin(), m_NearBillboardList.end(), [&instances](int32_t a, int32_t b) {
        return instances[size_t(a)].temporaryDistance > instances[size_t(b)].temporaryDistance;
    });

    if (Prismcode::PropertySheet* globals = Prismcode::GetGlobalProperties())
    {
        // The light and ambient values are set before UpdateImposters, which may draw the tree
        // pictures and then finds the values of this frame.
        const size_t n = std::min<size_t>(lights.size(), 4);
        for (size_t i = 0; i < n; ++i)
        {
            const Light* light = lights[i];
            const GameObject* go = light != nullptr ? light->GetGameObjectPtr() : nullptr;
            const Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
            const Vector3f d = t != nullptr ? t->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
            // The light's forward direction is negated, so the vector points towards the light. A
            // null light still fills its slot, with a zero colour.
            globals->SetVectorXYZW(TreeNames().lightDirections[i].index, -d.x, -d.y, -d.z, 0.0f);
            const ColorRGBAf c = light != nullptr ? light->GetConvertedFinalColor() : ColorRGBAf(0, 0, 0, 0);
            const float color[4] = {c.r, c.g, c.b, c.a};
            globals->SetVector(TreeNames().lightColors[i].index, color);
        }
        // Clears colours left by an earlier call with more lights. The directions of these slots
        // keep their old values.
        for (size_t i = n; i < 4; ++i)
            globals->SetVectorXYZW(TreeNames().lightColors[i].index, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    if (renderTextures)
    {
        if (m_ImposterAtlas->UpdateImposters(camera))
            SetBillboardTexture();
        // Must follow UpdateImposters, whose camera matrix and pitch it reads, and precede the
        // loops below, which hand m_BillboardProperties to each renderer.
        UpdateShaderProps(camera);
    }
    for (TreeBinaryTree* leaf : m_VisibleLeaves)
    {
        if (leaf->billboardMesh != nullptr)
            RenderBillboardMesh(*leaf->billboardMesh, layer, camera);
        for (Mesh* mesh : leaf->extraBillboardMeshes)
            if (mesh != nullptr)
                RenderBillboardMesh(*mesh, layer, camera);
    }
    // The near billboards, farthest first, in meshes of at most
    // kMaxTreesPerBillboardMesh trees so that no index wraps.
    const size_t needed = renderTextures ? (m_NearBillboardList.size() + kMaxTreesPerBillboardMesh - 1) / kMaxTreesPerBillboardMesh : 0;
    // The number of meshes is rounded up, so one tree more than fits in a mesh asks for two.
    // Meshes beyond that are destroyed, and the rest are kept and refilled.
    while (m_NearBillboardMeshes.size() > needed)
    {
        if (m_NearBillboardMeshes.back() != nullptr)
            Object::DestroyImmediate(m_NearBillboardMeshes.back());
        m_NearBillboardMeshes.pop_back();
    }
    for (size_t c = 0; c < needed; ++c)
    {
        if (c == m_NearBillboardMeshes.size())
        {
            Mesh* mesh = NewBillboardMesh("");
            if (mesh == nullptr)
                break;
            // These meshes are filled anew on every call, unlike those of the leaves.
            mesh->MarkDynamic();
            m_NearBillboardMeshes.push_back(mesh);
        }
        const size_t first = c * kMaxTreesPerBillboardMesh;
        const size_t count = std::min<size_t>(kMaxTreesPerBillboardMesh, m_NearBillboardList.size() - first);
        GenerateBillboardMesh(*m_NearBillboardMeshes[c], m_NearBillboardList.data() + first, count, true);
        RenderBillboardMesh(*m_NearBillboardMeshes[c], layer, camera);
    }
    // Runs after UpdateImposters because it uses the billboard values of the pitch recorded there.
    SetupMeshTrees(layer);
}

// Sorts the leaves below this node into far ones, drawn as whole billboard meshes, and near ones,
// whose trees are judged one by one.
void TreeRenderer::RenderRecurse(TreeBinaryTree& node)
{
    // This is the distance to the nearest point of the box, so a node is only dropped when its
    // whole box lies beyond the limit.
    const float d2 = HorizontalDistanceSquared(node.bounds, m_CameraPosition);
    if (d2 > m_Distances.squaredTreeDistance)
        return;
    if (!node.IsLeaf())
    {
        // The side of the splitting plane the camera is on decides which child is visited first,
        // and with it the order in which leaves enter m_VisibleLeaves and are submitted.
        if (Dot(node.planeNormal, m_CameraPosition) + node.planeDistance > 0.0f)
        {
            RenderRecurse(*node.second);
            RenderRecurse(*node.first);
        }
        else
        {
            RenderRecurse(*node.first);
            RenderRecurse(*node.second);
        }
        return;
    }
    // Even the nearest point of the box is past the fade, so no tree of this leaf needs a mesh.
    if (d2 > m_Distances.squaredFadeEnd)
    {
        if (!IntersectAABBFrustum(node.bounds, m_Planes))
            return;
        const int sector = ComputeViewSector(node.bounds, m_CameraPosition);
        node.currentSector = sector;
        AddVisibleLeaf(node);
        // Sorting is repeated only when the camera moves to another sector. AddVisibleLeaf must
        // come first: it sets sortedSector to -1 for new meshes, which have no triangles until
        // SortLeaf has run.
        if (sector != node.sortedSector)
        {
            SortLeaf(node, sector);
            node.sortedSector = sector;
        }
        return;
    }
    std::vector<TreeInstance>& instances = m_Database->GetInstances();
    for (int32_t index : node.indices)
    {
        TreeInstance& tree = instances[size_t(index)];
        const Vector3f p = TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        const float dx = p.x - m_CameraPosition.x;
        const float dz = p.z - m_CameraPosition.z;
        // Kept on the instance for later steps: Render sorts the near billboards by it, and
        // SetupMeshTrees derives the fade from it.
        tree.temporaryDistance = dx * dx + dz * dz;
        if (tree.temporaryDistance >= m_Distances.squaredTreeDistance)
            continue;
        // Mesh trees are listed without a frustum test. Their bounds are handed out with them by
        // CollectTreeRenderers.
        if (tree.temporaryDistance < m_Distances.squaredFadeEnd)
        {
            m_MeshTreeList.push_back(index);
            continue;
        }
        // The box starts as a single point at the tree's foot and is grown by the size of its
        // prototype, so a tree whose foot is out of view can still count as visible.
        AABB box(p, Vector3f(0, 0, 0));
        EncapsulateTreeBounds(box, tree, m_Database->GetPrototypes(), m_TerrainPosition, m_TerrainSize);
        if (IntersectAABBFrustum(box, m_Planes))
            m_NearBillboardList.push_back(index);
    }
}

// Builds the leaf's meshes only when it has none (state 0); otherwise the existing ones are used
// again. State 1 also protects them from the clean-up at the end of the walk.
void TreeRenderer::AddVisibleLeaf(TreeBinaryTree& leaf)
{
    if (leaf.billboardState == 0)
    {
        leaf.DestroyBillboardMeshes();
        const size_t count = leaf.indices.size();
        // A leaf with too many trees for one mesh is split: the first part goes to billboardMesh,
        // later parts to extraBillboardMeshes in order. SortLeaf relies on the same split.
        for (size_t first = 0; first < count; first += kMaxTreesPerBillboardMesh)
        {
            Mesh* mesh = NewBillboardMesh("tree billboard");
            if (mesh == nullptr)
                break;
            GenerateBillboardMesh(*mesh, leaf.indices.data() + first, std::min<size_t>(kMaxTreesPerBillboardMesh, count - first), false);
            if (first == 0)
                leaf.billboardMesh = mesh;
            else
                leaf.extraBillboardMeshes.push_back(mesh);
        }
        leaf.sortedSector = -1;
    }
    leaf.billboardState = 1;
    m_VisibleLeaves.push_back(&leaf);
}

// Rewrites only the triangle order, so that trees farther from the camera's side are drawn first;
// the vertices stay as they are. Each mesh is sorted by itself, not against the leaf's other
// meshes.
void TreeRenderer::SortLeaf(TreeBinaryTree& leaf, int sector)
{
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    const Vector3f& direction = kSectorDirections[std::clamp(sector, 0, 8)];
    std::vector<std::pair<float, int32_t>> keys;
    std::vector<UInt16> indices;
    const size_t count = leaf.indices.size();
    for (size_t first = 0, chunk = 0; first < count; first += kMaxTreesPerBillboardMesh, ++chunk)
    {
        // Part 0 is billboardMesh and part n is extraBillboardMeshes[n - 1], as AddVisibleLeaf
        // stored them. A part whose mesh could not be made is passed over.
        Mesh* mesh = chunk == 0 ? leaf.billboardMesh : (chunk - 1 < leaf.extraBillboardMeshes.size() ? leaf.extraBillboardMeshes[chunk - 1] : nullptr);
        if (mesh == nullptr)
            continue;
        const size_t n = std::min<size_t>(kMaxTreesPerBillboardMesh, count - first);
        keys.clear();
        for (size_t k = 0; k < n; ++k)
        {
            // Positions on the terrain (0..1): the farther from the camera's
            // side, the smaller the key.
            const Vector3f& p = instances[size_t(leaf.indices[first + k])].position;
            // In sector 5 the direction is (1, 0, 0), so the key is p.x: a tree at 0.2 is drawn
            // before one at 0.6, which is nearer to the camera. In sector 4 all keys are equal and
            // the stable sort keeps the leaf's order.
            const float key = sector == 4 ? 0.0f : Dot(direction, p);
            keys.emplace_back(key, int32_t(k));
        }
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        indices.clear();
        for (const auto& key : keys)
        {
            // Tree k of this part owns vertices 4k to 4k + 3, so the tree with k = 2 gives the
            // triangles 8, 9, 10 and 10, 9, 11.
            const UInt16 v = UInt16(4 * key.second);
            for (UInt16 i : {UInt16(v), UInt16(v + 1), UInt16(v + 2), UInt16(v + 2), UInt16(v + 1), UInt16(v + 3)})
                indices.push_back(i);
        }
        if (mesh->GetSubMeshCount() == 0)
            mesh->SetSubMeshCount(1, false);
        mesh->SetIndicesWithFlags(indices.data(), uint32_t(indices.size()), 0, kTopologyTriangles,
                                  kMeshIndices16Bit | kMeshWholeRangeToFirstSubMesh);
    }
}

// Writes four vertices per tree in list order. With buildIndices the triangles follow that order
// too, which suits a list already sorted; leaves pass false and get theirs from SortLeaf.
void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const int32_t* list, size_t count, bool buildIndices)
{
    count = std::min<size_t>(count, kMaxTreesPerBillboardMesh);
    mesh.ResizeVertices(uint32_t(4 * count), kBillboardChannels);
    const VertexData& data = mesh.GetVertexData();
    if (count > 0 && data.GetDataPtr() == nullptr)
        return;
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    const std::vector<Rectf>* rectangles = m_ImposterAtlas != nullptr ? &m_ImposterAtlas->GetRectangles() : nullptr;
    const bool linear = GetActiveColorSpace() == 1;
    Vector3f low(0.0f, 0.0f, 0.0f), high(0.0f, 0.0f, 0.0f);
    ColorRGBA32 lastColor, lastLightmap, color;
    for (size_t k = 0; k < count; ++k)
    {
        const TreeInstance& tree = instances[size_t(list[k])];
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
        const float H = prototype != nullptr ? prototype->treeHeight : 1.0f;
        const float V = prototype != nullptr ? prototype->treeVisibleHeight : 1.0f;
        const float W = prototype != nullptr ? prototype->treeWidth : 1.0f;
        // The picture is treated as a square with the larger of height and width as its side,
        // hence the (S - H) * 0.5 margins below, which are zero for trees at least as high as
        // wide.
        const float S = std::max(H, W);
        const float w = tree.widthScale;
        const float h = tree.heightScale;
        const Rectf rect = rectangles != nullptr && tree.index >= 0 && size_t(tree.index) < rectangles->size() ? (*rectangles)[size_t(tree.index)] : Rectf();
        const Vector3f p = TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        // Neighbouring trees mostly share their colours.
        if (k == 0 || !(tree.color == lastColor) || !(tree.lightmapColor == lastLightmap))
        {
            lastColor = tree.color;
            lastLightmap = tree.lightmapColor;
            color = BillboardColor(tree, linear);
        }
        const float left = rect.x, right = rect.x + rect.width;
        const float bottom = -0.5f * S * w, top = 0.5f * S * w;
        const float offsetLeft = -0.5f * W * w, offsetRight = 0.5f * W * w;
        // With H = 10, V = 8, W = 4 and scales of 1 the offsets run from -2 to 8, the full height
        // with 2 below the foot. With W = 12 the side is 12 and they run from -3 to 9, one more at
        // either end.
        const float offsetBottom = -h * ((H - V) + (S - H) * 0.5f), offsetTop = h * (V + (S - H) * 0.5f);
        const Vector2f first[4] = {Vector2f(left, bottom), Vector2f(right, bottom), Vector2f(left, top), Vector2f(right, top)};
        const Vector2f second[4] = {Vector2f(offsetLeft, offsetBottom), Vector2f(offsetRight, offsetBottom), Vector2f(offsetLeft, offsetTop),
            Vector2f(offsetRight, offsetTop)};
        // All four corners share the tree's foot as their position and differ only in their
        // texture coordinates, which carry the offsets from it.
        for (int v = 0; v < 4; ++v)
        {
            *positions = p;
            ++positions;
            *colors = color;
            ++colors;
            *uv0 = first[v];
            ++uv0;
            *uv1 = second[v];
            ++uv1;
        }
        // The box of the first tree, grown by the corners of the others.
        const Vector3f centre(p.x, p.y + h * (V - H * 0.5f), p.z);
        // The box reaches from V - H to V above the foot, scaled by h: for H = 10 and V = 8 from
        // -2 to 8.
        const Vector3f half(0.5f * W * w, 0.5f * H * h, 0.5f * W * w);
        const Vector3f lo = centre - half, hi = centre + half;
        if (k == 0)
        {
            low = lo;
            high = hi;
        }
        else
        {
            low = Vector3f(std::min(low.x, lo.x), std::min(low.y, lo.y), std::min(low.z, lo.z));
            high = Vector3f(std::max(high.x, hi.x), std::max(high.y, hi.y), std::max(high.z, hi.z));
        }
    }
    // The bounds are set by hand because the positions alone would give only the feet of the
    // trees. An empty list gives a box of no size at the origin.
    mesh.SetBounds(AABB((low + high) * 0.5f, (high - low) * 0.5f));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
    if (!buildIndices)
        return;
    // The scratch vector is a member so that its memory is used again from one mesh to the next.
    std::vector<UInt16>& indices = m_IndexScratch;
    indices.resize(6 * count);
    for (size_t k = 0; k < count; ++k)
    {
        const UInt16 v = UInt16(4 * k);
        UInt16* q = &indices[6 * k];
        q[0] = v;
        q[1] = UInt16(v + 1);
        q[2] = UInt16(v + 2);
        q[3] = UInt16(v + 2);
        q[4] = UInt16(v + 1);
        q[5] = UInt16(v + 3);
    }
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1, false);
    mesh.SetIndicesWithFlags(indices.data(), uint32_t(indices.size()), 0, kTopologyTriangles, kMeshIndices16Bit | kMeshWholeRangeToFirstSubMesh);
}

// Packs the values shared by all billboards into four-component vectors. The two pitch-dependent
// values travel in spare fourth components: the first with the camera position, the second with
// the up vector.
void TreeRenderer::UpdateShaderProps(const Camera& camera)
{
    if (m_ImposterAtlas == nullptr || !m_ImposterAtlas->UsesRenderTextures())
        return;
    // The axes are those of the atlas camera and not of the viewing camera. The pictures are kept
    // through very small turns, and the billboards must face the way their pictures were drawn.
    // Columns 0, 1 and 2 are right, up and front.
    const Matrix4x4f& m = m_ImposterAtlas->GetCameraToWorldMatrix();
    float a = 0.0f, b = 0.0f;
    m_ImposterAtlas->GetBillboardParams(a, b);
    const Vector3f position = camera.GetPosition();
    const float right[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f};
    const float up[4] = {m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), b};
    const float front[4] = {m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f};
    const float pos[4] = {position.x, position.y, position.z, a};
    const float distances[4] = {m_Distances.squaredTreeDistance, 0.0f, 0.0f, 0.0f};
    m_BillboardProperties.Clear();
    m_BillboardProperties.AddPropertyVector(TreeNames().cameraRight.index, right);
    m_BillboardProperties.AddPropertyVector(TreeNames().cameraUp.index, up);
    m_BillboardProperties.AddPropertyVector(TreeNames().cameraFront.index, front);
    m_BillboardProperties.AddPropertyVector(TreeNames().cameraPos.index, pos);
    m_BillboardProperties.AddPropertyVector(TreeNames().distances.index, distances);
}

// The vertices already hold world positions, so the matrix is the identity. The renderer gets the
// values last stored by UpdateShaderProps.
void TreeRenderer::RenderBillboardMesh(Mesh& mesh, int layer, Camera& camera)
{
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity(), &mesh, PPtr<Material>(GetBillboardMaterial()), layer, true,
                                                                 true, 0, &camera);
    if (auto* meshRenderer = dynamic_cast<MeshIntermediateRenderer*>(renderer))
        meshRenderer->SetCustomProperties(m_BillboardProperties);
}

// Only leaves in m_VisibleLeaves can own meshes between calls of Render, so this list is enough to
// find them. It must therefore run before the list is cleared or the tree is destroyed.
void TreeRenderer::CleanupBillboardMeshes()
{
    for (TreeBinaryTree* leaf : m_VisibleLeaves)
        if (leaf->billboardState != 0)
        {
            leaf->DestroyBillboardMeshes();
            leaf->billboardState = 0;
        }
    m_VisibleLeaves.clear();
    for (Mesh* mesh : m_NearBillboardMeshes)
        if (mesh != nullptr)
            Object::DestroyImmediate(mesh);
    m_NearBillboardMeshes.clear();
}

// Expects the new tree at the end of the instance list, where its renderer entry is appended as
// well.
void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr)
        return;
    const size_t count = m_Database->GetInstances().size();
    // Renderers are kept in instance order: anything but one appended tree
    // builds everything again.
    if (count == 0 || m_InstanceRenderers.size() + 1 != count)
    {
        ReloadTrees(kLeafSize);
        return;
    }
    // Without a tree, or when the tree cannot take the new instance, it is built again from all
    // instances. The mesh renderers already made stay valid either way.
    if (m_Root == nullptr || !m_Root->InjectTree(m_TerrainPosition, m_TerrainSize, kLeafSize))
    {
        // The old leaves go with the old root.
        m_VisibleLeaves.clear();
        m_Root = BuildTreeBinaryTree(*m_Database, m_TerrainPosition, m_TerrainSize, kLeafSize);
    }
    CreateTreeRenderers(int(count - 1));
}

// Removing a tree shifts the indices of those after it, and leaves and renderer entries both store
// such indices, so everything is built again.
void TreeRenderer::RemoveTrees() { ReloadTrees(kLeafSize); }

void TreeRenderer::ReloadTrees(int leafSize)
{
    if (m_Database == nullptr)
        return;
    // These pointers lead into the tree about to be destroyed, and Render would follow them on its
    // next call.
    m_VisibleLeaves.clear();
    if (const TerrainData* owner = m_Database->GetOwner())
        m_TerrainSize = owner->GetHeightmap().GetSize();
    m_Root.reset();
    if (!m_Database->GetInstances().empty())
        m_Root = BuildTreeBinaryTree(*m_Database, m_TerrainPosition, m_TerrainSize, leafSize);
    DeleteTreeRenderers();
    // The list holds old instance indices, which could name other trees or none after the change.
    m_MeshTreeList.clear();
    for (size_t k = 0; k < m_Database->GetInstances().size(); ++k)
        CreateTreeRenderers(int(k));
}

// Appends the renderers of instance k, one for each pair of material and submesh. It must be
// called once per instance in ascending order.
void TreeRenderer::CreateTreeRenderers(int k)
{
    // The entry is added before any early return, so a tree without a mesh still takes its place
    // and later instances keep matching indices. A first value of -1 marks it as having no
    // renderers.
    m_InstanceRenderers.emplace_back(-1, 0);
    const TreeInstance& tree = m_Database->GetInstances()[size_t(k)];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    Mesh* mesh = prototype != nullptr ? prototype->mesh.Get() : nullptr;
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix = Matrix4x4f::identity();
    matrix.SetTranslate(TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize));
    const AABB& meshBounds = mesh->GetBounds();
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    const float w = tree.widthScale;
    const float h = tree.heightScale;
    // Raising the centre by e.y * (h - 1) keeps the foot of the box in place while the height is
    // scaled. With c.y = 5, e.y = 5 and h = 2 the centre is 10 and the half height 10, so the box
    // still starts at 0.
    const AABB localBounds(Vector3f(c.x, c.y + e.y * (h - 1.0f), c.z), Vector3f(e.x * w, e.y * h, e.z * w));
    // Surplus materials or submeshes get no renderer: 3 materials with 2 submeshes make 2.
    const int n = std::min(int(prototype->materials.size()), mesh->GetSubMeshCount());
    m_InstanceRenderers.back() = {int32_t(m_SceneNodes.size()), n};
    for (int i = 0; i < n; ++i)
    {
        void* place = m_RendererAllocator.Allocate(sizeof(TreeMeshIntermediateRenderer), alignof(TreeMeshIntermediateRenderer));
        std::memset(place, 0, sizeof(TreeMeshIntermediateRenderer));
        auto* renderer = new (place) TreeMeshIntermediateRenderer();
        renderer->Initialize(matrix, mesh, localBounds, PPtr<Material>(prototype->materials[size_t(i)]), 0, false, false, i);
        SceneNode node;
        node.renderer = renderer;
        node.layer = 0;
        node.lodGroupIndex = -1;
        m_SceneNodes.push_back(node);
        // Nodes and bounds grow in step, so one range from m_InstanceRenderers selects from both.
        m_RendererBounds.push_back(renderer->GetWorldAABB());
    }
}

// The renderers were constructed in place in the allocator's memory, so their destructors are
// called by hand, and before the purge that takes the memory away.
void TreeRenderer::DeleteTreeRenderers()
{
    for (SceneNode& node : m_SceneNodes)
        static_cast<TreeMeshIntermediateRenderer*>(node.renderer)->~TreeMeshIntermediateRenderer();
    m_SceneNodes.clear();
    m_RendererBounds.clear();
    m_InstanceRenderers.clear();
    m_RendererAllocator.Purge(false);
}

// Gives the renderers of the listed mesh trees their tint, wind, fade and shadow state for this
// call. It relies on the distances that RenderRecurse stored in the instances.
void TreeRenderer::SetupMeshTrees(int layer)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    // Without render textures there is no recorded pitch to use, and b = 1 leaves the plane offset
    // below unscaled.
    float a = 0.0f, b = 1.0f;
    if (m_ImposterAtlas->UsesRenderTextures())
        m_ImposterAtlas->GetBillboardParams(a, b);
    const float C = m_Distances.crossFade;
    const float E = m_Distances.billboardStart + C;
    const int treeLightmap = lightmapIndex != -1 ? 254 : -1;
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    const std::vector<WindZone*>& zones = GetWindZoneList();
    ShaderPropertyBlock block;
    for (int32_t k : m_MeshTreeList)
    {
        if (size_t(k) >= m_InstanceRenderers.size())
            continue;
        const auto [first, count] = m_InstanceRenderers[size_t(k)];
        if (first == -1 || count == 0)
            continue;
        const TreeInstance& tree = instances[size_t(k)];
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
        Mesh* mesh = prototype != nullptr ? prototype->mesh.Get() : nullptr;
        if (mesh == nullptr)
            continue;
        const float w = tree.widthScale;
        const float h = tree.heightScale;
        const Vector3f p = TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        const float f = ComputeTreeFade(C, E, tree.temporaryDistance);
        // As the fade goes from 1 to 0 the squash amount goes from 1 to 0.04, so it never reaches
        // zero: half way it is 0.5 + 0.5 * 0.04 = 0.52.
        const float squash = f + (1.0f - f) * 0.04f;
        const Vector3f& e = prototype->bounds.m_Extent;
        const Vector4f wind = ComputeTotalWindAt(zones, AABB(p, Vector3f(w * e.x, h * e.y, w * e.z)));
        const float L = std::sqrt(wind.x * wind.x + wind.z * wind.z);
        Quaternionf bend(0.0f, 0.0f, 0.0f, 1.0f);
        // In still air the bend stays the identity, which also avoids dividing by a length of
        // zero.
        if (L > 0.00001f)
        {
            // A level axis at right angles to the wind, so that the turn tilts the top of the tree
            // the way the wind blows.
            const Vector3f axis(wind.z / L, 0.0f, -wind.x / L);
            // A quaternion takes half the angle, hence the 0.5: a wind of length 1 with a bend
            // factor and fade of 1 turns the tree by 7 degrees. The fade f straightens the tree as
            // it nears the billboard distance.
            const float theta = prototype->bendFactor * f * 7.0f * L * 0.5f * kTreeDegreesToRadians;
            const float s = std::sin(theta);
            bend = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(theta));
        }
        // Time moves the sample point through the noise, so the gust changes from call to call,
        // while the position makes trees in different places sway differently.
        const float nx = PerlinNoise2D(p.x * 0.22f - t * 4.7f, p.x * 9.005f);
        const float nz = PerlinNoise2D(p.z * 0.22f - t * 4.3f, p.z * 9.005f);
        const float g = prototype->bendFactor * f * kTreeDegreesToRadians * wind.w;
        // Noise of -0.69 gives no turn and 0.793 the full one: (0.793 + 0.69) / 1.483 = 1, so
        // about x the turn is then 0.7 * g, already in radians.
        const Quaternionf gust = EulerAnglesToQuaternion(Vector3f((nx + 0.69f) / 1.483f * 0.7f * g, 0.0f, (nz + 0.69f) / 1.483f * 0.5f * g));
        Matrix4x4f bendMatrix;
        bendMatrix.SetTranslateRotateScale(Vector3f(0, 0, 0), bend * gust, Vector3f(1, 1, 1));
        const ColorRGBA32 c8 = ComputeMeshTreeColor(tree.color, tree.lightmapColor);
        const ColorRGBAf color(c8.r / 255.0f, c8.g / 255.0f, c8.b / 255.0f, c8.a / 255.0f);
        // Materials and submeshes are counted again, because the prototype may have fewer now than
        // when the renderers were made.
        const int n = std::min({int(count), int(prototype->materials.size()), mesh->GetSubMeshCount()});
        for (int i = 0; i < n; ++i)
        {
            const ColorRGBAf materialColor = size_t(i) < prototype->materialColors.size() ? prototype->materialColors[size_t(i)] : ColorRGBAf(1, 1, 1, 1);
            const float inverseCutoff = size_t(i) < prototype->inverseAlphaCutoff.size() ? prototype->inverseAlphaCutoff[size_t(i)] : 1.0f;
            block.Clear();
            block.AddPropertyMatrix(TreeNames().bendTree.index, bendMatrix.GetPtr());
            block.AddPropertyColor(TreeNames().color.index,
                                   ColorRGBAf(color.r * materialColor.r, color.g * materialColor.g, color.b * materialColor.b, color.a * materialColor.a));
            // Dividing 0.5 by the inverse cutoff multiplies it by the cutoff itself; a material
            // without an entry uses 1 and gets 0.5.
            block.AddPropertyFloat(TreeNames().cutoff.index, 0.5f / inverseCutoff);
            const float scale[4] = {w, h, w, 1.0f};
            block.AddPropertyVector(TreeNames().scale.index, scale);
            // The plane faces along the camera's forward direction. Its fourth component is half
            // the scaled tree width times the pitch value b.
            const float plane[4] = {m_CameraForward.x, m_CameraForward.y, m_CameraForward.z, 0.5f * prototype->treeWidth * w * b};
            block.AddPropertyVector(TreeNames().squashPlaneNormal.index, plane);
            block.AddPropertyFloat(TreeNames().squashAmount.index, squash);
            const float windValue[4] = {wind.x, wind.y, wind.z, wind.w};
            block.AddPropertyVector(TreeNames().wind.index, windValue);
            SceneNode& node = m_SceneNodes[size_t(first + i)];
            auto* renderer = static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
            renderer->SetLayer(layer);
            // Shadows are on only at full fade, which means up to the billboard start; a tree that
            // is being squashed neither casts nor receives them.
            renderer->m_CastShadows = renderer->m_ReceiveShadows = f >= 1.0f;
            renderer->SetLightmapIndexInt(treeLightmap);
            renderer->SetCustomProperties(block);
            node.layer = layer;
        }
    }
}

// Appends to both vectors and keeps what they already hold. The copied nodes point to renderers
// still owned here, so they must not be used after a reload or after this object is gone.
void TreeRenderer::CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const
{
    for (int32_t k : m_MeshTreeList)
    {
        if (size_t(k) >= m_InstanceRenderers.size())
            continue;
        const auto [first, count] = m_InstanceRenderers[size_t(k)];
        if (first == -1 || count <= 0)
            continue;
        // The same range is taken from both vectors, so node i and bounds i still belong together
        // for the caller, provided its two vectors were equally long before.
        nodes.insert(nodes.end(), m_SceneNodes.begin() + first, m_SceneNodes.begin() + first + count);
        bounds.insert(bounds.end(), m_RendererBounds.begin() + first, m_RendererBounds.begin() + first + count);
    }
}
