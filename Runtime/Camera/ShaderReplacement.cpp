/*
 * Draws objects with one replacement shader in place of their materials' own, while the materials
 * still supply the pass setup. Both entry points need a shader and a current camera; they turn
 * visible nodes or queue records into one entry per material slot, dropping slots for which no
 * replacement subshader is found. The entries are then sorted and drawn pass by pass under the
 * camera's view matrix. The projection is not set here, so it must already be on the device.
 */
#include "Runtime/Camera/ShaderReplacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ParserObjects.h"

namespace
{
// One material slot of one renderer. The pointers are borrowed, so the nodes must stay in place
// until the list has been drawn.
struct ShaderReplaceData
{
    float sortDepth;
    int32_t subShaderIndex;
    Material* material;
    const VisibleNode* node;
    Shader* shader;
    int32_t materialIndex;
    uint32_t sortingKey;
    int16_t distanceSortOrder;
};
// Lives for one draw call only: the per-frame temporary memory.
using ShaderReplaceList = std::vector<ShaderReplaceData, StlAllocatorWithLabel<ShaderReplaceData, kMemTempAlloc>>;

// The sorting key holds two signed 16-bit numbers, and the low half is compared first. Key
// 0x0002FFFF reads as -1 then 2, so it goes before 0x00010000, which reads as 0 then 1.
bool ReplaceLess(const ShaderReplaceData& a, const ShaderReplaceData& b)
{
    const int16_t la = int16_t(uint16_t(a.sortingKey & 0xFFFF)), lb = int16_t(uint16_t(b.sortingKey & 0xFFFF));
    if (la != lb)
        return la < lb;
    const int16_t oa = int16_t(uint16_t(a.sortingKey >> 16)), ob = int16_t(uint16_t(b.sortingKey >> 16));
    if (oa != ob)
        return oa < ob;
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    const float da = SortKeyDistance(a.sortDepth), db = SortKeyDistance(b.sortDepth);
    if (da != db)
        return da > db;
    // Compared as unsigned, larger first: -1 counts as 65535 and goes ahead of 5.
    if (a.distanceSortOrder != b.distanceSortOrder)
        return uint16_t(a.distanceSortOrder) > uint16_t(b.distanceSortOrder);
    // The node address and the slot settle remaining ties, so two different slots never compare
    // equal and the unstable std::sort cannot shuffle them.
    return a.node < b.node || (a.node == b.node && a.materialIndex < b.materialIndex);
}

void AddShaderReplaceData(ShaderReplaceList& out, Material* material, Shader& replacement, bool hasTag, int32_t tagID,
                          const VisibleNode& node, int materialIndex, uint32_t sortingKey, int16_t distanceSortOrder, float depth)
{
    // An empty slot is drawn with the default material; it is skipped only when that is missing
    // too.
    if (material == nullptr)
        material = Material::GetDefaultMaterial();
    if (material == nullptr)
        return;
    const int sub = FindReplacementSubShader(*material, replacement, hasTag, tagID);
    // No subshader matches the tag, so the slot is left out of the picture altogether.
    if (sub < 0)
        return;
    out.push_back(ShaderReplaceData{depth, sub, material, &node, &replacement, materialIndex, sortingKey, distanceSortOrder});
}

Material* MaterialOf(BaseRenderer& renderer, int index) { return renderer.GetMaterialAt(index); }

void DrawShaderReplaceData(const Matrix4x4f& worldToCamera, ShaderReplaceList& entries)
{
    if (!IsGfxDevice())
        return;
    std::sort(entries.begin(), entries.end(), &ReplaceLess);
    GfxDevice& device = GetGfxDevice();
    // Set once for the whole list; the world matrix follows for each pass.
    device.SetViewMatrix(worldToCamera.GetPtr());
    for (const ShaderReplaceData& e : entries)
    {
        device.SetObjectInverseScale(1.0f);
        BaseRenderer& renderer = *e.node->renderer;
        const int passes = e.shader->GetPassCount(e.subShaderIndex);
        for (int p = 0; p < passes; ++p)
        {
            // The renderer's properties go in before the pass is set up, and this object lives
            // until that pass has been drawn.
            CustomPropertiesOverride lent;
            renderer.ApplyCustomProperties(*e.material, e.shader, e.subShaderIndex, lent);
            const ChannelBindings* channels = e.material->SetPassWithShader(p, e.shader, e.subShaderIndex);
            // Only this pass is dropped; the later passes of the entry are still tried.
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(e.node->worldMatrix.GetPtr(), e.node->transformType);
            renderer.Render(renderer.GetSubsetIndex(e.materialIndex), *channels);
        }
    }
}
} // namespace

// The tag value is read from the material's own shader and then searched for in the replacement.
// Without a tag the answer is 0 even for a material that has no shader; with one, such a material
// gives -1.
int FindReplacementSubShader(Material& material, Shader& replacement, bool hasTag, int32_t tagID)
{
    if (!hasTag)
        return 0;
    Shader* own = material.GetShader();
    if (own != nullptr)
        own->ParseIfNeeded();
    replacement.ParseIfNeeded();
    const Prismcode::RuntimeShader* runtime = own != nullptr ? own->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return -1;
    const int32_t value = runtime->GetTag(tagID, true);
    if (value < 0)
        return -1;
    return replacement.GetSubShaderWithTagValue(tagID, value);
}

void RenderSceneShaderReplacementByTag(const std::vector<VisibleNode>& nodes, Shader* shader, const std::string& tag)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    const bool hasTag = !tag.empty();
    const int32_t tagID = hasTag ? Prismcode::GetTagID(tag) : 0;
    ShaderReplaceList entries;
    // Only a starting capacity: the list grows when more slots than this take part.
    entries.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer& renderer = *node.renderer;
        // Camera space looks down its negative z, so what lies ahead has a negative depth and the
        // nearer of two objects has the larger one, -2 against -10.
        const float depth = worldToCamera.MultiplyPoint3(node.worldAABB.m_Center).z;
        for (int m = 0; m < renderer.GetMaterialCount(); ++m)
            AddShaderReplaceData(entries, MaterialOf(renderer, m), *shader, hasTag, tagID, node, m, uint32_t(renderer.GetSortingKey()),
                                 int16_t(renderer.GetDistanceSortingOrder()), depth);
    }
    DrawShaderReplaceData(worldToCamera, entries);
}

// Each record already names a single material slot and carries its distance, so neither the slot
// loop nor the depth calculation of the node version is needed.
void RenderShaderReplacementObjects(const RenderObjectDataList& records, Shader* shader, const std::string& tag)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    const bool hasTag = !tag.empty();
    const int32_t tagID = hasTag ? Prismcode::GetTagID(tag) : 0;
    ShaderReplaceList entries;
    entries.reserve(records.size() / 4);
    for (const RenderObjectData& record : records)
    {
        BaseRenderer& renderer = *record.visibleNode->renderer;
        AddShaderReplaceData(entries, MaterialOf(renderer, record.materialIndex), *shader, hasTag, tagID, *record.visibleNode,
                             record.materialIndex, uint32_t(renderer.GetSortingKey()), int16_t(renderer.GetDistanceSortingOrder()), record.distance);
    }
    DrawShaderReplaceData(camera->GetWorldToCameraMatrix(), entries);
}
