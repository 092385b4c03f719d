/*
 * Holds four static events and the code to subscribe to, unsubscribe from and raise them. Each
 * event is one multicast delegate pointer that is null until something subscribes. The add and
 * remove functions replace that pointer with a combined or reduced delegate, and the raising
 * functions read it once, skip null and call Invoke. Invoke packs its parameters into the pointer
 * array that the runtime's delegate call takes. The registration function publishes the same
 * storage and functions to scripts, so native and script subscribers share one list.
 */
#include "Libraries/Glyphwell/EventManager.h"
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"

namespace Glyx
{
// Static storage is a root of the collector (the program's data), so the
// delegates held here stay alive.
Glyx_EventManager::ComputeHandler* Glyx_EventManager::COMPUTE_DT_EVENT = nullptr;
Glyx_EventManager::MaterialHandler* Glyx_EventManager::MATERIAL_PROPERTY_EVENT = nullptr;
Glyx_EventManager::FontHandler* Glyx_EventManager::FONT_PROPERTY_EVENT = nullptr;
Glyx_EventManager::TextHandler* Glyx_EventManager::GLYPHWELL_PROPERTY_EVENT = nullptr;

namespace
{
// Combining returns the delegate to keep, so the result must be stored back; event is a reference
// to the static field itself. The unchecked cast relies on both operands being of handler type D.
template<class D>
void Add(D*& event, D* value)
{
    event = static_cast<D*>(ScriptDelegateCombine(event, value));
}
// Takes the field by reference for the same reason as Add: the reduced delegate has to replace the
// one held.
template<class D>
void Remove(D*& event, D* value)
{
    event = static_cast<D*>(ScriptDelegateRemove(event, value));
}
} // namespace

// Sets the progress form of the arguments and leaves Colors as it was.
void Compute_DT_EventArgs::ConstructProgress(Compute_DistanceTransform_EventTypes type, float progress)
{
    EventType = type;
    ProgressPercentage = progress;
}

// Sets the colour form: the array is stored by reference, not copied, and ProgressPercentage is
// not written.
void Compute_DT_EventArgs::ConstructColors(Compute_DistanceTransform_EventTypes type, ScriptArrayOf<TevloEngine::Color>* colors)
{
    EventType = type;
    Colors = colors;
}

// Both parameters are objects, so their pointers go into args directly. No count is passed, so the
// array must match the handler's signature in number and order.
void Glyx_EventManager::ComputeHandler::Invoke(ScriptObject* sender, Compute_DT_EventArgs* e)
{
    void* args[] = {sender, e};
    ScriptDelegateInvoke(this, args);
}
// A bool is a value, so its address is passed, while the material pointer goes in as it is. The
// address is that of this call's own parameter and is valid only until Invoke returns.
void Glyx_EventManager::MaterialHandler::Invoke(bool isChanged, TevloEngine::Material* mat)
{
    void* args[] = {&isChanged, mat};
    ScriptDelegateInvoke(this, args);
}
void Glyx_EventManager::FontHandler::Invoke(bool isChanged, GlyphwellFont* font)
{
    void* args[] = {&isChanged, font};
    ScriptDelegateInvoke(this, args);
}

void Glyx_EventManager::TextHandler::Invoke(bool isChanged, Glyphwell* obj)
{
    void* args[] = {&isChanged, obj};
    ScriptDelegateInvoke(this, args);
}

// The add_ and remove_ pairs are the accessors that scripts subscribe through; the fields
// themselves are registered as private.
void Glyx_EventManager::add_COMPUTE_DT_EVENT(ComputeHandler* value) { Add(COMPUTE_DT_EVENT, value); }
void Glyx_EventManager::remove_COMPUTE_DT_EVENT(ComputeHandler* value) { Remove(COMPUTE_DT_EVENT, value); }
void Glyx_EventManager::add_MATERIAL_PROPERTY_EVENT(MaterialHandler* value) { Add(MATERIAL_PROPERTY_EVENT, value); }
void Glyx_EventManager::remove_MATERIAL_PROPERTY_EVENT(MaterialHandler* value) { Remove(MATERIAL_PROPERTY_EVENT, value); }
void Glyx_EventManager::add_FONT_PROPERTY_EVENT(FontHandler* value) { Add(FONT_PROPERTY_EVENT, value); }
void Glyx_EventManager::remove_FONT_PROPERTY_EVENT(FontHandler* value) { Remove(FONT_PROPERTY_EVENT, value); }
void Glyx_EventManager::add_GLYPHWELL_PROPERTY_EVENT(TextHandler* value) { Add(GLYPHWELL_PROPERTY_EVENT, value); }
void Glyx_EventManager::remove_GLYPHWELL_PROPERTY_EVENT(TextHandler* value) { Remove(GLYPHWELL_PROPERTY_EVENT, value); }

// Copies the field to a local first, so a subscriber that adds or removes a handler during the
// call changes the field and not d, the pointer being invoked.
void Glyx_EventManager::ON_COMPUTE_DT_EVENT(ScriptObject* sender, Compute_DT_EventArgs* e)
{
    if (ComputeHandler* d = COMPUTE_DT_EVENT)
        d->Invoke(sender, e);
}
void Glyx_EventManager::ON_MATERIAL_PROPERTY_CHANGED(bool isChanged, TevloEngine::Material* mat)
{
    if (MaterialHandler* d = MATERIAL_PROPERTY_EVENT)
        d->Invoke(isChanged, mat);
}
void Glyx_EventManager::ON_FONT_PROPERTY_CHANGED(bool isChanged, GlyphwellFont* font)
{
    if (FontHandler* d = FONT_PROPERTY_EVENT)
        d->Invoke(isChanged, font);
}
void Glyx_EventManager::ON_GLYPHWELL_PROPERTY_CHANGED(bool isChanged, Glyphwell* obj)
{
    if (TextHandler* d = GLYPHWELL_PROPERTY_EVENT)
        d->Invoke(isChanged, obj);
}

void RegisterEventManagerClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    const uint32_t sealed = kScriptClassPublic | kScriptClassSealed;
    const uint32_t invoke = kScriptMethodPublic | kScriptMethodVirtual;
    // The enumeration is registered ahead of the arguments class, which has a field of that type.
    ScriptRegisterEnum<Compute_DistanceTransform_EventTypes>(image, "Glyx", "Compute_DistanceTransform_EventTypes",
        {{"Processing", kComputeProcessing}, {"Completed", kComputeCompleted}});
    // Two constructors share the name .ctor and are told apart by their second parameter, a float
    // or a colour array.
    ScriptClassBuilder<Compute_DT_EventArgs>(image, "Glyx", "Compute_DT_EventArgs", corlib.objectClass)
        .Field("EventType", &Compute_DT_EventArgs::EventType)
        .Field("ProgressPercentage", &Compute_DT_EventArgs::ProgressPercentage)
        .Field("Colors", &Compute_DT_EventArgs::Colors)
        .Method<&Compute_DT_EventArgs::ConstructProgress>(".ctor")
        .Method<&Compute_DT_EventArgs::ConstructColors>(".ctor");
    // The slash marks a class nested in Glyx_EventManager; the three handler classes after it
    // follow the same pattern.
    ScriptClassBuilder<Glyx_EventManager::ComputeHandler>(image, "Glyx", "Glyx_EventManager/COMPUTE_DT_EVENT_HANDLER",
        corlib.multicastDelegateClass, sealed)
        .Method<&Glyx_EventManager::ComputeHandler::Invoke>("Invoke", invoke);
    ScriptClassBuilder<Glyx_EventManager::MaterialHandler>(image, "Glyx", "Glyx_EventManager/MaterialProperty_Event_Handler",
        corlib.multicastDelegateClass, sealed)
        .Method<&Glyx_EventManager::MaterialHandler::Invoke>("Invoke", invoke);
    ScriptClassBuilder<Glyx_EventManager::FontHandler>(image, "Glyx", "Glyx_EventManager/FontProperty_Event_Handler",
        corlib.multicastDelegateClass, sealed)
        .Method<&Glyx_EventManager::FontHandler::Invoke>("Invoke", invoke);
    ScriptClassBuilder<Glyx_EventManager::TextHandler>(image, "Glyx", "Glyx_EventManager/GlyphwellProperty_Event_Handler",
        corlib.multicastDelegateClass, sealed)
        .Method<&Glyx_EventManager::TextHandler::Invoke>("Invoke", invoke);
    // Abstract and sealed together is how .NET-style metadata expresses a static class: it can be
    // neither created nor derived from.
    ScriptClassBuilder<Glyx_EventManager>(image, "Glyx", "Glyx_EventManager", corlib.objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .StaticField("COMPUTE_DT_EVENT", &Glyx_EventManager::COMPUTE_DT_EVENT, kScriptFieldPrivate)
        .StaticField("MATERIAL_PROPERTY_EVENT", &Glyx_EventManager::MATERIAL_PROPERTY_EVENT, kScriptFieldPrivate)
        .StaticField("FONT_PROPERTY_EVENT", &Glyx_EventManager::FONT_PROPERTY_EVENT, kScriptFieldPrivate)
        .StaticField("GLYPHWELL_PROPERTY_EVENT", &Glyx_EventManager::GLYPHWELL_PROPERTY_EVENT, kScriptFieldPrivate)
        .Method<&Glyx_EventManager::add_COMPUTE_DT_EVENT>("add_COMPUTE_DT_EVENT")
        .Method<&Glyx_EventManager::remove_COMPUTE_DT_EVENT>("remove_COMPUTE_DT_EVENT")
        .Method<&Glyx_EventManager::add_MATERIAL_PROPERTY_EVENT>("add_MATERIAL_PROPERTY_EVENT")
        .Method<&Glyx_EventManager::remove_MATERIAL_PROPERTY_EVENT>("remove_MATERIAL_PROPERTY_EVENT")
        .Method<&Glyx_EventManager::add_FONT_PROPERTY_EVENT>("add_FONT_PROPERTY_EVENT")
        .Method<&Glyx_EventManager::remove_FONT_PROPERTY_EVENT>("remove_FONT_PROPERTY_EVENT")
        .Method<&Glyx_EventManager::add_GLYPHWELL_PROPERTY_EVENT>("add_GLYPHWELL_PROPERTY_EVENT")
        .Method<&Glyx_EventManager::remove_GLYPHWELL_PROPERTY_EVENT>("remove_GLYPHWELL_PROPERTY_EVENT")
        .Method<&Glyx_EventManager::ON_COMPUTE_DT_EVENT>("ON_COMPUTE_DT_EVENT")
        .Method<&Glyx_EventManager::ON_MATERIAL_PROPERTY_CHANGED>("ON_MATERIAL_PROPERTY_CHANGED")
        .Method<&Glyx_EventManager::ON_FONT_PROPERTY_CHANGED>("ON_FONT_PROPERTY_CHANGED")
        .Method<&Glyx_EventManager::ON_GLYPHWELL_PROPERTY_CHANGED>("ON_GLYPHWELL_PROPERTY_CHANGED");
}
} // namespace Glyx
