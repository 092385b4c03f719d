/*
 * Declares the library's events as static delegate fields, each with its own handler type, an add
 * and remove pair and a raising function. Callers subscribe with a handler whose Invoke signature
 * fits the event, and raising it passes the arguments to the handlers held at that moment.
 */
#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// Glyx.Glyx_EventManager: the text library's static notification events.
namespace Glyx
{
struct GlyphwellFont;
struct Glyphwell;

enum Compute_DistanceTransform_EventTypes : int32_t
{
    // Scripts see these numbers under registered names, so changing one changes what they compare
    // against.
    kComputeProcessing = 0,
    kComputeCompleted = 1,
};

struct Compute_DT_EventArgs : ScriptObject
{
    Compute_DistanceTransform_EventTypes EventType;
    // Of the two constructors, only ConstructProgress sets this and only ConstructColors sets
    // Colors.
    float ProgressPercentage;
    ScriptArrayOf<TevloEngine::Color>* Colors;
    void ConstructProgress(Compute_DistanceTransform_EventTypes type, float progress);
    void ConstructColors(Compute_DistanceTransform_EventTypes type, ScriptArrayOf<TevloEngine::Color>* colors);
};

struct Glyx_EventManager : ScriptObject
{
    // Glyx_EventManager/COMPUTE_DT_EVENT_HANDLER (object, Compute_DT_EventArgs).
    struct ComputeHandler : ScriptMulticastDelegate
    {
        // Must be called on a non-null delegate; the ON_ functions check that first.
        void Invoke(ScriptObject* sender, Compute_DT_EventArgs* e);
    };
    // Glyx_EventManager/MaterialProperty_Event_Handler (bool, Material).
    struct MaterialHandler : ScriptMulticastDelegate
    {
        void Invoke(bool isChanged, TevloEngine::Material* mat);
    };
    // Glyx_EventManager/FontProperty_Event_Handler (bool, GlyphwellFont).
    struct FontHandler : ScriptMulticastDelegate
    {
        void Invoke(bool isChanged, GlyphwellFont* font);
    };

    // Glyx_EventManager/GlyphwellProperty_Event_Handler (bool, Glyphwell).
    struct TextHandler : ScriptMulticastDelegate
    {
        void Invoke(bool isChanged, Glyphwell* obj);
    };

    // Null means no subscribers. Change these only through the add and remove functions: a direct
    // assignment would drop the handlers already held.
    static ComputeHandler* COMPUTE_DT_EVENT;
    static MaterialHandler* MATERIAL_PROPERTY_EVENT;
    static FontHandler* FONT_PROPERTY_EVENT;
    static TextHandler* GLYPHWELL_PROPERTY_EVENT;

    static void add_COMPUTE_DT_EVENT(ComputeHandler* value);
    static void remove_COMPUTE_DT_EVENT(ComputeHandler* value);
    static void add_MATERIAL_PROPERTY_EVENT(MaterialHandler* value);
    static void remove_MATERIAL_PROPERTY_EVENT(MaterialHandler* value);
    static void add_FONT_PROPERTY_EVENT(FontHandler* value);
    static void remove_FONT_PROPERTY_EVENT(FontHandler* value);
    static void add_GLYPHWELL_PROPERTY_EVENT(TextHandler* value);
    static void remove_GLYPHWELL_PROPERTY_EVENT(TextHandler* value);
    // Each calls the event's subscribers in the order they subscribed; an
    // event without one does nothing; what a subscriber raises stops the
    // call and reaches the raiser's caller.
    static void ON_COMPUTE_DT_EVENT(ScriptObject* sender, Compute_DT_EventArgs* e);
    // isChanged is passed on unexamined, so false raises the event too.
    static void ON_MATERIAL_PROPERTY_CHANGED(bool isChanged, TevloEngine::Material* mat);
    static void ON_FONT_PROPERTY_CHANGED(bool isChanged, GlyphwellFont* font);
    static void ON_GLYPHWELL_PROPERTY_CHANGED(bool isChanged, Glyphwell* obj);
};

// Has to run before scripts use the handler or argument classes, since it defines them.
void RegisterEventManagerClasses(ScriptImage* image);
} // namespace Glyx
