#pragma once
#include <cstdint>
#include <map>
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

// One cached detail patch of one render mode.
struct DetailRenderPatch
{
    Mesh* mesh = nullptr;
    bool visible = false;
    bool empty = false;
    bool initialized = false;
    int32_t lastRequestedFrame = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The grass and small meshes of one terrain for one camera: a mesh per
// detail patch and render mode, built once by the detail database, culled
// per patch and queued into the camera's intermediate renderers with the
// waving-grass values of the camera.
class DetailRenderer
{
public:
    static constexpr int kRenderModeCount = 3;
    using PatchMap = std::map<int32_t, DetailRenderPatch>;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // One frame: `detailDistance` in world units, `density` clamped to
    // 0..1; with `collect` set, patches not visited this frame are freed.
    void Render(Camera& camera, float detailDistance, int layer, float density, bool collect);
    DetailRenderPatch& GetRenderPatch(int x, int y, int renderMode, float density);
    void ResetAllPatches();
    void RemoveChangedPatches();
    void ReleaseResources();

    Material* GetMaterial(int renderMode) const;
    const PatchMap& GetPatches(int renderMode) const { return m_Patches[renderMode]; }
    const ShaderPropertyBlock& GetProperties(int renderMode) const { return m_Properties[renderMode]; }
    int GetFrame() const { return m_Frame; }
    float GetWavingClock() const { return m_WavingClock; }

    // The billboard axes of a camera with this rotation: world up seen in
    // the camera's plane, and the right vector across it and the view
    // direction; zero vectors when the camera looks straight up or down.
    static void ComputeBillboardAxes(const Quaternionf& cameraRotation, Vector3f& up, Vector3f& right);
    // The near range [first, last] of patch indices on one axis for a camera
    // at `camera` (terrain space, along that axis); empty (last < first)
    // for a distance or a terrain size that is not positive and finite.
    static void NearRange(int patchCount, float camera, float size, float distance, int& first, int& last);

private:
    void DestroyPatch(DetailRenderPatch& patch);

    int32_t m_MaterialIDs[kRenderModeCount] = {0, 0, 0};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t m_LightmapIndex = -1;
    PatchMap m_Patches[kRenderModeCount];
    Vector3f m_Position;
    int32_t m_Frame = 0;
    float m_WavingClock = 0.0f;
    ShaderPropertyBlock m_Properties[kRenderModeCount];
};
