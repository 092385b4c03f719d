/*
 * Draws the terrain's details around a camera from a cache of patch meshes, one map per render
 * mode. Render refreshes the prototypes, picks the patches near the camera, has the DetailDatabase
 * build meshes for those not yet cached, and queues the visible ones with this renderer's own
 * materials. Each Render call advances m_Frame, and patches stamped with an older value are
 * dropped when collecting. The cached meshes and the materials belong to this class and are
 * destroyed by it.
 */
#include "Runtime/Terrain/DetailRenderer.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr int kDetailMaterialHideFlags = 13;
constexpr const char* kDetailShaderNames[DetailRenderer::kRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};
constexpr const char* kDetailMissingShadersMessage =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";

Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Vectors too short to give a direction become zero, which avoids dividing by zero.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.00001f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

// Makes one material per render mode, with "Diffuse" standing in for a shader that can't be found.
// The error is logged once after the loop, however many shaders are missing.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex), m_Position(position)
{
    static const int32_t cutoffID = FastPropertyName("_Cutoff").index;
    bool missing = false;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = FindDetailShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            missing = true;
            shader = FindDetailShader("Diffuse");
        }
        Material* material = Material::CreateMaterial(shader, kDetailMaterialHideFlags);
        if (material == nullptr)
            continue;
        material->SetFloat(cutoffID, 0.375f);
        // The instance ID is kept instead of a pointer, so GetMaterial yields null, not a dangling
        // pointer, if the material has been destroyed elsewhere.
        m_MaterialIDs[mode] = material->GetInstanceID();
    }
    if (missing)
        ErrorString(kDetailMissingShadersMessage);
}

DetailRenderer::~DetailRenderer()
{
    ReleaseResources();
}

Material* DetailRenderer::GetMaterial(int renderMode) const
{
    if (renderMode < 0 || renderMode >= kRenderModeCount || m_MaterialIDs[renderMode] == 0)
        return nullptr;
    return dynamic_cast<Material*>(Object::FindObjectByInstanceID(m_MaterialIDs[renderMode]));
}

// Frees the mesh but leaves the map entry to the caller. Clearing initialized makes GetRenderPatch
// build the mesh again if the entry stays.
void DetailRenderer::DestroyPatch(DetailRenderPatch& patch)
{
    if (patch.mesh != nullptr)
    {
        Object::DestroyImmediate(patch.mesh);
        patch.mesh = nullptr;
    }
    patch.initialized = false;
}

// Also run by the destructor. Zeroing the IDs and clearing the maps makes a repeated call
// harmless.
void DetailRenderer::ReleaseResources()
{
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        if (Material* material = GetMaterial(mode))
            Object::DestroyImmediate(material);
        m_MaterialIDs[mode] = 0;
        for (auto& entry : m_Patches[mode])
            DestroyPatch(entry.second);
        m_Patches[mode].clear();
    }
}

void DetailRenderer::ResetAllPatches()
{
    for (PatchMap& patches : m_Patches)
    {
        for (auto& entry : patches)
            DestroyPatch(entry.second);
        patches.clear();
    }
}

// Drops the meshes of patches the database marks dirty, so the next request rebuilds them. The
// dirty flag is read and not reset here.
void DetailRenderer::RemoveChangedPatches()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    DetailDatabase& db = data->GetDetailDatabase();
    for (PatchMap& patches : m_Patches)
        for (auto it = patches.begin(); it != patches.end();)
            if (db.IsPatchChanged(it->second.x, it->second.y))
            {
                DestroyPatch(it->second);
                it = patches.erase(it);
            }
            else
                ++it;
}

// Returns the cached patch, building its mesh on first use. A null mesh is cached too, so a patch
// with nothing to draw in this mode isn't rebuilt on each call. Density and terrain size matter
// just when the mesh is built; a cached one keeps the values it was made with until it is dropped.
DetailRenderPatch& DetailRenderer::GetRenderPatch(int x, int y, int renderMode, float density)
{
    TerrainData* data = m_TerrainData;
    const int pc = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    DetailRenderPatch& patch = m_Patches[renderMode][int32_t(uint32_t(x) + uint32_t(y) * uint32_t(pc))];
    if (!patch.initialized)
    {
        patch.mesh = data != nullptr ? data->GetDetailDatabase().CreatePatchMesh(x, y, m_TerrainSize, renderMode, density) : nullptr;
        patch.empty = patch.mesh == nullptr;
        patch.x = x;
        patch.y = y;
        patch.initialized = true;
    }
    patch.lastRequestedFrame = m_Frame;
    return patch;
}

// Finds the camera-facing axes for billboards: world up is taken into camera space, its depth part
// is removed, and the rest is turned back. An unrotated camera gives up (0, 1, 0) and right (1, 0,
// 0). Looking straight up or down leaves nothing to normalize, and both axes become zero.
void DetailRenderer::ComputeBillboardAxes(const Quaternionf& rotation, Vector3f& up, Vector3f& right)
{
    // The conjugate is the inverse for a unit quaternion, which the rotation must be.
    const Quaternionf inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    Vector3f local = RotateVectorByQuat(inverse, Vector3f(0.0f, 1.0f, 0.0f));
    local.z = 0.0f;
    up = NormalizedOrZero(RotateVectorByQuat(rotation, local));
    const Vector3f back = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, -1.0f));
    right = NormalizedOrZero(Vector3f(back.y * up.z - back.z * up.y, back.z * up.x - back.x * up.z, back.x * up.y - back.y * up.x));
}

// Gives the inclusive range of patches within reach along one axis. The initial 0 to -1 is an
// empty range, so the caller's loops don't run when this returns early.
void DetailRenderer::NearRange(int patchCount, float camera, float size, float distance, int& first, int& last)
{
    first = 0;
    last = -1;
    // A distance or terrain size that is not positive and finite draws
    // nothing.
    if (patchCount <= 0 || !(distance > 0.0f) || !std::isfinite(distance) || !(size > 0.0f) || !std::isfinite(size))
        return;
    // In double and clamped, so that a tiny or zero terrain size never
    // reaches an int as infinity.
    const double pc = patchCount;
    // The centre is the patch border nearest the camera, and the extra 1 in reach makes up for
    // that rounding. With 16 patches over 200 units, a camera at 100 and distance 50, centre is 8
    // and reach 5, giving patches 3 to 13.
    const double centre = std::floor(pc * double(camera) / double(size) + 0.5);
    const double reach = std::ceil(pc * double(distance) / double(size)) + 1.0;
    const double lo = std::max(centre - reach, 0.0);
    const double hi = std::min(centre + reach, pc - 1.0);
    // Not a number (an infinite centre and reach) fails this too.
    if (!(lo <= hi && lo >= 0.0 && hi <= pc - 1.0))
        return;
    first = int(lo);
    last = int(hi);
}

void DetailRenderer::Render(Camera& camera, float detailDistance, int layer, float density, bool collect)
{
    static const int32_t mainTexID = FastPropertyName("_MainTex").index;
    static const int32_t maxDistanceSqrID = FastPropertyName("_maxDistanceSqr").index;
    static const int32_t cameraPositionID = FastPropertyName("_CameraPosition").index;
    static const int32_t waveAndDistanceID = FastPropertyName("_WaveAndDistance").index;
    static const int32_t wavingTintID = FastPropertyName("_WavingTint").index;
    static const int32_t cameraRightID = FastPropertyName("_CameraRight").index;
    static const int32_t cameraUpID = FastPropertyName("_CameraUp").index;

    density = density < 0.0f ? 0.0f : std::min(density, 1.0f);
    // A density that is not a number passes through the clamp above unchanged and is caught here.
    if (!(density == density))
        density = 0.0f;
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    DetailDatabase& db = data->GetDetailDatabase();
    const TimeManager* time = GetTimeManagerPtr();
    // The clock and m_Frame advance once per call, even when the grid is empty. A delta of 0.02 at
    // strength 0.5 adds 0.0005.
    m_WavingClock += (time != nullptr ? time->GetDeltaTime() : 0.0f) * db.GetWavingGrassStrength() * 0.05f;
    ++m_Frame;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int pc = db.GetPatchCount();
    if (pc == 0)
        return;

    // Must come before any mesh is built, as meshes copy the prototypes' atlas uvs, and before the
    // atlas is handed to the materials, as this call may create it.
    db.RefreshPrototypesIfChanged();
    for (int mode = 0; mode < kRenderModeCount; ++mode)
        if (Material* material = GetMaterial(mode); material != nullptr && material->HasProperty(mainTexID))
            material->SetTexture(mainTexID, db.GetAtlasTexture());

    const Transform* transform = camera.GetGameObject().QueryComponentOfType<Transform>();
    const Vector3f world = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // The camera relative to the terrain's origin, the space in which patch meshes and their
    // bounds are given.
    const Vector3f c(world.x - m_Position.x, world.y - m_Position.y, world.z - m_Position.z);

    int firstX = 0, lastX = -1, firstZ = 0, lastZ = -1;
    NearRange(pc, c.x, m_TerrainSize.x, detailDistance, firstX, lastX);
    NearRange(pc, c.z, m_TerrainSize.z, detailDistance, firstZ, lastZ);
    const float d2 = detailDistance * detailDistance;

    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    Material* billboard = GetMaterial(0);
    const bool billboardSupported = billboard != nullptr && billboard->GetShader() != nullptr && billboard->GetShader()->IsSupported();
    // Without a supported billboard shader mode 0 is left out, so no mode 0 patches are requested.
    const int firstMode = billboardSupported ? 0 : 1;

    const auto visit = [&](int x, int y, bool inRange) {
        if (db.IsPatchEmpty(x, y))
            return;
        for (int mode = firstMode; mode < kRenderModeCount; ++mode)
        {
            DetailRenderPatch& patch = GetRenderPatch(x, y, mode, density);
            // Cleared before the tests so that a result from an earlier call can't queue the patch
            // now.
            patch.visible = false;
            if (patch.mesh == nullptr || !inRange)
                continue;
            const AABB& bounds = patch.mesh->GetBounds();
            // The near range is a rectangle of patches; measuring to the closest point of the
            // bounds trims it to the true distance.
            if (SqrDistancePointAABB(c, bounds) > d2)
                continue;
            // The frustum planes come from the world-to-clip matrix, so the bounds are moved into
            // world space for this test.
            const AABB worldBounds(bounds.m_Center + m_Position, bounds.m_Extent);
            patch.visible = IntersectAABBFrustum(worldBounds, planes);
        }
    };
    // When collecting, just the near range is requested, which lets the cleanup at the end drop
    // the rest. Otherwise the whole grid is visited: meshes are built even for patches out of
    // range, and those are marked invisible.
    if (collect)
    {
        for (int y = firstZ; y <= lastZ; ++y)
            for (int x = firstX; x <= lastX; ++x)
                visit(x, y, true);
    }
    else
    {
        for (int y = 0; y < pc; ++y)
            for (int x = 0; x < pc; ++x)
                visit(x, y, x >= firstX && x <= lastX && y >= firstZ && y <= lastZ);
    }

    Vector3f up, right;
    ComputeBillboardAxes(transform != nullptr ? transform->GetRotation() : Quaternionf::identity(), up, right);
    const ColorRGBAf& tint = db.GetWavingGrassTint();
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        ShaderPropertyBlock& block = m_Properties[mode];
        block.Clear();
        block.AddPropertyFloat(maxDistanceSqrID, d2);
        const float cameraPosition[4] = {c.x, c.y, c.z, 1.0f / d2};
        block.AddPropertyVector(cameraPositionID, cameraPosition);
        // Mode 1 gets a wave amount of 0, so its details receive no sway. In the others the
        // default amount 0.5 becomes 3 and the default speed 0.5 becomes 0.2.
        const float wave[4] = {m_WavingClock, db.GetWavingGrassSpeed() * 0.4f, mode == 1 ? 0.0f : db.GetWavingGrassAmount() * 6.0f, d2};
        block.AddPropertyVector(waveAndDistanceID, wave);
        block.AddPropertyColor(wavingTintID, tint);
        const float upVector[4] = {up.x, up.y, up.z, 0.0f};
        block.AddPropertyVector(cameraUpID, upVector);
        const float rightVector[4] = {right.x, right.y, right.z, 0.0f};
        block.AddPropertyVector(cameraRightID, rightVector);
    }

    Matrix4x4f matrix;
    // A translation is enough, as the vertices are already scaled to the terrain's size.
    matrix.SetTranslate(m_Position);
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Material* material = GetMaterial(mode);
        if (material == nullptr)
            continue;
        for (auto& entry : m_Patches[mode])
        {
            if (!entry.second.visible || entry.second.mesh == nullptr)
                continue;
            IntermediateRenderer* queued = AddMeshIntermediateRenderer(matrix, entry.second.mesh, PPtr<Material>(material), layer, false, true, 0, &camera);
            // The cast also fails on null, so a mesh that was not queued is skipped.
            if (auto* renderer = dynamic_cast<MeshIntermediateRenderer*>(queued))
            {
                renderer->SetCustomProperties(m_Properties[mode]);
                renderer->SetLightmapIndexInt(m_LightmapIndex);
            }
        }
    }

    if (!collect)
        return;
    for (PatchMap& patches : m_Patches)
        for (auto it = patches.begin(); it != patches.end();)
        {
            // Each patch requested in this call carries the current m_Frame, so a smaller value
            // means it was not visited.
            if (it->second.lastRequestedFrame < m_Frame)
            {
                DestroyPatch(it->second);
                it = patches.erase(it);
            }
            else
                ++it;
        }
}
