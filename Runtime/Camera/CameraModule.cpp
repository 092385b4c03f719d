/*
 * Connects the cameras to the rest of the engine through function pointers: the install function
 * registers the classes, then hands out the functions above it as player loop steps, script hooks
 * and queries. Those functions mostly ask the render manager for the window rectangle, the camera
 * list or the current camera. The super-sized screenshot also keeps state in globals: begin saves
 * camera and texture settings, the tile calls shift the saved cameras, and end restores the
 * settings and empties the lists, so the three must run in that order.
 */
#include "Runtime/Camera/CameraModule.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/OcclusionData.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/LineBuilder.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PointerRays.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// The screen manager knows the surface size; the cameras' pixel rectangles
// follow it.
void SyncWindowRect()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Before the shell reports a surface the screen has no size yet.
    if (screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const Rectf rect(0, 0, float(screen->GetWidth()), float(screen->GetHeight()));
    // An unchanged size stops here, so the render manager is told only of real changes although
    // this runs in several places per frame.
    if (rect != GetRenderManager().GetWindowRect())
        GetRenderManager().SetWindowRect(rect);
}

void RenderOffscreenCamerasStep()
{
    // The sync comes first so that a resized surface is known before the cameras are drawn.
    SyncWindowRect();
    GetRenderManager().RenderOffscreenCameras();
}

void RenderCamerasStep()
{
    SyncWindowRect();
    GetRenderManager().RenderCameras();
}

// A super-sized screenshot renders the frame n x n times, each camera's
// projection shifted by a fraction of a pixel, and interleaves the tiles.
struct SavedCamera
{
    // An ID is kept instead of a pointer, because a camera may be destroyed between begin and end;
    // the lookup then gives null and the entry is skipped.
    int instanceID;
    Rectf viewport;
};
std::vector<SavedCamera> g_SuperSizeCameras;
// Each tile samples n times finer than the frame: mipped textures are
// biased towards sharper levels, and filtering is as good as it gets.
struct SavedTexture
{
    int instanceID;
    float mipBias;
};
std::vector<SavedTexture> g_SuperSizeTextures;
// Begin overwrites these with the limits in force, and end puts them back.
int g_SavedMinAniso = 1, g_SavedMaxAniso = 16;

// Gives null both for an ID with no object and for an object of another type, so callers must test
// the result.
Camera* FindCamera(int instanceID) { return dynamic_cast<Camera*>(Object::FindObjectByInstanceID(instanceID)); }
Texture* FindTexture(int instanceID) { return dynamic_cast<Texture*>(Object::FindObjectByInstanceID(instanceID)); }

void BeginSuperSize(int factor)
{
    g_SuperSizeCameras.clear();
    for (Camera* camera : GetRenderManager().GetAllCameras())
        g_SuperSizeCameras.push_back(SavedCamera{camera->GetInstanceID(), camera->GetNormalizedViewportRect()});
    g_SuperSizeTextures.clear();
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Texture::kClassID, &ids, false);
    // One level sharper than the finer sampling alone would ask for: factor 2 gives 2 and factor 4
    // gives 3, so a bias of 0 becomes -3. The factor must be above 0 for the logarithm to be
    // finite.
    const float lower = 1.0f + std::log2(float(factor));
    for (int id : ids)
        if (Texture* texture = FindTexture(id))
        {
            // The bias is recorded before it is changed. Textures without mip maps are recorded
            // too, though their bias stays as it is.
            g_SuperSizeTextures.push_back(SavedTexture{id, texture->GetMipMapBias()});
            if (texture->HasMipMap())
                texture->SetMipMapBias(texture->GetMipMapBias() - lower);
        }
    for (const SavedTexture& saved : g_SuperSizeTextures)
        if (Texture* texture = FindTexture(saved.instanceID))
            texture->ApplySettings();
    // The limits must be read before the next line replaces them, or end would restore 16 and 16.
    Texture::GetAnisoLimits(g_SavedMinAniso, g_SavedMaxAniso);
    Texture::SetAnisoLimits(16, 16);
}

// Draws the whole frame once for one of the factor x factor tiles. Column and row choose the
// offset within a pixel, not a region of the screen.
void RenderSuperSizeTile(int column, int row, int factor)
{
    const float n = float(factor);
    for (const SavedCamera& saved : g_SuperSizeCameras)
    {
        Camera* camera = FindCamera(saved.instanceID);
        if (camera == nullptr)
            continue;
        // Drops the shift left by the previous tile; without this the offsets would add up from
        // tile to tile.
        camera->ResetProjectionMatrix();
        const Rectf rect = camera->GetCameraRect(true);
        // Written as a negated test so that a NaN size is skipped as well as zero or less, before
        // the divisions below.
        if (!(rect.width > 0.0f) || !(rect.height > 0.0f))
            continue;
        // Clip space is 2 wide, so one pixel is 2 / width and the bracket is an offset in pixels.
        // With factor 4 the columns give -0.5, -0.25, 0 and 0.25. For column 0 and a width of 800,
        // dx is -0.5 / 400 = -0.00125.
        const float dx = (float(column) / n - 0.5f) / (rect.width * 0.5f);
        const float dy = (float(row) / n - 0.5f) / (rect.height * 0.5f);
        Matrix4x4f projection = camera->GetProjectionMatrix();
        if (camera->GetOrthographic())
        {
            // Elements 12 and 13 are the translation, and w is 1 here, so the image moves by -dx
            // and -dy directly.
            projection[12] -= dx;
            projection[13] -= dy;
        }
        else
        {
            // Elements 8 and 9 are multiplied by the view-space z, and w is -z. After the divide
            // by w the added dx becomes -dx, so the opposite sign moves the image the same way as
            // in the orthographic case.
            projection[8] += dx;
            projection[9] += dy;
        }
        camera->SetProjectionMatrix(projection);
    }
    GetRenderManager().RenderCameras();
    // The GUI and then the overlays are drawn after the cameras, as part of every tile. Either
    // function may be unset.
    if (void (*repaint)() = GetPlayerLoopSteps().repaintGUI)
        repaint();
    if (PlayerLoopHookFunction overlays = GetPlayerLoopHooks()->entries[kHookUIRenderOverlays])
        overlays();
}

void EndSuperSize()
{
    Texture::SetAnisoLimits(g_SavedMinAniso, g_SavedMaxAniso);
    for (const SavedTexture& saved : g_SuperSizeTextures)
        if (Texture* texture = FindTexture(saved.instanceID))
        {
            // The saved value is put back instead of adding the offset again, so rounding cannot
            // change the bias.
            texture->SetMipMapBias(saved.mipBias);
            texture->ApplySettings();
        }
    g_SuperSizeTextures.clear();
    for (const SavedCamera& saved : g_SuperSizeCameras)
        if (Camera* camera = FindCamera(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            // Removes the last tile's shift, which would otherwise stay on the camera for the
            // following frames.
            camera->ResetProjectionMatrix();
        }
    g_SuperSizeCameras.clear();
}

void ScreenShotWindowRect(float rect[4])
{
    // Lets the query answer with the present surface size even when no camera has been rendered
    // since a resize.
    SyncWindowRect();
    const Rectf& window = GetRenderManager().GetWindowRect();
    rect[0] = window.x;
    rect[1] = window.y;
    rect[2] = window.width;
    rect[3] = window.height;
}

// The back buffer's viewport when a render texture hands the screen back.
void WindowRectForRenderTextures(int& x, int& y, int& width, int& height)
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    const RectInt r = RectfToRectInt(window);
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
}

// Returns the number of cameras, not of records written. With 5 cameras and a capacity of 3 it
// fills 3 and returns 5; a null output array fills nothing and still gives the count.
int FillPointerRays(const Vector3f& pointer, PointerCameraRay* out, int capacity)
{
    SyncWindowRect();
    // This is a copy, so the count and indices stay valid if the hit test hook changes the
    // manager's list.
    const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    const int count = int(cameras.size());
    for (int i = 0; i < count && i < capacity && out != nullptr; ++i)
    {
        Camera& camera = *cameras[size_t(i)];
        PointerCameraRay& record = out[i];
        record = PointerCameraRay();
        // A raw pointer: the record must not be used after its camera is destroyed.
        record.camera = &camera;
        record.rendersToTexture = camera.HasTargetTexture();
        const Rectf rect = camera.GetCameraRect(true);
        record.pixelRect[0] = rect.x;
        record.pixelRect[1] = rect.y;
        record.pixelRect[2] = rect.width;
        record.pixelRect[3] = rect.height;
        record.eventMask = camera.GetEventMask();
        record.cullingMask = camera.GetCullingMask();
        record.clearFlags = int32_t(camera.GetClearFlags());
        record.nearClipPlane = camera.GetNear();
        record.farClipPlane = camera.GetFar();
        const Ray ray = camera.ScreenPointToRay(pointer);
        record.rayOrigin = ray.m_Origin;
        record.rayDirection = ray.m_Direction;
        record.hasGUILayer = false;
        record.guiHit = nullptr;
        // The hook's return value tells whether there is a GUI layer, and the hit itself comes
        // back through the last argument.
        if (const auto hitTest = GetCameraGUILayerHooks().hitTest)
            record.hasGUILayer = hitTest(camera, pointer, record.guiHit);
    }
    return count;
}
}

namespace
{
void NotifyInvisibleRenderersStep() { GetRendererScene().NotifyInvisible(); }
void ClearIntermediateRenderersStep() { GetRendererScene().ClearIntermediateRenderers(); }

// Points at the camera's own list, which the camera empties at the end of its render, so what is
// added lasts for one render.
IntermediateRenderers* CameraIntermediateList(Camera& camera) { return &camera.GetIntermediateRenderers(); }

// Null for any other component, which makes the two image filter hooks below do nothing.
Camera* AsCamera(Component& component) { return dynamic_cast<Camera*>(&component); }

void AddImageFilterHook(Component& camera, Object& owner, ImageFilterFunction callback, bool toLDR, bool opaque)
{
    if (Camera* c = AsCamera(camera))
        c->GetRenderLoop().GetImageFilters().AddImageFilter(ImageFilter{&owner, callback, toLDR, opaque});
}

void RemoveImageFilterHook(Component& camera, Object& owner, ImageFilterFunction callback)
{
    // The caller gives no flags, so both go over as false, whatever the filter was added with.
    if (Camera* c = AsCamera(camera))
        c->GetRenderLoop().GetImageFilters().RemoveImageFilter(ImageFilter{&owner, callback, false, false});
}

void AddToRenderObjectList(BehaviourListNode& node) { GetRenderManager().AddOnRenderObject(node); }

void CallOnRenderObject(Behaviour& behaviour)
{
    if (auto* script = dynamic_cast<MonoBehaviour*>(&behaviour))
        script->CallOnRenderObject();
}

// Without a current camera the outputs are left untouched. A camera of 400 x 300 in a window of
// 800 x 600 gives 800 x 600 when it draws to the screen, and 400 x 300 when it has a target
// texture. Sizes are truncated, so one below a whole pixel becomes 0 and the result is false.
bool CurrentCameraSize(int& width, int& height)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    const Rectf rect = camera->GetCameraRect(true);
    width = int(rect.width);
    height = int(rect.height);
    // Temporary textures for a camera drawing to the screen cover the
    // screen, so filters keep the camera's place in it.
    if (!camera->HasTargetTexture())
    {
        const Rectf& window = GetRenderManager().GetWindowRect();
        width = int(window.width);
        height = int(window.height);
    }
    return width > 0 && height > 0;
}

// Line and trail ribbons face the camera drawing now.
bool CurrentLineCamera(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    // On false neither matrix has been written, so the caller must not read them.
    if (camera == nullptr)
        return false;
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraToWorld = camera->GetCameraToWorldMatrix();
    return true;
}

// What a grab pass copies: the camera being rendered. The render rectangle
// goes over already rounded to whole pixels, so the pass's truncation keeps it.
bool CurrentGrabCamera(GrabPassCamera& out)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    out = GrabPassCamera();
    const Rectf pixels = camera->GetCameraRect(true);
    out.pixelRect[0] = pixels.x;
    out.pixelRect[1] = pixels.y;
    out.pixelRect[2] = pixels.width;
    out.pixelRect[3] = pixels.height;
    const RectInt render = RectfToRectInt(camera->GetRenderRectangle());
    out.renderRect[0] = float(render.x);
    out.renderRect[1] = float(render.y);
    out.renderRect[2] = float(render.width);
    out.renderRect[3] = float(render.height);
    const float* projection = camera->GetProjectionMatrix().GetPtr();
    std::copy(projection, projection + 16, out.projection);
    out.hdr = camera->IsUsingHDR();
    return true;
}

bool g_CameraClassImplemented = false;
} // namespace

bool IsCameraClassImplemented() { return g_CameraClassImplemented; }

void InstallCameraModule()
{
    // Classes that need set-up of their own pass an initialize function; the others are registered
    // with the defaults.
    RegisterEngineClasses({
        EngineClass<RenderSettings>({.initialize = &RenderSettings::InitializeClass}),
        EngineClass<Skybox>(),
        EngineClass<LODGroup>({.initialize = &LODGroup::InitializeClass}),
        EngineClass<SceneSettings>(),
        EngineClass<OcclusionPortal>(),
        EngineClass<OcclusionArea>(),
        EngineClass<Camera>({.initialize = &Camera::InitializeClass}),
        EngineClass<Light>({.initialize = &Light::InitializeClass}),
        EngineClass<LightProbes>(),
        EngineClass<Projector>({.initialize = &Projector::InitializeClass}),
        EngineClass<Halo>({.initialize = &Halo::InitializeClass}),
        EngineClass<HaloManager>(),
        EngineClass<Flare>(),
        EngineClass<LensFlare>({.initialize = &LensFlare::InitializeClass}),
        EngineClass<FlareLayer>(),
        EngineClass<GraphicsSettings>({.initialize = &GraphicsSettings::InitializeClass, .cleanup = &GraphicsSettings::CleanupClass}),
    });
    g_CameraClassImplemented = true;
    InstallRenderSettingsHooks();
    InstallLODGroupHooks();
    InstallOcclusionHooks();
    InitializeIntermediateRendererPools();
    SetCameraIntermediateRenderersFunction(&CameraIntermediateList);
    SetLineCameraFunction(&CurrentLineCamera);
    // The present hooks are read, changed and set again, so that entries installed by others are
    // kept.
    MonoBehaviourListHooks listHooks = GetMonoBehaviourListHooks();
    listHooks.addToRenderObjectList = &AddToRenderObjectList;
    listHooks.addImageFilter = &AddImageFilterHook;
    listHooks.removeImageFilter = &RemoveImageFilterHook;
    SetMonoBehaviourListHooks(listHooks);
    SetOnRenderObjectFunction(&CallOnRenderObject);
    TempRenderTexturePool::SetCameraSizeFunction(&CurrentCameraSize);
    // A reference to the shared table: the assignments below take effect at once and leave its
    // other steps alone.
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.renderOffscreenCameras = &RenderOffscreenCamerasStep;
    steps.renderCameras = &RenderCamerasStep;
    steps.notifyInvisibleRenderers = &NotifyInvisibleRenderersStep;
    steps.clearIntermediateRenderers = &ClearIntermediateRenderersStep;
    SetPointerRayProvider(&FillPointerRays);
    ScreenShotRenderHooks shots;
    shots.begin = &BeginSuperSize;
    shots.renderTile = &RenderSuperSizeTile;
    shots.end = &EndSuperSize;
    SetScreenShotRenderHooks(shots);
    SetScreenShotWindowRectQuery(&ScreenShotWindowRect);
    RenderTexture::SetWindowRectFunction(&WindowRectForRenderTextures);
    // Read first for the same reason as the script hooks: only the camera query is replaced.
    GrabPassHooks grab = GetGrabPassHooks();
    grab.getCurrentCamera = &CurrentGrabCamera;
    SetGrabPassHooks(grab);
    InstallForwardRenderLoop();
}
