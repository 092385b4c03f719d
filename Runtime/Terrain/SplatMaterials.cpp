/*
 * Keeps a set of shaders and owned materials in step with a terrain's splats and an optional
 * template material. A request for either kind of material first runs SetupShaders, which settles
 * the shaders and drops everything when the template has changed. It then finds each owned
 * material by its instance ID, creates it if it is gone, copies the template and sets the
 * terrain's own textures last. Pointer and ID are stored as a pair, and the pointer is used only
 * after Alive has refreshed it.
 */
#include "Runtime/Terrain/SplatMaterials.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int kSplatMaterialHideFlags = 13;
constexpr const char* kMissingShadersMessage =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";

Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// The owned material, or null when something else destroyed it; looked up
// by its instance ID, so a destroyed one is never touched.
Material* Alive(Material*& material, int32_t& instanceID)
{
    // The dynamic_cast also gives null when the ID now belongs to an object of another type.
    material = instanceID != 0 ? dynamic_cast<Material*>(Object::FindObjectByInstanceID(instanceID)) : nullptr;
    if (material == nullptr)
        instanceID = 0;
    return material;
}

// A null material stores ID 0, which Alive reads as nothing owned.
void Own(Material*& slot, int32_t& instanceID, Material* material)
{
    slot = material;
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
}

// Goes through Alive so that a material destroyed elsewhere is not destroyed again. Both halves of
// the pair are cleared, so a repeated call does nothing.
void DestroyOwned(Material*& material, int32_t& instanceID)
{
    if (Alive(material, instanceID) != nullptr)
        Object::DestroyImmediate(material);
    material = nullptr;
    instanceID = 0;
}

// Must run before the terrain's textures are set, so that those win over what the template holds
// for the same properties.
void CopyTemplate(Material& material, Material& materialTemplate)
{
    material.CopyPropertiesFromMaterial(materialTemplate);
    material.SetShaderKeywords(materialTemplate.GetShaderKeywords());
}

// Whether the material binds a texture to the property: read from its live
// sheet, which holds what was set at run time.
bool BindsTexture(Material& material, int32_t name)
{
    const Prismcode::PropertySheet* sheet = material.GetProperties();
    const Prismcode::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
    return env != nullptr && env->GetAssignedTextureID() != 0;
}

int32_t PropertyID(const std::string& name) { return FastPropertyName(name.c_str()).index; }
} // namespace

SplatMaterials::SplatMaterials(TerrainData* terrainData) : m_TerrainData(terrainData) {}

SplatMaterials::~SplatMaterials() { Release(); }

// Clearing the base-map shader is what makes the next SetupShaders look all three up again.
void SplatMaterials::Release()
{
    m_BaseMapShader = PPtr<Shader>();
    m_FirstPassShader = PPtr<Shader>();
    m_AddPassShader = PPtr<Shader>();
    for (int k = 0; k < kMaxPasses; ++k)
        DestroyOwned(m_PassMaterials[k], m_PassMaterialIDs[k]);
    DestroyOwned(m_BaseMapMaterial, m_BaseMapMaterialID);
    m_MaterialTemplate = PPtr<Material>();
}

void SplatMaterials::SetupShaders(Material* materialTemplate)
{
    // The second test catches a template that was destroyed: its reference resolves to null, just
    // like a null argument, but still carries a nonzero ID.
    if (materialTemplate != m_MaterialTemplate.Get() || (materialTemplate == nullptr && m_MaterialTemplate.GetInstanceID() != 0))
    {
        Release();
        // Comes after Release, which clears this field.
        m_MaterialTemplate = PPtr<Material>(materialTemplate);
    }
    // While the base-map shader is loaded the earlier lookup stands. If none was found, the lookup
    // runs again on the next request.
    if (m_BaseMapShader.Get() != nullptr)
        return;
    Shader* firstPass = nullptr;
    Shader* addPass = nullptr;
    Shader* baseMap = nullptr;
    if (materialTemplate != nullptr)
        if (Shader* shader = materialTemplate->GetShader())
        {
            // The template's shader draws the first pass itself. A dependency that comes back null
            // is filled in by name below.
            firstPass = shader;
            addPass = shader->GetDependency("AddPassShader");
            baseMap = shader->GetDependency("BaseMapShader");
        }
    if (baseMap == nullptr)
        baseMap = FindShaderByName("Diffuse");
    if (firstPass == nullptr)
        firstPass = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (addPass == nullptr)
        addPass = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    // The message is logged even when "Diffuse" can stand in for the missing pass shader.
    if (firstPass == nullptr || addPass == nullptr)
    {
        Shader* diffuse = FindShaderByName("Diffuse");
        if (firstPass == nullptr)
            firstPass = diffuse;
        if (addPass == nullptr)
            addPass = diffuse;
        ErrorString(kMissingShadersMessage);
    }
    m_FirstPassShader = PPtr<Shader>(firstPass);
    m_AddPassShader = PPtr<Shader>(addPass);
    m_BaseMapShader = PPtr<Shader>(baseMap);
}

// Pass 0 uses the first-pass shader and later passes the add-pass one. If a new material's actual
// queue is 2000, pass 2 gets 2002.
Material* SplatMaterials::CreatePassMaterial(int pass)
{
    Shader* shader = pass == 0 ? m_FirstPassShader.Get() : m_AddPassShader.Get();
    Material* material = Material::CreateMaterial(shader, kSplatMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    // Passes draw in order, each after the one before.
    material->SetCustomRenderQueue(pass + material->GetActualRenderQueue());
    return material;
}

// Walks the splats and changes material at every fourth. With 6 splats, i = 5 lands in pass 1,
// channel 1, and passCount ends at 2. The array returned is the member itself, so it lives no
// longer than this object.
Material** SplatMaterials::GetSplatMaterials(Material* materialTemplate, int& passCount)
{
    SetupShaders(materialTemplate);
    passCount = 0;
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return m_PassMaterials;
    SplatDatabase& splats = data->GetSplatDatabase();
    const std::vector<SplatPrototype>& prototypes = splats.GetSplatPrototypes();
    // The limit is applied in size_t, before narrowing, so a huge count cannot turn into a
    // negative n.
    const int n = int(std::min<size_t>(prototypes.size(), size_t(kMaxPasses) * kSplatsPerPass));
    const Heightmap& heightmap = data->GetHeightmap();
    // W samples span W - 1 cells: 513 samples at a scale of 2 make 1024 units.
    const float sizeX = heightmap.GetScale().x * float(heightmap.GetWidth() - 1);
    const float sizeZ = heightmap.GetScale().z * float(heightmap.GetLength() - 1);
    static const int32_t mainTexID = FastPropertyName("_MainTex").index;
    static const int32_t controlID = FastPropertyName("_Control").index;
    Material* current = nullptr;
    // Runs at least once, so a terrain without splats still gets a first-pass material.
    for (int i = 0; i < std::max(n, 1); ++i)
    {
        const int pass = i / kSplatsPerPass;
        const int channel = i - kSplatsPerPass * pass;
        if (channel == 0)
        {
            Material*& slot = m_PassMaterials[pass];
            if (Alive(slot, m_PassMaterialIDs[pass]) == nullptr)
                Own(slot, m_PassMaterialIDs[pass], CreatePassMaterial(pass));
            current = slot;
            // Counted before the null test, so the last counted entry may be null when its
            // material could not be created.
            passCount = pass + 1;
            if (current == nullptr)
                break;
            if (materialTemplate != nullptr)
                CopyTemplate(*current, *materialTemplate);
            if (current->HasProperty(mainTexID))
                current->SetTexture(mainTexID, splats.GetBaseMap());
            // A shader without this tag value takes no splat textures. The loop ends here, leaving
            // this pass as the last, with the base map as its main texture if it has that
            // property.
            if (current->GetTag("SplatCount", false, "") != "4")
                break;
            // One alpha texture serves the four splats of a pass, so the pass number is its index.
            current->SetTexture(controlID, n > 0 ? splats.GetAlphaTexture(pass) : nullptr);
        }
        const int32_t splatID = PropertyID("_Splat" + std::to_string(channel));
        const int32_t normalID = PropertyID("_Normal" + std::to_string(channel));
        if (current->HasProperty(splatID))
        {
            // False only in the single round run without splats, which clears the slot instead.
            if (i < n)
            {
                const SplatPrototype& splat = prototypes[size_t(i)];
                const float tileX = SplatDatabase::SaneTileSize(splat.tileSize.x);
                const float tileZ = SplatDatabase::SaneTileSize(splat.tileSize.y);
                current->SetTexture(splatID, splat.texture.Get());
                // The scale is the number of repeats across the terrain: 1024 units with a tile of
                // 16 give 64. The offset is likewise in tiles, so 4 units become 0.25. The y of
                // the tile size runs along the terrain's z.
                current->SetTextureScale(splatID, Vector2f(sizeX / tileX, sizeZ / tileZ));
                current->SetTextureOffset(splatID, Vector2f(splat.tileOffset.x / tileX, splat.tileOffset.y / tileZ));
            }
            else
                current->SetTexture(splatID, nullptr);
        }
        if (current->HasProperty(normalID))
            current->SetTexture(normalID, i < n ? prototypes[size_t(i)].normalMap.Get() : nullptr);
    }
    return m_PassMaterials;
}

Material* SplatMaterials::GetBaseMapMaterial(Material* materialTemplate)
{
    SetupShaders(materialTemplate);
    static const int32_t mainTexID = FastPropertyName("_MainTex").index;
    TerrainData* data = m_TerrainData;
    Texture2D* baseMap = data != nullptr ? data->GetSplatDatabase().GetBaseMap() : nullptr;
    // Without a template the texture is set only at creation, so a material with none bound is
    // replaced to pick up the current base map. Alive also rewrites the member, which lets the
    // null test below notice a material destroyed elsewhere.
    if (Alive(m_BaseMapMaterial, m_BaseMapMaterialID) != nullptr && !BindsTexture(*m_BaseMapMaterial, mainTexID))
        DestroyOwned(m_BaseMapMaterial, m_BaseMapMaterialID);
    if (m_BaseMapMaterial == nullptr)
    {
        Own(m_BaseMapMaterial, m_BaseMapMaterialID, Material::CreateMaterial(m_BaseMapShader.Get(), kSplatMaterialHideFlags));
        if (m_BaseMapMaterial == nullptr)
            return nullptr;
        m_BaseMapMaterial->SetTexture(mainTexID, baseMap);
    }
    if (materialTemplate != nullptr)
    {
        CopyTemplate(*m_BaseMapMaterial, *materialTemplate);
        // Set again because the copy may have replaced it with the template's own main texture.
        m_BaseMapMaterial->SetTexture(mainTexID, baseMap);
    }
    return m_BaseMapMaterial;
}
