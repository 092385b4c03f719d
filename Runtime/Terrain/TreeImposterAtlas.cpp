/*
 * Draws the tree prototypes, as seen from the viewer's direction, side by side into one texture
 * for billboards. The constructor divides the strip and makes a plain and a mipmapped texture plus
 * a disabled orthographic camera. UpdateImposters then compares the viewer's pitch and yaw with
 * those last drawn: a turn redraws into the plain texture, and enough still calls lead to one
 * redraw into the mipmapped one. Its result says whether the current texture was switched, not
 * whether anything was drawn. Textures and camera are also kept by instance ID, so that their loss
 * elsewhere can be noticed.
 */
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int kAtlasHideFlags = 13;
constexpr float kAtlasPi = 3.14159265358979f;

// The difference of two angles brought into (-pi, pi].
float WrapTurnAngle(float difference)
{
    // fmod leaves a value between -2 pi and 2 pi, so one correction is enough. A turn from 6.2 to
    // 0.1 gives -6.1, which becomes about 0.18.
    difference = std::fmod(difference, 2.0f * kAtlasPi);
    if (difference > kAtlasPi)
        difference -= 2.0f * kAtlasPi;
    else if (difference <= -kAtlasPi)
        difference += 2.0f * kAtlasPi;
    return difference;
}

RenderTexture* MakeAtlasTexture(int width, int height, bool mipMaps)
{
    auto* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The settings are made before AwakeFromLoad, which completes an object produced in code.
    // Render later creates the surfaces if they are missing.
    texture->Reset();
    texture->SetHideFlags(kAtlasHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->SetMipMap(mipMaps);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

template<class T>
T* AtlasObject(int32_t instanceID)
{
    // An ID of 0 stands for an object that was never made. The lookup gives null for one destroyed
    // meanwhile, where a stored pointer would dangle.
    return instanceID != 0 ? dynamic_cast<T*>(Object::FindObjectByInstanceID(instanceID)) : nullptr;
}
} // namespace

// Shares the strip's width in proportion to each tree's width at full atlas height. Trees wider
// than tall count as square, and each adds one spare texel to the total. An empty list gives a
// width of 1 and no rectangles.
int TreeImposterAtlas::ComputeLayout(const std::vector<float>& aspectRatios, std::vector<Rectf>& rectangles)
{
    float total = 0.0f;
    for (float aspect : aspectRatios)
        total += float(kAtlasHeight) * std::min(aspect, 1.0f) + 1.0f;
    // A width of at least one texel, whatever the ratios hold.
    const int e = std::isfinite(total) && total >= 1.0f ? int(std::min(total, float(1 << 20)) + 0.5f) : 1;
    // Finds the smallest power of two not below e, then takes the nearer of it and its half. 300
    // lies between 256 and 512 and becomes 256; 400 becomes 512, and so does 384 in the middle.
    // The width limit is applied last.
    int f = 1;
    while (f < e)
        f <<= 1;
    const int width = std::min(e - f / 2 < f - e ? f / 2 : f, int(kMaximumWidth));
    rectangles.assign(aspectRatios.size(), Rectf());
    const float texel = 1.0f / float(width);
    float r = 0.0f;
    for (size_t i = 0; i < aspectRatios.size(); ++i)
    {
        // The total includes the spare texels, so the shares add up to slightly less than 1 and
        // the last rectangle stays inside the texture.
        const float share = float(kAtlasHeight) * std::min(aspectRatios[i], 1.0f) / total;
        // One texel is left free on either side, so that filtering at the edge does not pick up
        // the neighbouring tree.
        rectangles[i] = Rectf(r + texel, 0.0f, share - 2.0f * texel, 1.0f);
        r += share;
    }
    return width;
}

void TreeImposterAtlas::ComputeBillboardParams(float pitch, float& first, float& second)
{
    // The pitch comes in radians. Degrees above 90 are read as a turn the other way, so 350
    // becomes -10.
    float p = pitch * (180.0f / kAtlasPi);
    if (p > 90.0f)
        p -= 360.0f;
    // Grows from 0 for a level view through 0.5 at 60 degrees to 1 at 90, alike for looking up and
    // down.
    first = 1.0f - std::cos(p * (kAtlasPi / 180.0f));
    const float a = std::fabs(p);
    if (a < 40.0f)
        second = 0.0f;
    else
    {
        // A smooth step from 0 at 40 degrees to 1 at 90. At 65 degrees x is 0.5 and the result
        // 0.75 - 0.25 = 0.5. The floor of 0.1 below applies to flat views as well.
        const float x = std::clamp((a - 40.0f) / 50.0f, 0.0f, 1.0f);
        second = 3.0f * x * x - 2.0f * x * x * x;
    }
    second = std::max(second, 0.1f);
}

// The infinite angles fail the finite tests in UpdateImposters, so a view cannot count as still
// before something was drawn. The rectangles are laid out only here, from the aspect ratios of the
// moment; changed prototypes need a new atlas.
TreeImposterAtlas::TreeImposterAtlas(TreeDatabase& database)
    : m_Database(database), m_LastPitch(std::numeric_limits<float>::infinity()), m_LastYaw(std::numeric_limits<float>::infinity())
{
    if (!RenderTexture::IsEnabled())
        return;
    m_UsesRenderTextures = true;
    std::vector<float> aspects;
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        aspects.push_back(prototype.treeAspectRatio);
    const int width = ComputeLayout(aspects, m_Rectangles);
    m_PlainTexture = MakeAtlasTexture(width, m_AtlasHeight, false);
    m_MipMappedTexture = MakeAtlasTexture(width, m_AtlasHeight, true);
    m_PlainTextureID = m_PlainTexture != nullptr ? m_PlainTexture->GetInstanceID() : 0;
    m_MipMappedTextureID = m_MipMappedTexture != nullptr ? m_MipMappedTexture->GetInstanceID() : 0;

    GameObject& go = CreateGameObjectWithComponentList("Imposter Camera", true, kAtlasHideFlags, "Transform", "Camera", nullptr);
    m_CameraObjectID = go.GetInstanceID();
    m_Camera = go.QueryComponentOfType<Camera>();
    if (m_Camera == nullptr)
        return;
    m_CameraID = m_Camera->GetInstanceID();
    m_Camera->SetHideFlags(kAtlasHideFlags);
    m_Camera->SetTargetTexture(m_MipMappedTexture);
    m_Camera->SetClearFlags(Camera::kSolidColor);
    // Alpha 0 leaves the texels that no tree covers transparent.
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    m_Camera->SetCullingMask(0);
    // It draws only what the atlas hands it, never the scene by itself.
    m_Camera->SetEnabled(false);
}

// The camera goes first, so that it never outlives the texture it targets. Going by ID skips what
// has already been destroyed.
TreeImposterAtlas::~TreeImposterAtlas()
{
    if (GameObject* go = AtlasObject<GameObject>(m_CameraObjectID))
        DestroyObjectChecked(go, true);
    for (int32_t id : {m_PlainTextureID, m_MipMappedTextureID})
        if (RenderTexture* texture = AtlasObject<RenderTexture>(id))
            DestroyObjectChecked(texture, true);
}

Camera* TreeImposterAtlas::GetCamera() const { return AtlasObject<Camera>(m_CameraID); }

RenderTexture* TreeImposterAtlas::GetCurrentTexture() const
{
    return AtlasObject<RenderTexture>(m_OnMipMappedTexture ? m_MipMappedTextureID : m_PlainTextureID);
}

bool TreeImposterAtlas::UpdateImposters(const Camera& viewer)
{
    Camera* camera = GetCamera();
    if (!m_UsesRenderTextures || camera == nullptr)
        return false;
    if (IsGfxDevice() && !GetGfxDevice().IsInsideFrame())
        GetGfxDevice().BeginFrame();
    const GameObject* viewerObject = viewer.GetGameObjectPtr();
    const Transform* transform = viewerObject != nullptr ? viewerObject->QueryTransform() : nullptr;
    const Vector3f angles = transform != nullptr ? QuaternionToEulerAngles(transform->GetRotation()) : Vector3f(0.0f, 0.0f, 0.0f);
    // Tested before the angles are compared, so this redraw also takes in a turn made since the
    // last call. It happens once per still spell, because the flag stays set until a turn leads
    // back to the plain texture.
    if (m_StillFrames >= kStillFramesForMipMaps && !m_OnMipMappedTexture)
    {
        camera->SetTargetTexture(AtlasObject<RenderTexture>(m_MipMappedTextureID));
        m_OnMipMappedTexture = true;
        m_LastPitch = angles.x;
        m_LastYaw = angles.y;
        Render();
        return true;
    }
    RenderTexture* current = GetCurrentTexture();
    // A texture that lost its surfaces is redrawn even for a still viewer. The angles are compared
    // with the last drawing and not with the last call, so a slow turn adds up until it reaches
    // the threshold.
    if (current != nullptr && current->IsCreated() && std::isfinite(m_LastPitch) && std::isfinite(m_LastYaw) &&
        std::fabs(WrapTurnAngle(angles.x - m_LastPitch)) < kTurnThreshold && std::fabs(WrapTurnAngle(angles.y - m_LastYaw)) < kTurnThreshold)
    {
        ++m_StillFrames;
        return false;
    }
    m_StillFrames = 0;
    bool changed = false;
    // While the view turns, drawing goes to the texture without mip levels, which would otherwise
    // have to be filled each time.
    if (m_OnMipMappedTexture)
    {
        camera->SetTargetTexture(AtlasObject<RenderTexture>(m_PlainTextureID));
        m_OnMipMappedTexture = false;
        changed = true;
    }
    m_LastPitch = angles.x;
    m_LastYaw = angles.y;
    Render();
    return changed;
}

void TreeImposterAtlas::Render()
{
    ++m_RenderCount;
    Camera* camera = m_Camera;
    GameObject* go = camera->GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    // The viewer's roll is left out, so the trees stand upright in the atlas.
    transform->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(m_LastPitch, m_LastYaw, 0.0f)));
    // Taken after the rotation is set. RenderPrototype moves the camera but does not turn it, so
    // the rotation part holds for each prototype.
    m_CameraToWorld = camera->GetCameraToWorldMatrix();
    RenderManager& manager = GetRenderManager();
    Camera* previous = manager.GetCurrentCamera();
    RenderTexture* previousTarget = RenderTexture::GetActive();
    // Created on first use: a target without surfaces cannot be cleared.
    RenderTexture::CreateIfNeeded(GetCurrentTexture());
    manager.SetCurrentCamera(camera);
    // The whole texture is cleared once through the full viewport. The prototypes then draw
    // without clearing, or each would wipe out those before it.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetClearFlags(Camera::kSolidColor);
    camera->StandaloneSetup();
    camera->Clear();
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    // The second bound covers prototypes added after the rectangles were laid out.
    for (size_t i = 0; i < m_Database.GetPrototypes().size() && i < m_Rectangles.size(); ++i)
        RenderPrototype(int(i));
    // Back to where the viewing camera draws.
    if (previous != nullptr)
        previous->StandaloneSetup();
    else
    {
        // With no viewing camera to set up again, the render target is put back by hand.
        manager.SetCurrentCamera(nullptr);
        RenderTexture::SetActive(previousTarget);
    }
}

void TreeImposterAtlas::RenderPrototype(int index)
{
    const TreeDatabase::Prototype& prototype = m_Database.GetPrototypes()[size_t(index)];
    Mesh* mesh = prototype.mesh.Get();
    if (prototype.imposterMaterials.empty() || mesh == nullptr)
        return;
    Camera* camera = m_Camera;
    Transform* transform = camera->GetGameObjectPtr()->QueryTransform();
    const float height = prototype.treeHeight;
    const float width = prototype.treeWidth;
    // The middle of the mesh's height: a top at 9 and a height of 10 give 4.
    const Vector3f centre(0.0f, prototype.treeVisibleHeight - 0.5f * height, 0.0f);
    transform->SetPosition(centre);
    // Steps back against the view direction, by 31.4 for a height of 10 and a width of 5.7. In an
    // orthographic view the distance does not change the size; it only keeps the mesh in front of
    // the camera.
    const Vector3f back = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) * (-2.0f * (height + width));
    transform->SetPosition(centre + back);
    camera->SetClearFlags(Camera::kDontClear);
    camera->SetNormalizedViewportRect(m_Rectangles[size_t(index)]);
    camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // The size is half the view's height. A tree 10 high and 5.7 wide gets a view of 10 by 5.7.
    // One 10 high and 20 wide gets 20 by 20, as the aspect stops at 1, and fills half of its
    // height.
    camera->SetOrthographicSize(0.5f * std::max(height, width));
    camera->StandaloneSetup();
    const Matrix4x4f identity = Matrix4x4f::identity();
    for (size_t k = 0; k < prototype.imposterMaterials.size(); ++k)
    {
        Material* material = prototype.imposterMaterials[k];
        if (material == nullptr)
            continue;
        const int passes = material->GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
            if (const ChannelBindings* channels = material->SetPass(pass))
                DrawMeshNow(*channels, *mesh, identity, int(k));
    }
}
