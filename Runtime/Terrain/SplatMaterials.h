#pragma once
#include <cstdint>
#include "Runtime/Objects/PPtr.h"

class Material;
class Shader;
class TerrainData;

// The materials one per-camera terrain renderer draws with: a pass material
// for every four splats within the basemap distance and the base-map
// material beyond it. Textures, tiling and the template's properties are
// applied again on every request, so edits show without a rebuild.
class SplatMaterials
{
public:
    // At most this many passes of four splats; splats past 128 are not drawn.
    static constexpr int kMaxPasses = 32;
    static constexpr int kSplatsPerPass = 4;

    explicit SplatMaterials(TerrainData* terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // Finds the three shaders: from the template's shader and its
    // "AddPassShader" and "BaseMapShader" dependencies, else by name, else
    // "Diffuse". A changed template releases everything first.
    void SetupShaders(Material* materialTemplate);
    // The pass materials, updated for this frame, and their number.
    Material** GetSplatMaterials(Material* materialTemplate, int& passCount);
    Material* GetBaseMapMaterial(Material* materialTemplate);
    void Release();

    Shader* GetFirstPassShader() const { return m_FirstPassShader.Get(); }
    Shader* GetAddPassShader() const { return m_AddPassShader.Get(); }
    Shader* GetBaseMapShader() const { return m_BaseMapShader.Get(); }

private:
    Material* CreatePassMaterial(int pass);

    PPtr<TerrainData> m_TerrainData;
    // Held by reference: an unloaded shader is looked up again.
    PPtr<Shader> m_BaseMapShader;
    PPtr<Shader> m_FirstPassShader;
    PPtr<Shader> m_AddPassShader;
    Material* m_PassMaterials[kMaxPasses] = {};
    Material* m_BaseMapMaterial = nullptr;
    int32_t m_PassMaterialIDs[kMaxPasses] = {};
    int32_t m_BaseMapMaterialID = 0;
    PPtr<Material> m_MaterialTemplate;
};
