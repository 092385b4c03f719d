#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"

struct ScriptImage;

// The displays a script reaches in "TevloEngine.dll": the list the shell
// reports, their system and rendering sizes, their rendering buffers, and a
// notification when the list changed.
namespace TevloEngine
{
// A colour or depth buffer of a rendering surface.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};

// A screen mode: its size in pixels and its refresh rate in hertz.
struct Resolution
{
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    int32_t get_width() { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_refreshRate() { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }
};

struct DisplaysUpdatedDelegate : ScriptMulticastDelegate
{
    void Invoke();
};

// Display's internal calls, the last of its method rows. The shell owns the
// displays, so the bodies are expanded in Classes/DisplayManager.cpp over the
// shell's display list; `nativeDisplay` is the shell's handle of one display,
// and a handle the shell does not know answers zero sizes and no buffers. The
// rendering size reported is the surface's too.
#define TEVLO_DISPLAY_MEMBERS(X) \
    X(Display, StaticCall, Private, void, GetSystemExtImpl, (void* nativeDisplay, int32_t* w, int32_t* h), (nativeDisplay, w, h), \
        { TevloDisplaySurfaceSize(nativeDisplay, w, h); }) \
    X(Display, StaticCall, Private, void, GetRenderingExtImpl, (void* nativeDisplay, int32_t* w, int32_t* h), (nativeDisplay, w, h), \
        { TevloDisplaySurfaceSize(nativeDisplay, w, h); }) \
    X(Display, StaticCall, Private, void, GetRenderingBuffersImpl, (void* nativeDisplay, RenderBuffer* color, RenderBuffer* depth), \
        (nativeDisplay, color, depth), \
        { \
            TevloDisplayRenderingBuffers(nativeDisplay, color != nullptr ? &color->m_BufferPtr : nullptr, \
                depth != nullptr ? &depth->m_BufferPtr : nullptr); \
        }) \
    X(Display, StaticCall, Private, void, SetRenderingResolutionImpl, (void* nativeDisplay, int32_t w, int32_t h), \
        (nativeDisplay, w, h), \
        { TevloDisplaySetRenderingResolution(nativeDisplay, w, h); }) \
    X(Display, StaticCall, Private, void, ActivateDisplayImpl, (void* nativeDisplay), (nativeDisplay), \
        { TevloActivateDisplay(nativeDisplay); })

struct Display : ScriptObject
{
    // The shell's display; 0 for the placeholder main display that stands
    // until the shell first reports its displays.
    void* nativeDisplay;

    // The static constructor's work, done on first use (the runtime runs no
    // static constructors): a one-entry list holding a placeholder display.
    static inline ScriptArrayOf<Display*>* displays = nullptr;
    static inline Display* _mainDisplay = nullptr;
    static inline DisplaysUpdatedDelegate* onDisplaysUpdated = nullptr;

    void Construct();
    void ConstructWithDisplay(void* display);
    static void StaticConstruct();

    static Display* get_main();
    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
    void Activate();
    void SetRenderingResolution(int32_t w, int32_t h);

    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate* value);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate* value);
    // Called by the engine.
    static void RecreateDisplayList(ScriptArrayOf<void*>* nativeDisplay);
    static void FireDisplaysUpdated();

    TEVLO_DISPLAY_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_DISPLAY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_DISPLAY_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)

void RegisterDisplayScriptClasses(ScriptImage* image);
} // namespace TevloEngine
