#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

class Transform;

// Reads of the object model for the layout walks, which visit every child of
// a layout root several times per rebuild while scripts run in between.
// Main thread.
namespace TevloEngine
{
// The children of a transform as childCount and GetChild give them to script
// code, with the same answers and exceptions: the engine object behind the
// wrapper is looked up once, and again only after any object was destroyed
// (a script between two reads may destroy the transform itself).
class TransformChildren
{
public:
    // NullReferenceException for a null or destroyed transform.
    explicit TransformChildren(ScriptObject* transform);
    TransformChildren(const TransformChildren&) = delete;
    TransformChildren& operator=(const TransformChildren&) = delete;

    // childCount now.
    int32_t Count();
    // GetChild(index): "Transform child out of bounds" outside the children.
    ScriptObject* At(int32_t index);

private:
    ::Transform& Native();

    ScriptObject* m_Wrapper;
    ::Transform* m_Native;
    unsigned m_DeletedSerial;
};

// GameObject.activeInHierarchy of the transform's game object; false for a
// null or destroyed transform or one without a game object.
bool TransformIsActiveInHierarchy(ScriptObject* transform);
} // namespace TevloEngine
