#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptImage;
struct ScriptInternalCallSlot;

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

    static void GetSystemExtImpl(void* nativeDisplay, int32_t* w, int32_t* h);
    static void GetRenderingExtImpl(void* nativeDisplay, int32_t* w, int32_t* h);
    static void GetRenderingBuffersImpl(void* nativeDisplay, RenderBuffer* color, RenderBuffer* depth);
    static void SetRenderingResolutionImpl(void* nativeDisplay, int32_t w, int32_t h);
    static void ActivateDisplayImpl(void* nativeDisplay);
};

void RegisterDisplayScriptClasses(ScriptImage* image);
// The internal-call slots of Display (tests check that each resolves).
ScriptInternalCallSlot* const* GetDisplayInternalCallSlots(size_t& count);
} // namespace TevloEngine
