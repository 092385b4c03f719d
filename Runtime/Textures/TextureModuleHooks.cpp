// The texture side of TextureModule.h.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/TevloPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/LightProbeGroup.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Textures/WebCamTexture.h"

namespace
{
ShaderTexture* ResolveTexture(int32_t instanceID) { return InstanceIDToObjectOfClass<Texture>(instanceID); }

// The reverse of ResolveTexture. Null, or a ShaderTexture that is not an engine Texture, gives 0,
// because dynamic_cast answers null for both.
int32_t InstanceIDOfTexture(const ShaderTexture* texture)
{
    const Texture* engineTexture = dynamic_cast<const Texture*>(texture);
    return engineTexture != nullptr ? engineTexture->GetInstanceID() : 0;
}

TextureID DefaultTextureOfDimension(TextureDimension dimension) { return BuiltinTextures::GetDefaultTextureID(dimension); }

void ReloadTexturesAfterLostContext() { Texture::ReuploadAllTextures(true, true, false); }

// A lost context took the surfaces with it; render textures make them again
// on their next use.
void ReleaseRenderTexturesAfterLostContext() { RenderTexture::ReleaseAllTextures(); }

// The lightmap functions below receive plain Objects. The class ID is checked before the
// static_cast, so an object of another class gives null instead of a wrongly typed pointer, and
// each of those functions tests for that.
LightmapSettings* AsLightmapSettings(Object& object)
{
    return object.IsDerivedFromClassID(LightmapSettings::kClassID) ? static_cast<LightmapSettings*>(&object) : nullptr;
}

int LightmapCountOf(Object& settings)
{
    LightmapSettings* lightmaps = AsLightmapSettings(settings);
    return lightmaps != nullptr ? int(lightmaps->GetLightmaps().size()) : 0;
}

int LightmapsModeOf(Object& settings)
{
    LightmapSettings* lightmaps = AsLightmapSettings(settings);
    return lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
}

// Both objects must be lightmap settings; if either is of another class, the current list stays as
// it is.
void AppendLoadedLightmaps(Object& current, Object& loaded)
{
    LightmapSettings* to = AsLightmapSettings(current);
    LightmapSettings* from = AsLightmapSettings(loaded);
    if (to != nullptr && from != nullptr)
        to->AppendLightmaps(from->GetLightmaps());
}

// On false, width and height are left as the caller set them, so they count only after a true
// answer.
bool ActiveTargetSize(int& width, int& height)
{
    RenderTexture* active = RenderTexture::GetActive();
    if (active == nullptr)
        return false;
    width = active->GetWidth();
    height = active->GetHeight();
    return true;
}

// Answers null when there is no pool. The hdr flag changes only the colour format; depth and the
// other settings are the same for both. A buffer from here goes back through
// ReleaseGrabTempBuffer.
ShaderTexture* GrabTempBuffer(int width, int height, bool hdr)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    return pool != nullptr ? pool->GetTempBuffer(width, height, kRTDepth24Stencil, hdr ? kRTFormatCodeDefaultHDR : kRTFormatCodeDefault, 0,
                                                 kTempBufferReadWriteDefault, 1)
                           : nullptr;
}

void ReleaseGrabTempBuffer(ShaderTexture* texture)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool != nullptr)
        pool->Release(dynamic_cast<RenderTexture*>(texture));
}

// Only a RenderTexture can take a grab; another kind of texture is left alone without an error.
// The texel size is corrected after the pixels are in.
void GrabIntoTexture(ShaderTexture* texture, int x, int y, int width, int height)
{
    if (RenderTexture* target = dynamic_cast<RenderTexture*>(texture))
    {
        target->GrabPixels(x, y, width, height);
        target->CorrectVerticalTexelSize(false);
    }
}

// Casts to Texture, not to RenderTexture as GrabIntoTexture does, so the filter can be set on
// other engine textures too.
void SetGrabBilinear(ShaderTexture* texture)
{
    if (Texture* target = dynamic_cast<Texture*>(texture))
        target->SetFilterMode(kTexFilterBilinear);
}

// The pool is looked up on each call instead of being kept, since it is made and destroyed through
// the engine services and may be absent.
void ReleaseAllTempRenderTextures()
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->ReleaseAll();
}

void CollectTempRenderTexturesAfter(int frames)
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->GarbageCollect(frames);
}
} // namespace

void RegisterTextureClasses()
{
    RegisterEngineClasses({
        EngineClass<Texture2D>(),
        EngineClass<Cubemap>(),
        EngineClass<Texture3D>(),
        EngineClass<SparseTexture>(),
        EngineClass<RenderTexture>(),
        EngineClass<LightmapSettings>(),
        EngineClass<LightProbeGroup>(),
        EngineClass<Sprite>(),
        EngineClass<WebCamTexture>(),
    });
}

// Hands out plain function pointers, so the code that calls them can do without the texture types.
// A second run assigns the same pointers again.
void InstallTextureHooks()
{
    SetSavedTextureResolver(SavedTextureResolver{&ResolveTexture, &InstanceIDOfTexture});
    SetDefaultTextureIDFunction(&DefaultTextureOfDimension);
    SetGfxReloadFunction(kGfxReloadTextures, &ReloadTexturesAfterLostContext);
    CallbackList& graphics = GetGlobalCallbackList(kDidInitializeGraphicsCallbacks);
    // Unregistering first keeps BuiltinTextures::Create in the list once when this function runs
    // again; a second entry would make the built-in textures twice.
    graphics.Unregister(&BuiltinTextures::Create);
    graphics.Register(&BuiltinTextures::Create);
    SetGfxReloadFunction(kGfxReloadRenderTextures, &ReleaseRenderTexturesAfterLostContext);
    // A reference, so the assignments below take effect at once, unlike the hook copies further
    // down, which must be set back.
    EngineServices& services = GetEngineServices();
    services.uploadQueuedTextures = &Texture2D::UploadQueuedTextures;
    services.createTempRenderTexturePool = &CreateTempRenderTexturePool;
    services.destroyTempRenderTexturePool = &DestroyTempRenderTexturePool;
    services.releaseAllTempRenderTextures = &ReleaseAllTempRenderTextures;
    services.garbageCollectTempRenderTextures = &CollectTempRenderTexturesAfter;
    services.getLightmapCount = &LightmapCountOf;
    services.getLightmapsMode = &LightmapsModeOf;
    services.appendLightmaps = &AppendLoadedLightmaps;
    GetPlayerLoopSteps().collectTempRenderTextures = &CollectTempRenderTexturesAfter;
    Prismcode::SetRenderTexturesEnabledFunction(&RenderTexture::IsEnabled);
    // The camera module adds the camera being rendered.
    GrabPassHooks grab = GetGrabPassHooks();
    // The copy started from the installed hooks and only these five fields change, so what other
    // modules set earlier is still there when it is stored back.
    grab.getActiveTargetSize = &ActiveTargetSize;
    grab.getTempBuffer = &GrabTempBuffer;
    grab.releaseTempBuffer = &ReleaseGrabTempBuffer;
    grab.grabPixels = &GrabIntoTexture;
    grab.setBilinear = &SetGrabBilinear;
    SetGrabPassHooks(grab);
    // Copied, changed and stored back like the grab pass hooks, so the other screen hooks are
    // kept.
    ScreenManagerHooks screen = GetScreenManagerHooks();
    screen.createLowerResBlitTexture = &CreateLowerResBlitTexture;
    SetScreenManagerHooks(screen);
}
