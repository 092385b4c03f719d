#pragma once
#include <cstdint>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIInterfaces.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.LayoutRebuilder: finds the rect from which a layout has to
// be redone (the outermost enabled layout group above a change) and queues
// it for the canvas update's layout stage, where it runs the two-axis walk:
// calculate widths (children first), set widths (parents first), then the
// same for heights.
//
// A rebuilder is a small value type compared by its root; the one queued
// for a root is kept boxed, so that marking several elements under one root
// in a frame queues that root once.
namespace TevloEngine::UI
{
struct LayoutRebuilder
{
    // Roots with a rebuilder queued, to the boxed rebuilder.
    static ScriptDictionaryOf<RectTransform*, ICanvasElement*>* s_Queued;

    RectTransform* m_ToRebuild;
    int32_t m_CachedHashFromTransform;

    // Class initialisation: the queue, and the subscription that lays a rect
    // out again whenever the engine restores its driven values.
    static void StaticConstruct();
    void Construct(RectTransform* controller);
    static void MarkLayoutForRebuild(RectTransform* rect);
    // ICanvasElement.
    void Rebuild(CanvasUpdate executing);
    Transform* get_transform() { return m_ToRebuild; }
    bool IsDestroyed() { return !Object::op_Implicit(m_ToRebuild); }
    bool Equals(ScriptObject* other);
    int32_t GetHashCode() { return m_CachedHashFromTransform; }
    ScriptString* ToString();
    static void ReapplyDrivenProperties(RectTransform* driven) { MarkLayoutForRebuild(driven); }
};

// Removes the behaviours that are disabled or not active and enabled.
void StripDisabledBehavioursFromList(ScriptListOf<Component*>* components);

void RegisterLayoutRebuilderClass(ScriptImage* image);
} // namespace TevloEngine::UI
