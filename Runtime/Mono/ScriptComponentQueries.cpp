/*
 * Finds the components on a game object, its children or its parents that match a managed type,
 * and hands them back as pointers, a managed array or the contents of a managed list. A class is
 * first resolved to a ComponentSearchType, either an engine class ID or a script class, and one
 * Matches test then serves every search. The Collect functions append to a caller's list and
 * report whether they added anything. Managed wrappers are made only after the collecting is done,
 * so the walk itself works on engine objects alone.
 */
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
constexpr int kCameraClassID = 20;
constexpr int kAnimationClassID = 111;

// Camera and animation searches accept the exact class ID only; for other classes a component of a
// derived class matches too. The equality test has to come first, or those two would never match
// at all.
bool ClassIDMatches(int componentClassID, int searched)
{
    if (componentClassID == searched)
        return true;
    if (searched == kCameraClassID || searched == kAnimationClassID)
        return false;
    return IsDerivedFrom(componentClassID, searched);
}

bool ScriptClassMatches(const GameObject& go, int index, ScriptingClassPtr klass)
{
    // The class ID has to be exactly MonoBehaviour's before the cast below is valid. It also means
    // that engine components never match a script search.
    if (go.GetComponentClassIDAtIndex(index) != MonoBehaviour::kClassID)
        return false;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentPtrAtIndex(index));
    // A behaviour can be without a class; it then matches nothing, rather than passing null to the
    // subclass test.
    ScriptingClassPtr own = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    // The runtime's subclass test also answers for implemented interfaces.
    return own != nullptr && (own == klass || ScriptingClassIsSubclassOf(own, klass));
}

bool Matches(const GameObject& go, int index, const ComponentSearchType& type)
{
    if (type.isScript)
        return ScriptClassMatches(go, index, type.klass);
    return ClassIDMatches(go.GetComponentClassIDAtIndex(index), type.classID);
}

bool Searchable(const GameObject& go, bool includeInactive)
{
    return includeInactive || go.IsActive();
}

// Appends to out without clearing it, which lets the child and parent walks gather several objects
// into one list. The result speaks of this object only: it is false when nothing was added here,
// even if out already holds matches.
bool CollectOn(GameObject& go, bool includeInactive, const ComponentSearchType& type, ComponentMatchList& out)
{
    if (!Searchable(go, includeInactive))
        return false;
    bool any = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Matches(go, i, type))
            if (Component* c = go.GetComponentPtrAtIndex(i))
            {
                out.push_back(c);
                any = true;
            }
    return any;
}

// An inactive game object adds nothing itself, but its children are still visited, since CollectOn
// does the activity test and not this walk. The order is parent first, then each child's whole
// subtree.
bool CollectInChildren(GameObject& go, bool includeInactive, const ComponentSearchType& type, ComponentMatchList& out)
{
    bool any = CollectOn(go, includeInactive, type, out);
    if (Transform* transform = go.QueryTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                any |= CollectInChildren(*child, includeInactive, type, out);
    // True if this object or anything below it matched. The |= above evaluates its right side even
    // when any is already true, so no subtree is skipped.
    return any;
}

// Climbs in a loop, testing each object in turn; an inactive one is passed over without ending the
// climb. The loop stops at the first object with no transform, no parent, or a parent without a
// game object.
bool CollectInParents(GameObject& go, bool includeInactive, const ComponentSearchType& type, ComponentMatchList& out)
{
    bool any = false;
    for (GameObject* current = &go; current != nullptr;)
    {
        any |= CollectOn(*current, includeInactive, type, out);
        Transform* transform = current->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return any;
}

ComponentSearchType EngineType(int classID)
{
    ComponentSearchType type;
    type.classID = classID;
    return type;
}

ComponentSearchType ScriptSearchType(ScriptingClassPtr klass)
{
    ComponentSearchType type;
    type.isScript = true;
    type.klass = klass;
    return type;
}

// The array has one slot per match, so no match gives a length of 0. If the array can't be made
// the loop is skipped and null is returned.
ScriptingArrayPtr WrappersToArray(const ComponentMatchList& matches, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, int(sizeof(ScriptingObjectPtr)), int(matches.size()));
    for (size_t i = 0; i < matches.size() && array != nullptr; ++i)
        ScriptingArraySetPointerElement(array, int(i), ObjectToScriptingObject(matches[i]));
    return array;
}
} // namespace

// -1 means that the class has no engine class ID, and the search then goes by script class. A null
// class, or a missing manager, takes that path as well, so the result can be a script search with
// a null klass; code that uses the result has to test for that before matching.
ComponentSearchType ResolveComponentSearchType(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    const int classID = manager != nullptr && klass != nullptr ? manager->ScriptingClassToClassID(klass) : -1;
    if (classID != -1)
        return EngineType(classID);
    return ScriptSearchType(klass);
}

Component* FindFirstComponentOfClassID(GameObject& go, bool includeInactive, int classID)
{
    return FindFirstComponentOfSearchClass(go, includeInactive, EngineType(classID));
}

Component* FindFirstComponentOfScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass)
{
    return FindFirstComponentOfSearchClass(go, includeInactive, ScriptSearchType(klass));
}

Component* FindFirstComponentOfSearchClass(GameObject& go, bool includeInactive, const ComponentSearchType& type)
{
    // A script search without a class is turned away here, because ScriptClassMatches would pass
    // the null on to the subclass test.
    if (!Searchable(go, includeInactive) || (type.isScript && type.klass == nullptr))
        return nullptr;
    // Matches looks at the class ID alone for engine types, so the component pointer can still be
    // null; such a slot is skipped and the search goes on.
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Matches(go, i, type))
            if (Component* c = go.GetComponentPtrAtIndex(i))
                return c;
    return nullptr;
}

bool FindAllComponentsOfClassID(GameObject& go, bool includeInactive, int classID, ComponentMatchList& out)
{
    return CollectOn(go, includeInactive, EngineType(classID), out);
}
bool FindAllComponentsOfScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentMatchList& out)
{
    // The null test runs first and short-circuits, so out stays untouched for a null class. The
    // class ID variants need no such test.
    return klass != nullptr && CollectOn(go, includeInactive, ScriptSearchType(klass), out);
}
bool FindAllComponentsOfClassIDInChildren(GameObject& go, bool includeInactive, int classID, ComponentMatchList& out)
{
    return CollectInChildren(go, includeInactive, EngineType(classID), out);
}
bool FindAllComponentsOfScriptClassInChildren(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentMatchList& out)
{
    return klass != nullptr && CollectInChildren(go, includeInactive, ScriptSearchType(klass), out);
}
bool FindAllComponentsOfClassIDInParents(GameObject& go, bool includeInactive, int classID, ComponentMatchList& out)
{
    return CollectInParents(go, includeInactive, EngineType(classID), out);
}
bool FindAllComponentsOfScriptClassInParents(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentMatchList& out)
{
    return klass != nullptr && CollectInParents(go, includeInactive, ScriptSearchType(klass), out);
}

ScriptingObjectPtr GetComponentOfScriptClass(GameObject& go, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // The class is resolved first, so a managed class that stands for an engine class is searched
    // by ID and other classes by script. Passing true includes inactive game objects.
    return ObjectToScriptingObject(FindFirstComponentOfSearchClass(go, true, ResolveComponentSearchType(klass)));
}

ScriptingObjectPtr GetComponentOfScriptingType(GameObject& go, ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    return GetComponentOfScriptClass(go, ScriptingSystemTypeGetClass(systemType));
}

// reverse counts only together with recursive: without recursive the game object alone is
// searched, whatever reverse says. With both set the walk goes up through the parents, with
// recursive alone down through the children.
ScriptingClassPtr GetComponentsImplementation(GameObject& go, ScriptingClassPtr searchClass, bool arrayOfSearchType, bool recursive,
    bool includeInactive, bool reverse, ComponentMatchList& out)
{
    ComponentSearchType type = ResolveComponentSearchType(searchClass);
    if (!type.isScript || type.klass != nullptr)
    {
        if (!recursive)
            CollectOn(go, includeInactive, type, out);
        else if (reverse)
            CollectInParents(go, includeInactive, type, out);
        else
            CollectInChildren(go, includeInactive, type, out);
    }
    // The element class is returned even when nothing was collected, so the caller can still make
    // an empty array of the right type. Without arrayOfSearchType it is the managed class of class
    // ID 2.
    return arrayOfSearchType ? searchClass : ClassIDToScriptingClass(2);
}

ScriptingArrayPtr GetComponentsInternal(GameObject& go, ScriptingObjectPtr systemType, bool arrayOfSearchType, bool recursive,
    bool includeInactive, bool reverse)
{
    ComponentMatchList matches;
    ScriptingClassPtr element = GetComponentsImplementation(go, ScriptingSystemTypeGetClass(systemType), arrayOfSearchType, recursive,
        includeInactive, reverse, matches);
    return WrappersToArray(matches, element);
}

void GetComponentsForListInternal(GameObject& go, ScriptingObjectPtr systemType, ScriptingObjectPtr listElementType, bool recursive,
    bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    // The list is checked before the buffer is taken, so a list that is refused leaves bufferInUse
    // as it was.
    CheckScriptingResultsList(resultList);
    // The matches go into a buffer kept per thread, so a query makes no
    // allocation; a query nested in another (a wrapper made while filling)
    // takes a buffer of its own.
    static thread_local ComponentMatchList buffer;
    static thread_local bool bufferInUse = false;
    ComponentMatchList nested;
    const bool useBuffer = !bufferInUse;
    ComponentMatchList& matches = useBuffer ? buffer : nested;
    // The buffer still holds the pointers of the last query, so it has to be emptied before
    // collecting, which only appends. clear keeps the capacity for reuse.
    matches.clear();
    // Gives the buffer back on return and when an exception unwinds the stack. Only the query that
    // took it has held set: a nested one has held false and leaves the flag alone, or a third
    // query could overwrite matches the outer one is still reading.
    struct Release
    {
        bool held;
        ~Release()
        {
            if (held)
                bufferInUse = false;
        }
    } release{useBuffer};
    bufferInUse = bufferInUse || useBuffer;
    // The element class is not needed here: the list keeps its own.
    GetComponentsImplementation(go, ScriptingSystemTypeGetClass(systemType), true, recursive, includeInactive, reverse, matches);
    (void)listElementType;
    // The lambda captures nothing, and the matches reach it through userData. Each slot's wrapper
    // is made during the fill, which is where a nested query can start.
    FillScriptingList(resultList, int(matches.size()),
        [](void* address, int index, void* userData) {
            auto& list = *static_cast<ComponentMatchList*>(userData);
            *static_cast<ScriptingObjectPtr*>(address) = ObjectToScriptingObject(list[size_t(index)]);
        },
        &matches);
    // Slots past the matches must not keep components alive or visible.
    ScriptingArrayPtr items = static_cast<ScriptList*>(resultList)->_items;
    // With 3 matches and an items array of length 8, slots 3 to 7 are set to null. The array is
    // read after the fill, so this is the one the list holds by then.
    for (int i = int(matches.size()); i < ScriptingArrayGetLength(items); ++i)
        ScriptingArraySetPointerElement(items, i, nullptr);
}
