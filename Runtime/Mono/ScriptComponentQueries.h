#pragma once
#include <vector>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class Component;
class GameObject;

// What a reflection type names for a component search: an engine class by
// class ID, or a script class (also a base class or an interface of scripts).
struct ComponentSearchType
{
    bool isScript = false;
    int classID = -1;
    ScriptingClassPtr klass = nullptr;
};
ComponentSearchType ResolveComponentSearchType(ScriptingClassPtr klass);

using ComponentMatchList = std::vector<Component*>;

// Each game object is searched only while active unless `includeInactive`.
Component* FindFirstComponentOfClassID(GameObject& go, bool includeInactive, int classID);
Component* FindFirstComponentOfScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass);
bool FindAllComponentsOfClassID(GameObject& go, bool includeInactive, int classID, ComponentMatchList& out);
bool FindAllComponentsOfScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentMatchList& out);
// The game object, then its children depth first in child order.
bool FindAllComponentsOfClassIDInChildren(GameObject& go, bool includeInactive, int classID, ComponentMatchList& out);
bool FindAllComponentsOfScriptClassInChildren(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentMatchList& out);
// The game object, then each parent up to the root.
bool FindAllComponentsOfClassIDInParents(GameObject& go, bool includeInactive, int classID, ComponentMatchList& out);
bool FindAllComponentsOfScriptClassInParents(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentMatchList& out);

Component* FindFirstComponentOfSearchClass(GameObject& go, bool includeInactive, const ComponentSearchType& type);

// `GetComponent(type)`: System.ArgumentException "Type cannot be null." for
// null; the first match on the game object itself (inactive too) as its
// managed wrapper, or null.
ScriptingObjectPtr GetComponentOfScriptingType(GameObject& go, ScriptingObjectPtr systemType);
ScriptingObjectPtr GetComponentOfScriptClass(GameObject& go, ScriptingClassPtr klass);

// Collects the matches; answers the element class of a result array.
ScriptingClassPtr GetComponentsImplementation(GameObject& go, ScriptingClassPtr searchClass, bool arrayOfSearchType, bool recursive,
    bool includeInactive, bool reverse, ComponentMatchList& out);
ScriptingArrayPtr GetComponentsInternal(GameObject& go, ScriptingObjectPtr systemType, bool arrayOfSearchType, bool recursive,
    bool includeInactive, bool reverse);
void GetComponentsForListInternal(GameObject& go, ScriptingObjectPtr systemType, ScriptingObjectPtr listElementType, bool recursive,
    bool includeInactive, bool reverse, ScriptingObjectPtr resultList);
