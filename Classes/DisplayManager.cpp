#include "Classes/DisplayManager.h"
#include "Classes/RenderPluginDelegate.h"
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include <SDL.h>
#include "Classes/CVTextureCache.h"
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/DisplaySurface.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptApi/Player/DisplayScriptClasses.h"

namespace
{
// One connected screen; its address is the display's handle. The main
// screen's lives for the process; another screen's from its connection to
// its disconnection.
struct DisplayConnection
{
    bool mainScreen = true;
    // The screen's id: the SDL display index, or what a headless screen
    // was connected with.
    int screenID = 0;
    // The screen's back buffer in pixels.
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    // Made on the first script request for the screen.
    bool hasView = false;
    // A rendering resolution was requested; rebuilt after the next present.
    bool needRecreateSurface = false;
    float requestedWidth = -1.0f;
    float requestedHeight = -1.0f;
    std::unique_ptr<TevloDisplaySurfaceBase> surface;
    // The engine's surfaces were made (or could not be).
    bool surfacesMade = false;
};
DisplayConnection g_MainDisplay;
// The other screens, in the order they connected.
std::vector<std::unique_ptr<DisplayConnection>> g_OtherDisplays;

DisplayConnection* ConnectionOf(void* display)
{
    if (display == nullptr)
        return nullptr;
    if (display == static_cast<void*>(&g_MainDisplay))
        return &g_MainDisplay;
    for (const std::unique_ptr<DisplayConnection>& connection : g_OtherDisplays)
        if (display == static_cast<void*>(connection.get()))
            return connection.get();
    return nullptr;
}

void MakeOtherDisplaySurfaces(TevloDisplaySurfaceBase& surface);
void ReleaseOtherDisplaySurfaces(TevloDisplaySurfaceBase& surface);

// Gives another screen its view and, the first time, its surface record of
// the screen's size (no samples, the player's colour and depth depths) with
// the surfaces the engine renders into.
void EnsureDisplayIsInited(DisplayConnection& connection)
{
    connection.hasView = true;
    if (connection.surface == nullptr)
    {
        connection.surface = std::make_unique<TevloDisplaySurfaceBase>();
        connection.surface->api = TevloSelectedRenderingAPI();
        RenderingSurfaceParams params;
        params.renderWidth = params.renderHeight = -1;
        ApplySurfaceParams(*connection.surface, params, connection.screenWidth, connection.screenHeight, gSupportsMSAA.load(), false);
    }
    // Once there is a device to make them with.
    if (!connection.surfacesMade && IsGfxDevice())
    {
        MakeOtherDisplaySurfaces(*connection.surface);
        connection.surfacesMade = true;
    }
}

// The main display's surface record, main thread only, and the record as it
// was before the last rebuild, which stays true when that rebuild fails.
TevloDisplaySurfaceBase g_MainSurface;
TevloDisplaySurfaceBase g_BeforeRebuild;
// Set by the render thread when a rebuild could not make its surfaces.
std::atomic<bool> g_RebuildFailed{false};
// The last rendering resolution refused as beyond the device's limit.
int32_t g_RefusedWidth = 0;
int32_t g_RefusedHeight = 0;

// A rebuild the main thread decided, waiting for the render thread. The
// render event's id names it, so an event some plugin issues with another
// id rebuilds nothing.
struct SurfaceRebuild
{
    int32_t eventID = 0;
    // Only the engine's surfaces around the display the device started
    // with: its GL objects stay.
    bool engineBuffersOnly = false;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t sampleCount = 0;
    bool useTextureCache = false;
};
constexpr int32_t kSurfaceEventFirst = 0x53460000;
constexpr int32_t kSurfaceEventCount = 0x10000;
std::mutex g_RebuildLock;
std::deque<SurfaceRebuild> g_Rebuilds;
int32_t g_NextRebuild = 0;
bool g_CallbackRegistered = false;

// The main display's rendering target when it comes from the texture cache:
// the cache, the texture and its pixel buffer. Touched only where the
// device draws (the render thread behind a threaded device).
struct CacheTarget
{
    CVTextureCache* cache = nullptr;
    CVCacheTexture* texture = nullptr;
    GLESPixelBuffer* pixelBuffer = nullptr;
};
CacheTarget g_CacheTarget;
std::atomic<const GLESPixelBuffer*> g_CachePixelBuffer{nullptr};

void ReleaseCacheTarget(CacheTarget& target)
{
    ReleaseCVTexture(target.texture);
    ReleasePixelBuffer(target.pixelBuffer);
    ReleaseCVTextureCache(target.cache);
    target = CacheTarget();
}

// The main display's engine surfaces around its GL objects: the pair the
// engine draws into and, while a screen surface of another size exists
// (headless), the screen's pair. Touched only where the device draws.
struct EngineBuffersGLES
{
    void* color = nullptr;
    void* depth = nullptr;
    void* systemColor = nullptr;
    void* systemDepth = nullptr;
    int api = apiNone;
};
EngineBuffersGLES g_EngineBuffers;

void DestroySystemBuffersGLES(EngineBuffersGLES& buffers)
{
    TevloDestroyColorSurfaceGLES(buffers.api, buffers.systemColor);
    TevloDestroyDepthSurfaceGLES(buffers.api, buffers.systemDepth);
    buffers.systemColor = buffers.systemDepth = nullptr;
}

void DestroyTevloRenderBuffersGLES(EngineBuffersGLES& buffers)
{
    TevloDestroyColorSurfaceGLES(buffers.api, buffers.color);
    TevloDestroyDepthSurfaceGLES(buffers.api, buffers.depth);
    DestroySystemBuffersGLES(buffers);
    buffers = EngineBuffersGLES();
}

// Wraps the display's GL objects in engine surfaces and makes the pair the
// engine draws into the back buffer, bound.
bool CreateTevloRenderBuffersGLES(const GLESDisplaySurface& display, const GLESDisplaySurface* screen)
{
    EngineBuffersGLES& b = g_EngineBuffers;
    // The context's API picks the device version's functions.
    const int api = GetGLESDispatchMajorVersion() >= 3 ? apiOpenGLES3 : apiOpenGLES2;
    if (b.api != apiNone && b.api != api)
        DestroyTevloRenderBuffersGLES(b);
    b.api = api;
    // The display's own formats: its buffers are what the context could make.
    const bool color32 = display.GetColorFormat() == GL_RGBA8_OES;
    const bool depth24 = display.GetDepthFormat() != GL_DEPTH_COMPONENT16;
    b.color = TevloCreateColorSurfaceGLES(api, b.color, display.GetColorTexture(), display.GetColorRenderbuffer(), display.GetWidth(),
                                          display.GetHeight(), color32, display.GetSampleCount(), 1);
    b.depth = TevloCreateDepthSurfaceGLES(api, b.depth, 0, display.GetDepthRenderbuffer(), display.GetWidth(), display.GetHeight(),
                                          depth24, display.GetSampleCount(), 1);
    TevloCreateRenderTargetGLES(api, b.color, b.depth, display.GetFramebuffer());
    if (screen != nullptr)
    {
        b.systemColor = TevloCreateColorSurfaceGLES(api, b.systemColor, 0, screen->GetColorRenderbuffer(), screen->GetWidth(),
                                                    screen->GetHeight(), color32, 1, 1);
        b.systemDepth = TevloCreateDepthSurfaceGLES(api, b.systemDepth, 0, 0, screen->GetWidth(), screen->GetHeight(), depth24, 1, 1);
        TevloCreateRenderTargetGLES(api, b.systemColor, b.systemDepth, screen->GetFramebuffer());
    }
    else
        DestroySystemBuffersGLES(b);
    // Bound once here rather than at every frame start: the device's back
    // buffer keeps its surfaces and binding until the next rebuild, nothing
    // else makes another pair the back buffer, and behind a threaded device
    // a per-frame binding would be a render event every frame.
    return TevloSetBackBufferGLES(api, b.color, b.depth);
}

// On the thread the device draws on, inside the device's order of calls.
void RebuildOnRenderThread(int32_t eventID)
{
    if (eventID < kSurfaceEventFirst || eventID >= kSurfaceEventFirst + kSurfaceEventCount)
        return;
    SurfaceRebuild rebuild;
    {
        std::lock_guard<std::mutex> lock(g_RebuildLock);
        if (g_Rebuilds.empty() || g_Rebuilds.front().eventID != eventID)
            return;
        rebuild = g_Rebuilds.front();
        g_Rebuilds.pop_front();
    }
    if (rebuild.engineBuffersOnly)
    {
        const GLESDisplaySurface* display = GetGLESMainDisplaySurface();
        if (display == nullptr || !CreateTevloRenderBuffersGLES(*display, GetGLESMainScreenSurface()))
            ErrorString("The display surface has no OpenGL ES device to be the back buffer of");
        return;
    }
    // A target from the texture cache: its pixel buffer receives each
    // frame. Without a cache the target is a texture of the display's own.
    CacheTarget made;
    if (rebuild.useTextureCache)
    {
        made.cache = CreateCVTextureCache();
        made.texture = CreateReadableRTFromCVTextureCache(made.cache, rebuild.renderWidth, rebuild.renderHeight, &made.pixelBuffer);
        if (made.texture == nullptr)
            ReleaseCacheTarget(made);
    }
    const GLuint targetTexture = made.texture != nullptr ? GLuint(GetGLTextureFromCVTextureCache(made.texture)) : 0;
    if (!RecreateGLESMainDisplaySurfaces(rebuild.screenWidth, rebuild.screenHeight, rebuild.renderWidth, rebuild.renderHeight,
            rebuild.sampleCount, targetTexture, made.pixelBuffer))
    {
        ReleaseCacheTarget(made);
        ErrorString(FormatString("The display surface of %dx%d could not be made; the display keeps its surfaces", rebuild.renderWidth,
            rebuild.renderHeight));
        g_RebuildFailed.store(true, std::memory_order_release);
        return;
    }
    // The old target's surfaces are gone: so may its texture.
    ReleaseCacheTarget(g_CacheTarget);
    g_CacheTarget = made;
    g_CachePixelBuffer.store(made.pixelBuffer, std::memory_order_release);
    const GLESDisplaySurface* display = GetGLESMainDisplaySurface();
    if (display == nullptr || !CreateTevloRenderBuffersGLES(*display, GetGLESMainScreenSurface()))
        ErrorString("The display surface has no OpenGL ES device to be the back buffer of");
}
} // namespace

MainDisplayEngineBuffers GetMainDisplayEngineBuffersGLES()
{
    MainDisplayEngineBuffers buffers;
    buffers.color = g_EngineBuffers.color;
    buffers.depth = g_EngineBuffers.depth;
    buffers.systemColor = g_EngineBuffers.systemColor;
    buffers.systemDepth = g_EngineBuffers.systemDepth;
    return buffers;
}

bool PreparePresentGLES(GfxDevice& device)
{
    const int renderer = device.GetRenderer();
    if (GetGLESMainContext() == nullptr || TevloSelectedRenderingAPI() == apiMetal ||
        (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES20Desktop && renderer != kGfxRendererOpenGLES30))
        return false;
    // The display's GL objects and the engine's surfaces around them belong
    // to the thread that draws: behind a client, that is this thread while
    // it owns the device (what was queued before has been drawn by then).
    // A device of its own gives its context away on release: only a client
    // is owned and released.
    GfxDevice* client = dynamic_cast<GfxDeviceGLES*>(&device) == nullptr ? &device : nullptr;
    if (client != nullptr)
        client->AcquireThreadOwnership();
    struct Release
    {
        GfxDevice* client;
        ~Release()
        {
            if (client != nullptr)
                client->ReleaseThreadOwnership();
        }
    } release{client};
    const GLESDisplaySurface* display = GetGLESMainDisplaySurface();
    const GLESDisplaySurface* screen = GetGLESMainScreenSurface();
    // Only a plain texture of its own: a multisampled target is resolved,
    // and copied up, by the present itself.
    if (display == nullptr || screen == nullptr || display->GetColorTexture() == 0 || display->GetSampleCount() > 1)
        return false;
    const EngineBuffersGLES& b = g_EngineBuffers;
    if (b.systemColor == nullptr || b.systemDepth == nullptr || b.color == nullptr)
    {
        ErrorString("The lower-resolution frame has no screen surfaces to be drawn onto");
        return false;
    }
    if (!TevloSetBackBufferGLES(b.api, b.systemColor, b.systemDepth))
        return false;
    const bool drawn =
        TevloBlitToSystemGLES(display->GetColorTexture(), display->GetWidth(), display->GetHeight(), screen->GetWidth(), screen->GetHeight());
    // The next frame draws into the engine's pair again.
    TevloSetBackBufferGLES(b.api, b.color, b.depth);
    if (drawn)
        MarkGLESMainScreenDrawn();
    return drawn;
}

const TevloDisplaySurfaceBase& GetMainDisplaySurfaceRecord() { return g_MainSurface; }
TevloDisplaySurfaceBase& GetMainDisplaySurfaceRecordForPlugins() { return g_MainSurface; }

const GLESPixelBuffer* GetMainDisplayPixelBuffer() { return g_CachePixelBuffer.load(std::memory_order_acquire); }

void ResetMainDisplaySurfaceRecord()
{
    g_CachePixelBuffer.store(nullptr, std::memory_order_release);
    ReleaseCacheTarget(g_CacheTarget);
    DestroyTevloRenderBuffersGLES(g_EngineBuffers);
    g_MainSurface = g_BeforeRebuild = TevloDisplaySurfaceBase();
    g_RebuildFailed.store(false, std::memory_order_relaxed);
    g_RefusedWidth = g_RefusedHeight = 0;
    std::lock_guard<std::mutex> lock(g_RebuildLock);
    g_Rebuilds.clear();
}

void StartFrameRenderingGLES()
{
    const int api = TevloSelectedRenderingAPI();
    if (!IsGfxDevice() || api == apiMetal)
        return;
    GfxDevice& device = GetGfxDevice();
    // Only an OpenGL ES device on the shell's context (a client reports the
    // renderer of the device behind it); the null device has no display.
    const int renderer = device.GetRenderer();
    if (GetGLESMainContext() == nullptr ||
        (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES20Desktop && renderer != kGfxRendererOpenGLES30))
        return;
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
    const IPhoneScreenState& screen = GetIPhoneScreenState();
    if (color == nullptr || screen.surfaceWidth < 1 || screen.surfaceHeight < 1)
        return;
    // The client's back-buffer records stand for the real back buffer on
    // this side: read-backs and screenshots take their size from them. The
    // device's own records are set by the device.
    const bool client = dynamic_cast<GfxDeviceGLES*>(&device) == nullptr;
    // On this thread the main display's engine pair is the device's back
    // buffer as this thread holds it; the render thread made it of the
    // display's buffers. The screen manager then renders at its size.
    auto setMainBackBuffer = [&](uint32_t width, uint32_t height) {
        if (client)
            for (RenderSurfaceBase* record : {color, depth})
                if (record != nullptr)
                {
                    record->width = int32_t(width);
                    record->height = int32_t(height);
                }
        g_MainSurface.tevloColorBuffer = color;
        g_MainSurface.tevloDepthBuffer = depth;
        TevloSetMainBackBuffer(color, depth);
    };
    auto issueRebuild = [&](SurfaceRebuild rebuild) {
        if (!g_CallbackRegistered)
        {
            RegisterGfxRenderEventCallback(&RebuildOnRenderThread);
            g_CallbackRegistered = true;
        }
        {
            std::lock_guard<std::mutex> lock(g_RebuildLock);
            rebuild.eventID = kSurfaceEventFirst + g_NextRebuild;
            g_NextRebuild = (g_NextRebuild + 1) % kSurfaceEventCount;
            g_Rebuilds.push_back(rebuild);
        }
        device.IssueRenderEvent(rebuild.eventID);
    };
    // A rebuild that failed left the display as it was: so are the record,
    // the client's records and the rendering size, and this frame tries again.
    if (g_RebuildFailed.exchange(false, std::memory_order_acquire))
    {
        g_MainSurface = g_BeforeRebuild;
        setMainBackBuffer(g_MainSurface.renderWidth, g_MainSurface.renderHeight);
    }
    if (g_MainSurface.screenWidth == 0)
    {
        // The device's back buffer is what the shell made at start-up; the
        // engine's surfaces are made around it.
        g_MainSurface.screenWidth = g_MainSurface.renderWidth = uint32_t(std::max(color->width, 0));
        g_MainSurface.screenHeight = g_MainSurface.renderHeight = uint32_t(std::max(color->height, 0));
        g_MainSurface.colorDepth32 = g_MainSurface.depth24 = 1;
        g_MainSurface.api = api;
        SurfaceRebuild adopt;
        adopt.engineBuffersOnly = true;
        issueRebuild(adopt);
        setMainBackBuffer(g_MainSurface.renderWidth, g_MainSurface.renderHeight);
    }
    const TevloDisplaySurfaceBase before = g_MainSurface;
    RenderingSurfaceParams params;
    params.renderWidth = screen.requestedWidth > 0 && screen.requestedHeight > 0 ? screen.requestedWidth : -1;
    params.renderHeight = screen.requestedWidth > 0 && screen.requestedHeight > 0 ? screen.requestedHeight : -1;
    // A size the device cannot render at is refused (once per request), not
    // tried: the screen's size is used.
    const int32_t limit = std::min(gGraphicsCaps.renderbufferSizeLimit, gGraphicsCaps.textureSizeLimit);
    if (params.renderWidth > limit || params.renderHeight > limit)
    {
        if (g_RefusedWidth != params.renderWidth || g_RefusedHeight != params.renderHeight)
            ErrorString(FormatString("The rendering resolution %dx%d is beyond the device's limit of %d; the screen's size is used",
                params.renderWidth, params.renderHeight, limit));
        g_RefusedWidth = params.renderWidth;
        g_RefusedHeight = params.renderHeight;
        params.renderWidth = params.renderHeight = -1;
    }
    params.sampleCount = TevloGetMSAASampleCount(0);
    params.colorDepth32 = g_MainSurface.colorDepth32 != 0;
    params.depth24 = g_MainSurface.depth24 != 0;
    // A rebuild is about to happen: the render delegate may change what it
    // asks for first.
    // The texture cache stays as it is until something else rebuilds: each
    // rebuild starts without it, and only the delegate asks for it.
    TevloDisplaySurfaceBase probe = g_MainSurface;
    const bool msaa = gSupportsMSAA.load();
    RenderingSurfaceParams probeParams = params;
    probeParams.useTextureCache = g_MainSurface.useTextureCache != 0;
    const SurfaceRecreation planned =
        ApplySurfaceParams(probe, probeParams, float(screen.surfaceWidth), float(screen.surfaceHeight), msaa, true);
    if (!planned.system && !planned.render && !planned.depth && !planned.engineBuffers)
        return;
    CallRenderDelegateWithArg(RenderHook::kBeforeMainDisplaySurfaceRecreate, reinterpret_cast<intptr_t>(&params));
    const SurfaceRecreation r =
        ApplySurfaceParams(g_MainSurface, params, float(screen.surfaceWidth), float(screen.surfaceHeight), msaa, true);
    struct AfterRecreate
    {
        ~AfterRecreate() { CallRenderDelegate(RenderHook::kAfterMainDisplaySurfaceRecreate); }
    } after;
    if (!r.system && !r.render && !r.depth && !r.engineBuffers)
        return;
    g_BeforeRebuild = before;
    SurfaceRebuild rebuild;
    rebuild.screenWidth = int32_t(g_MainSurface.screenWidth);
    rebuild.screenHeight = int32_t(g_MainSurface.screenHeight);
    rebuild.renderWidth = int32_t(g_MainSurface.renderWidth);
    rebuild.renderHeight = int32_t(g_MainSurface.renderHeight);
    rebuild.sampleCount = g_MainSurface.sampleCount;
    rebuild.useTextureCache = g_MainSurface.useTextureCache != 0;
    issueRebuild(rebuild);
    // Without a render thread the rebuild has run already.
    if (!client && g_RebuildFailed.exchange(false, std::memory_order_acquire))
    {
        g_MainSurface = g_BeforeRebuild;
        return;
    }
    setMainBackBuffer(g_MainSurface.renderWidth, g_MainSurface.renderHeight);
}

int TevloGetMSAASampleCount(int fallback)
{
    int samples = fallback;
    if (const QualitySettings* settings = GetQualitySettingsPtr())
        if (const QualitySetting* level = settings->GetCurrentLevel())
            samples = level->antiAliasing;
    return std::clamp(samples, 0, 4);
}

void* GetMainDisplayHandle() { return &g_MainDisplay; }
int TevloDisplayCount() { return 1 + int(g_OtherDisplays.size()); }
bool TevloDisplayAvailable(void* display) { return ConnectionOf(display) != nullptr; }

void TevloDisplaySurfaceSize(void* display, int* width, int* height)
{
    int w = 0, h = 0;
    DisplayConnection* connection = ConnectionOf(display);
    if (connection != nullptr && !connection->mainScreen)
    {
        EnsureDisplayIsInited(*connection);
        w = int(connection->surface->screenWidth);
        h = int(connection->surface->screenHeight);
    }
    else if (connection != nullptr)
    {
        const IPhoneScreenState& screen = GetIPhoneScreenState();
        if (screen.surfaceWidth > 0 && screen.surfaceHeight > 0)
        {
            w = screen.surfaceWidth;
            h = screen.surfaceHeight;
        }
        else if (const GLESDisplaySurface* surface = GetGLESMainDisplaySurface())
        {
            w = surface->GetWidth();
            h = surface->GetHeight();
        }
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void TevloDisplayRenderingBuffers(void* display, void** color, void** depth)
{
    DisplayConnection* connection = ConnectionOf(display);
    if (connection != nullptr && !connection->mainScreen)
    {
        // Another screen's engine surfaces, null without a device.
        EnsureDisplayIsInited(*connection);
        if (color != nullptr)
            *color = connection->surface->tevloColorBuffer;
        if (depth != nullptr)
            *depth = connection->surface->tevloDepthBuffer;
        return;
    }
    const bool known = connection != nullptr && IsGfxDevice();
    if (color != nullptr)
        *color = known ? static_cast<void*>(GetGfxDevice().GetBackBufferColorSurface()) : nullptr;
    if (depth != nullptr)
        *depth = known ? static_cast<void*>(GetGfxDevice().GetBackBufferDepthSurface()) : nullptr;
}

void TevloRequestRenderingResolution(unsigned width, unsigned height)
{
    ConsolePrintf("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(int(width), int(height), 1, -1);
}

void TevloDisplaySetRenderingResolution(void* display, int width, int height)
{
    DisplayConnection* connection = ConnectionOf(display);
    if (connection == nullptr)
        return;
    if (connection->mainScreen)
    {
        TevloRequestRenderingResolution(unsigned(width), unsigned(height));
        return;
    }
    EnsureDisplayIsInited(*connection);
    connection->requestedWidth = float(width);
    connection->requestedHeight = float(height);
    connection->needRecreateSurface = true;
}

void TevloUpdateDisplayList()
{
    RequestDisplaysUpdatedCallback();
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.recreateDisplayList == nullptr || classes.systemIntPtr == nullptr)
        return;
    const int count = TevloDisplayCount();
    ScriptingArrayPtr handles = ScriptingArrayNew(classes.systemIntPtr, int(sizeof(void*)), count);
    if (handles == nullptr)
        return;
    *static_cast<void**>(ScriptingArrayGetElementAddress(handles, 0, int(sizeof(void*)))) = GetMainDisplayHandle();
    for (int i = 1; i < count; ++i)
        *static_cast<void**>(ScriptingArrayGetElementAddress(handles, i, int(sizeof(void*)))) = g_OtherDisplays[size_t(i - 1)].get();
    void* arguments[] = {handles};
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(classes.recreateDisplayList, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

void TevloInvalidateDisplaySurfaces(void* color, void* depth)
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // Cameras drawing into the surfaces go back to the back buffer. A null
    // surface names none: it would match every camera without a depth
    // buffer. Every colour buffer counts, so none is left on a freed surface.
    if (color == nullptr && depth == nullptr)
        return;
    std::vector<int> cameras;
    Object::FindAllDerivedObjectIDs(Camera::kClassID, &cameras, false);
    for (int id : cameras)
    {
        Camera* camera = InstanceIDToObjectOfClass<Camera>(id);
        if (camera == nullptr)
            continue;
        bool drawsIntoThem = depth != nullptr && static_cast<void*>(camera->GetTargetDepthBuffer()) == depth;
        for (int i = 0; i < camera->GetTargetColorBufferCount() && !drawsIntoThem; ++i)
            drawsIntoThem = color != nullptr && static_cast<void*>(camera->GetTargetColorBuffer(i)) == color;
        if (drawsIntoThem)
            camera->SetTargetBuffers(nullptr);
    }
}

void* TevloScreenDidConnect(int screenID, int width, int height)
{
    auto connection = std::make_unique<DisplayConnection>();
    connection->mainScreen = false;
    connection->screenID = screenID;
    connection->screenWidth = float(std::max(width, 0));
    connection->screenHeight = float(std::max(height, 0));
    DisplayConnection* made = connection.get();
    auto same = std::find_if(g_OtherDisplays.begin(), g_OtherDisplays.end(),
        [&](const std::unique_ptr<DisplayConnection>& other) { return other->screenID == screenID; });
    if (same != g_OtherDisplays.end())
        *same = std::move(connection);
    else
        g_OtherDisplays.push_back(std::move(connection));
    TevloUpdateDisplayList();
    return made;
}

bool TevloScreenDidDisconnect(int screenID)
{
    auto it = std::find_if(g_OtherDisplays.begin(), g_OtherDisplays.end(),
        [&](const std::unique_ptr<DisplayConnection>& other) { return other->screenID == screenID; });
    if (it == g_OtherDisplays.end())
        return false;
    // Cameras drawing into the screen's surfaces go back to the main one.
    if (const TevloDisplaySurfaceBase* surface = (*it)->surface.get())
        if (surface->tevloColorBuffer != nullptr || surface->tevloDepthBuffer != nullptr)
            TevloInvalidateDisplaySurfaces(surface->tevloColorBuffer, surface->tevloDepthBuffer);
    if ((*it)->surface != nullptr)
        ReleaseOtherDisplaySurfaces(*(*it)->surface);
    g_OtherDisplays.erase(it);
    TevloUpdateDisplayList();
    return true;
}

int TevloRegisterSDLScreens()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return 0;
    const int count = SDL_GetNumVideoDisplays();
    int registered = 0;
    // Display 0 is the main screen, which the window is on.
    for (int i = 1; i < count; ++i)
    {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        TevloScreenDidConnect(i, bounds.w, bounds.h);
        ++registered;
    }
    return registered;
}

void TevloPresentOtherDisplays()
{
    for (const std::unique_ptr<DisplayConnection>& connection : g_OtherDisplays)
    {
        if (connection->surface == nullptr || !connection->needRecreateSurface)
            continue;
        TevloDisplaySurfaceBase& surface = *connection->surface;
        RenderingSurfaceParams params;
        params.sampleCount = surface.sampleCount;
        params.renderWidth = int32_t(connection->requestedWidth);
        params.renderHeight = int32_t(connection->requestedHeight);
        params.colorDepth32 = surface.colorDepth32 != 0;
        params.depth24 = surface.depth24 != 0;
        params.useTextureCache = surface.useTextureCache != 0;
        const SurfaceRecreation r =
            ApplySurfaceParams(surface, params, connection->screenWidth, connection->screenHeight, gSupportsMSAA.load(), true);
        if (r.render || r.depth || r.engineBuffers)
            MakeOtherDisplaySurfaces(surface);
        connection->needRecreateSurface = false;
        connection->requestedWidth = float(surface.renderWidth);
        connection->requestedHeight = float(surface.renderHeight);
    }
}

const TevloDisplaySurfaceBase* TevloDisplaySurfaceRecord(void* display)
{
    const DisplayConnection* connection = ConnectionOf(display);
    if (connection == nullptr)
        return nullptr;
    return connection->mainScreen ? &g_MainSurface : connection->surface.get();
}

void ResetOtherDisplays()
{
    TevloReleaseOtherDisplaySurfaces();
    g_OtherDisplays.clear();
}

int TevloActivateDisplay(void*) { return 0; }
void* GetTargetDisplaySurface() { return nullptr; }

// ---- The Display internal calls, declared in the script class's member list

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_DISPLAY_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetDisplayBindings, TEVLO_DISPLAY_MEMBERS)
} // namespace TevloEngine

void InstallDisplayInternalCalls() { AddInternalCallGroup(&TevloEngine::GetDisplayBindings); }

// ---- Another screen's surfaces

namespace
{
// The engine's surfaces of another screen go through the device, so a
// threaded device makes and destroys them in its stream's order.
void ReleaseOtherDisplaySurfaces(TevloDisplaySurfaceBase& surface)
{
    if (!IsGfxDevice())
    {
        surface.tevloColorBuffer = surface.tevloDepthBuffer = nullptr;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    for (void** buffer : {&surface.tevloColorBuffer, &surface.tevloDepthBuffer})
    {
        if (*buffer == nullptr)
            continue;
        RenderSurfaceHandle handle = static_cast<RenderSurfaceHandle>(*buffer);
        device.DestroyRenderSurface(handle);
        *buffer = nullptr;
    }
}

void MakeOtherDisplaySurfaces(TevloDisplaySurfaceBase& surface)
{
    ReleaseOtherDisplaySurfaces(surface);
    if (!IsGfxDevice() || surface.renderWidth == 0 || surface.renderHeight == 0)
        return;
    const int32_t limit = std::min(gGraphicsCaps.renderbufferSizeLimit, gGraphicsCaps.textureSizeLimit);
    if (limit > 0 && (surface.renderWidth > uint32_t(limit) || surface.renderHeight > uint32_t(limit)))
    {
        ErrorString(FormatString("The display surface of %ux%u is beyond the device's limit of %d; the display gets none",
            surface.renderWidth, surface.renderHeight, limit));
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const int32_t width = int32_t(surface.renderWidth), height = int32_t(surface.renderHeight);
    const int32_t samples = std::max(surface.sampleCount, 1);
    surface.tevloColorBuffer =
        device.CreateRenderColorSurface(device.CreateTextureID(), width, height, samples, 1, kTexDim2D, kRTFormatARGB32, 0);
    surface.tevloDepthBuffer = device.CreateRenderDepthSurface(0, width, height, samples, kTexDim2D, kRTDepth24Stencil, 0);
    if (surface.tevloColorBuffer == nullptr || surface.tevloDepthBuffer == nullptr)
    {
        ErrorString(FormatString("The display surface of %dx%d could not be made; the display gets none", width, height));
        ReleaseOtherDisplaySurfaces(surface);
    }
}
} // namespace

void TevloReleaseOtherDisplaySurfaces()
{
    for (const std::unique_ptr<DisplayConnection>& connection : g_OtherDisplays)
    {
        if (connection->surface != nullptr)
            ReleaseOtherDisplaySurfaces(*connection->surface);
        connection->surfacesMade = false;
    }
}
