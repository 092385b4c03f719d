/*
 * Gives the layout walks a transform's children and active state straight from the engine objects.
 * Both reads of TransformChildren go through Native, which renews the cached pointer once the
 * deletion count has moved, so scripts may run between reads.
 */
#include "ScriptApi/UI/UILayoutQueries.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace TevloEngine
{
TransformChildren::TransformChildren(ScriptObject* transform)
    : m_Wrapper(transform), m_Native(&ScriptingObjectToObject<::Transform>(transform)), m_DeletedSerial(::Object::GetDeletedObjectSerial())
{
}

::Transform& TransformChildren::Native()
{
    const unsigned serial = ::Object::GetDeletedObjectSerial();
    if (serial != m_DeletedSerial)
    {
        m_Native = &ScriptingObjectToObject<::Transform>(m_Wrapper);
        m_DeletedSerial = serial;
    }
    return *m_Native;
}

int32_t TransformChildren::Count() { return Native().GetChildrenCount(); }

ScriptObject* TransformChildren::At(int32_t index)
{
    ::Transform& transform = Native();
    // The count is read anew here, so an index taken from an earlier Count raises the exception if
    // a script has removed children since.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseTevloException("Transform child out of bounds");
    return static_cast<ScriptObject*>(ObjectToScriptingObject(&transform.GetChild(index)));
}

bool TransformIsActiveInHierarchy(ScriptObject* transform)
{
    ::Transform* t = ScriptingObjectToObjectOrNull<::Transform>(transform);
    ::GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsActive();
}
} // namespace TevloEngine
