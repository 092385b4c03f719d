/*
 * Keeps the script-side list of displays and turns each request for a size, buffer, resolution or
 * activation into a call on the display's native handle. get_main builds a one-entry placeholder
 * list on first use; RecreateDisplayList later replaces it with one new object per reported handle
 * and makes the first the main display. Rebuilding the list does not notify scripts:
 * FireDisplaysUpdated is a separate step that runs the combined delegate.
 */
#include "ScriptApi/Player/DisplayScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine
{
namespace
{
// Reads Display's class slot, so the class must be registered before a display is created. The
// constructor is called directly on the new object to store the handle.
Display* NewDisplay(void* nativeDisplay)
{
    auto* display = static_cast<Display*>(ScriptObjectNew(ScriptClassSlot<Display>::klass));
    display->ConstructWithDisplay(nativeDisplay);
    return display;
}

void EnsureStatics()
{
    // The list pointer doubles as the "already set up" mark. If RecreateDisplayList ran first, the
    // list is not null, even when empty, and no placeholder replaces it.
    if (Display::displays == nullptr)
        ScriptCall<&Display::StaticConstruct>();
}
} // namespace

// The null stands for the argument array: the delegate takes no parameters.
void DisplaysUpdatedDelegate::Invoke() { ScriptDelegateInvoke(this, nullptr); }

void Display::Construct() { nativeDisplay = nullptr; }
void Display::ConstructWithDisplay(void* display) { nativeDisplay = display; }

void Display::StaticConstruct()
{
    displays = static_cast<ScriptArrayOf<Display*>*>(ScriptArrayNew(ScriptClassSlot<Display>::klass, 1));
    displays->Data()[0] = NewDisplay(nullptr);
    // The main display is the same object as entry 0, not a second wrapper, so comparing the two
    // references gives true.
    _mainDisplay = displays->Data()[0];
}

Display* Display::get_main()
{
    // Must come before the read: until the statics are set up, _mainDisplay is null.
    EnsureStatics();
    return _mainDisplay;
}

int32_t Display::get_renderingWidth()
{
    // One call fills both sizes, so each getter asks for the pair and drops the half it does not
    // need. Starting from 0 gives a defined result even if nothing is written.
    int32_t w = 0, h = 0;
    GetRenderingExtImpl(nativeDisplay, &w, &h);
    return w;
}
int32_t Display::get_renderingHeight()
{
    int32_t w = 0, h = 0;
    GetRenderingExtImpl(nativeDisplay, &w, &h);
    return h;
}
int32_t Display::get_systemWidth()
{
    // The system size comes from the same surface query as the rendering size, so for one handle
    // the two pairs agree.
    int32_t w = 0, h = 0;
    GetSystemExtImpl(nativeDisplay, &w, &h);
    return w;
}
int32_t Display::get_systemHeight()
{
    int32_t w = 0, h = 0;
    GetSystemExtImpl(nativeDisplay, &w, &h);
    return h;
}
RenderBuffer Display::get_colorBuffer()
{
    // The binding fills only the buffer pointers, so m_RenderTextureInstanceID keeps the 0 set
    // here, which marks a display's own buffer.
    RenderBuffer color{}, depth{};
    GetRenderingBuffersImpl(nativeDisplay, &color, &depth);
    return color;
}
RenderBuffer Display::get_depthBuffer()
{
    RenderBuffer color{}, depth{};
    GetRenderingBuffersImpl(nativeDisplay, &color, &depth);
    return depth;
}
void Display::Activate() { ActivateDisplayImpl(nativeDisplay); }
void Display::SetRenderingResolution(int32_t w, int32_t h) { SetRenderingResolutionImpl(nativeDisplay, w, h); }

void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate* value)
{
    // Combining yields a delegate that must be stored back; the first handler is combined with
    // null.
    onDisplaysUpdated = static_cast<DisplaysUpdatedDelegate*>(ScriptDelegateCombine(onDisplaysUpdated, value));
}
void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate* value)
{
    // Removing the last handler leaves null again, the state FireDisplaysUpdated tests for.
    onDisplaysUpdated = static_cast<DisplaysUpdatedDelegate*>(ScriptDelegateRemove(onDisplaysUpdated, value));
}

// Displays that scripts already hold keep their handles: only the list is
// new. An empty list is stored before the main display is taken from it, so
// that call raises as an index past the end does.
void Display::RecreateDisplayList(ScriptArrayOf<void*>* nativeDisplay)
{
    // The parameter is an array of handles, not the field of the same name. It is checked first,
    // so a null array changes no state.
    const uintptr_t count = ScriptArrayLength(ScriptNullCheck(nativeDisplay));
    auto* list = static_cast<ScriptArrayOf<Display*>*>(ScriptArrayNew(ScriptClassSlot<Display>::klass, intptr_t(count)));
    // Order is kept, entry i wrapping handle i: three handles give entries 0 to 2, and the first
    // becomes the main display. The list is filled through a local, so scripts do not see it half
    // built.
    for (uintptr_t i = 0; i < count; ++i)
        list->Data()[i] = NewDisplay(nativeDisplay->Data()[i]);
    displays = list;
    if (count == 0)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    // Reached only with at least one entry; after an empty report the main display stays what it
    // was.
    _mainDisplay = list->Data()[0];
}

void Display::FireDisplaysUpdated()
{
    // With no handlers the field is null, and there is nothing to invoke.
    if (onDisplaysUpdated != nullptr)
        ScriptCall<&DisplaysUpdatedDelegate::Invoke>(onDisplaysUpdated);
}

// Defines the internal-call members used above, such as GetRenderingExtImpl, as forwarders; the
// bodies that reach the shell are expanded elsewhere.
TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_DISPLAY_MEMBERS)

void RegisterDisplayScriptClasses(ScriptImage* image)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate | kScriptFieldStatic;
    // Registered as a value type because get_colorBuffer and get_depthBuffer return it by value.
    // Fields are given as member pointers, so they follow the struct's layout.
    ScriptClassBuilder<RenderBuffer>(image, ns, "RenderBuffer", corlib.valueTypeClass)
        .Field("m_RenderTextureInstanceID", &RenderBuffer::m_RenderTextureInstanceID, kScriptFieldPrivate)
        .Field("m_BufferPtr", &RenderBuffer::m_BufferPtr, kScriptFieldPrivate);
    ScriptClassBuilder<Resolution>(image, ns, "Resolution", corlib.valueTypeClass)
        .Field("m_Width", &Resolution::m_Width, kScriptFieldPrivate)
        .Field("m_Height", &Resolution::m_Height, kScriptFieldPrivate)
        .Field("m_RefreshRate", &Resolution::m_RefreshRate, kScriptFieldPrivate)
        .Method<&Resolution::get_width>("get_width")
        .Method<&Resolution::set_width>("set_width")
        .Method<&Resolution::get_height>("get_height")
        .Method<&Resolution::set_height>("set_height")
        .Method<&Resolution::get_refreshRate>("get_refreshRate")
        .Method<&Resolution::set_refreshRate>("set_refreshRate");
    // The slash marks the delegate as nested in Display. Invoke is registered while the argument
    // is evaluated, so it exists by the time the asynchronous methods are derived from it.
    ScriptDelegateAddAsyncMethodsFromInvoke(ScriptClassBuilder<DisplaysUpdatedDelegate>(image, ns, "Display/DisplaysUpdatedDelegate",
        corlib.multicastDelegateClass, kScriptClassPublic | kScriptClassSealed)
            .Method<&DisplaysUpdatedDelegate::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual));
    // Both instance constructors are private and share the name .ctor, differing only in their
    // parameters. The .cctor row does not make the runtime run it, hence EnsureStatics.
    // RecreateDisplayList and FireDisplaysUpdated are private too, as the engine calls them, not
    // scripts.
    ScriptClassBuilder<Display>(image, ns, "Display", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        .Field("nativeDisplay", &Display::nativeDisplay, kScriptFieldPrivate)
        .StaticField("displays", &Display::displays, kScriptFieldPublic | kScriptFieldStatic)
        .StaticField("_mainDisplay", &Display::_mainDisplay, kPrivateStatic)
        .StaticField("onDisplaysUpdated", &Display::onDisplaysUpdated, kPrivateStatic)
        .Method<&Display::Construct>(".ctor", kScriptMethodPrivate)
        .Method<&Display::ConstructWithDisplay>(".ctor", kScriptMethodPrivate)
        .Method<&Display::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&Display::get_main>("get_main")
        .Method<&Display::get_renderingWidth>("get_renderingWidth")
        .Method<&Display::get_renderingHeight>("get_renderingHeight")
        .Method<&Display::get_systemWidth>("get_systemWidth")
        .Method<&Display::get_systemHeight>("get_systemHeight")
        .Method<&Display::get_colorBuffer>("get_colorBuffer")
        .Method<&Display::get_depthBuffer>("get_depthBuffer")
        .Method<&Display::Activate>("Activate")
        .Method<&Display::SetRenderingResolution>("SetRenderingResolution")
        .Method<&Display::add_onDisplaysUpdated>("add_onDisplaysUpdated")
        .Method<&Display::remove_onDisplaysUpdated>("remove_onDisplaysUpdated")
        .Method<&Display::RecreateDisplayList>("RecreateDisplayList", kScriptMethodPrivate)
        .Method<&Display::FireDisplaysUpdated>("FireDisplaysUpdated", kScriptMethodPrivate)
        TEVLO_DISPLAY_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
