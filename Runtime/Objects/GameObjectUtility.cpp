/*
 * Creates game objects and adds components to them by class ID, script class or name. An add has
 * two phases: AddComponentChecked tests the request and, recursively, all it requires, and fills a
 * list with requirements ahead of their users; AddComponentOfClassOrScript then makes the
 * components in that order. A refused check therefore leaves the game object unchanged. Attaching,
 * waking and setup can run handlers that destroy objects, so instance IDs taken beforehand are
 * used to see what is still alive. Failures return null or false, with a text if the caller passed
 * a string.
 */
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/ComponentSetupHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectText.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Transform.h"
#include <cstdarg>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace
{
constexpr int kComponentClassID = 2;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kRectTransformClassID = 224;
constexpr int kMaxRequiredScriptComponents = 64;

const char* ClassName(int classID) { return Object::ClassIDToString(classID); }

// Returns false in every case, so a check can report and leave in one statement. A null error
// means the caller wants no text.
bool Fail(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// Compares the pointer without following it, so it may be called on an object already freed. The
// ID must have been read while the object was alive. ID 0 cannot be looked up and counts as alive.
bool IsStillAlive(const Object* object, int instanceID)
{
    return instanceID == 0 || Object::FindObjectByInstanceID(instanceID) == object;
}

// Reads the class ID stored beside each reference, so no component has to be resolved.
bool HasComponentDerivedFrom(const GameObject& go, int classID)
{
    for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
        if (IsDerivedFrom(pair.classID, classID))
            return true;
    return false;
}

// An unknown class on either side is no match, so it can neither meet a requirement nor block an
// add. Without the subclass hook only identical classes match.
bool IsSameOrSubclass(ScriptClass* klass, ScriptClass* parent)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    if (klass == parent)
        return true;
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    return hooks.classIsSubclassOf != nullptr && hooks.classIsSubclassOf(klass, parent);
}

// Engine requests carry no script class, so theirs is derived from the class ID. This lets a
// pending engine component meet a requirement stated by a script.
ScriptClass* ScriptClassOfRequest(const ComponentRequest& request)
{
    if (request.scriptClass != nullptr)
        return request.scriptClass;
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    return hooks.classIDToScriptingClass != nullptr ? hooks.classIDToScriptingClass(request.classID) : nullptr;
}

// Falls back to an empty string because the result goes straight into "%s" formats and class name
// lookups, which need a real string.
const char* ScriptClassName(ScriptClass* klass)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    const char* name = (klass != nullptr && hooks.getClassName != nullptr) ? hooks.getClassName(klass) : nullptr;
    return name != nullptr ? name : "";
}

Object* FindScriptForClass(ScriptClass* klass)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    return (klass != nullptr && hooks.findMonoScriptForClass != nullptr) ? hooks.findMonoScriptForClass(klass) : nullptr;
}

std::string ScriptValidityMessage(Object* script, int code)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    const char* name = hooks.getScriptName != nullptr ? hooks.getScriptName(script) : "";
    // Tested before the editor script case, so a file name mismatch keeps its own message; for any
    // other code the editor script message takes precedence over the switch.
    if (code == -3)
        return FormatObjectText("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name);
    if (hooks.isEditorScript != nullptr && hooks.isEditorScript(script))
        return FormatObjectText("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", name);
    switch (code)
    {
        case -5: return FormatObjectText("Can't add script behaviour %s. The script can't be an interface!", name);
        case -4: return FormatObjectText("Can't add script behaviour %s. The script class can't be abstract!", name);
        case -1: return FormatObjectText("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name);
        case -6: return FormatObjectText("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
        default: return FormatObjectText("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// The script-class rules of a script component request (validity, single
// inclusion and required components).
bool CheckScriptRules(GameObject& go, ScriptClass* scriptClass, ComponentRequestList& addList, ComponentRequestList& pendingList, std::string* error)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    // A class for which no script is found is not refused here; only the validity test is skipped.
    // Code 0 means valid.
    if (Object* script = FindScriptForClass(scriptClass))
    {
        int code = hooks.getScriptValidity != nullptr ? hooks.getScriptValidity(script) : 0;
        if (code != 0)
            return Fail(error, ScriptValidityMessage(script, code));
    }

    if (scriptClass != nullptr && hooks.getParentTypeDisallowingMultipleInclusion != nullptr)
    {
        // The hook names the class that forbids a second copy, which may be a parent of the one
        // being added. If "Weapon" forbids it and the object has a "Sword" derived from it, adding
        // a "Bow" also derived from it is refused.
        if (ScriptClass* disallowing = hooks.getParentTypeDisallowingMultipleInclusion(scriptClass))
        {
            for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
            {
                if (pair.classID != kMonoBehaviourClassID || hooks.getComponentScriptClass == nullptr)
                    continue;
                ScriptClass* existing = hooks.getComponentScriptClass(pair.component.Get());
                if (!IsSameOrSubclass(existing, disallowing))
                    continue;
                // When the existing component is exactly the forbidding class, naming that class a
                // second time would add nothing; the longer text is for a subclass.
                if (existing == disallowing)
                    return Fail(error, FormatObjectText("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                           ScriptClassName(scriptClass), go.GetName(), ScriptClassName(existing)));
                return Fail(error, FormatObjectText("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component",
                                       ScriptClassName(scriptClass), go.GetName(), ScriptClassName(existing), ScriptClassName(disallowing)));
            }
        }
    }

    if (scriptClass == nullptr || hooks.getRequiredComponents == nullptr)
        return true;
    ScriptClass* required[kMaxRequiredScriptComponents] = {};
    int count = hooks.getRequiredComponents(scriptClass, required, kMaxRequiredScriptComponents);
    // The array holds 64 entries, so a reported count of 70 is cut to 64 to keep the loop inside
    // it.
    if (count > kMaxRequiredScriptComponents)
        count = kMaxRequiredScriptComponents;
    for (int r = 0; r < count; ++r)
    {
        ScriptClass* type = required[r];
        if (type == nullptr)
            continue;
        bool met = false;
        // Pending requests count as met, the requesting script included. Without this, two scripts
        // that require each other would recurse without end.
        for (const ComponentRequest& pending : pendingList)
            if (IsSameOrSubclass(ScriptClassOfRequest(pending), type))
                met = true;
        for (int i = 0; !met && i < go.GetComponentCount(); ++i)
            met = ComponentIsOfScriptClass(go.GetComponentPtrAtIndex(i), type);
        if (met)
            continue;

        // The -1 is a placeholder; both branches below set a class ID before it is used, or skip
        // the requirement.
        ComponentRequest add{-1, nullptr};
        const char* nameSpace = hooks.getClassNamespace != nullptr ? hooks.getClassNamespace(type) : nullptr;
        int engineClass = Object::StringToClassID(ScriptClassName(type));
        // The name alone is not enough: a script class may share its name with an engine class.
        // The namespace, compared without regard to case, and descent from Component must agree
        // too.
        if (nameSpace != nullptr && strcasecmp(nameSpace, "TevloEngine") == 0 && engineClass != -1 && IsDerivedFrom(engineClass, kComponentClassID))
        {
            add.classID = engineClass;
        }
        else
        {
            Object* script = FindScriptForClass(type);
            // A required class with no script behind it is passed over and does not make the whole
            // add fail.
            if (script == nullptr)
                continue;
            add.classID = kMonoBehaviourClassID;
            add.scriptClass = hooks.getScriptClass != nullptr ? hooks.getScriptClass(script) : type;
        }
        if (!ValidateRequiredComponentClass(go, add.classID, error))
            return false;
        // The recursion puts the requirement, and whatever it needs in turn, on the add list
        // before the requesting script gets there.
        if (!AddComponentChecked(go, add.classID, add.scriptClass, addList, pendingList, error))
            return false;
    }
    return true;
}

// The variable arguments must end with a null string pointer, the only thing that stops the loop.
// A name that fails is logged and the next one is still tried. The caller owns the va_list and
// must end it.
void AddComponentsFromList(GameObject& go, const char* firstName, va_list names)
{
    if (firstName == nullptr)
        return;
    const char* name = firstName;
    while (name != nullptr)
    {
        std::string error;
        if (AddComponentFromName(go, name, &error) == nullptr)
            LogMessage(error.c_str(), 0, "", __LINE__, kLogModeError, go.GetInstanceID(), 0);
        name = va_arg(names, const char*);
    }
}

// The new object gets its instance ID first. The name is set after Reset, so defaults written
// there cannot replace it, and before AwakeFromLoad, so it is in place when the object wakes.
// Activate is left to the caller.
GameObject& NewGameObject(const char* name, int hideFlags, bool setHideFlags)
{
    GameObject* go = static_cast<GameObject*>(ProduceObjectOfClass<GameObject>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(go);
    if (setHideFlags)
        go->SetHideFlags(hideFlags);
    go->Reset();
    go->SetName(name);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return *go;
}
}

// Refuses a second component of the same or a derived class, unless the class allows several. A
// component found by QueryComponentOfAnyClass, which AddComponentChecked reports as a conflict,
// refuses the add as well.
bool CanAddComponentOfClass(GameObject& go, int classID)
{
    if (HasComponentDerivedFrom(go, classID) && !IsAllowedMultipleTimes(classID))
        return false;
    return go.QueryComponentOfAnyClass(classID) == nullptr;
}

bool ComponentIsOfScriptClass(Component* component, ScriptClass* scriptClass)
{
    if (component == nullptr || scriptClass == nullptr)
        return false;
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    ScriptClass* klass = nullptr;
    // A script component's class comes from its own instance, since all scripts share one class
    // ID. Engine components are mapped by class ID, as is a script when the first hook is missing.
    if (component->GetCachedClassID() == kMonoBehaviourClassID && hooks.getComponentScriptClass != nullptr)
        klass = hooks.getComponentScriptClass(component);
    else if (hooks.classIDToScriptingClass != nullptr)
        klass = hooks.classIDToScriptingClass(component->GetCachedClassID());
    return IsSameOrSubclass(klass, scriptClass);
}

// An abstract requirement cannot be made automatically, as the choice among its derived classes
// belongs to the user. The text lists them, for instance "'First' or 'Second'".
bool ValidateRequiredComponentClass(GameObject& go, int classID, std::string* error)
{
    if (!Object::IsClassAbstract(classID))
        return true;
    if (error != nullptr)
    {
        std::vector<int> derived;
        Object::FindAllDerivedClasses(classID, derived, true);
        std::string list;
        for (size_t i = 0; i < derived.size(); ++i)
        {
            if (i != 0)
                list += " or ";
            list += FormatObjectText("'%s'", ClassName(derived[i]));
        }
        *error = FormatObjectText("Adding component failed. Add required component of type %s to the game object '%s' first.", list.c_str(), go.GetName());
    }
    return false;
}

// Works depth first on two lists: a request joins the pending list before its requirements are
// examined and the add list after them. If a script needs a body, pending reads script, body and
// the add list body, script. On failure both lists may be partly filled and must be thrown away;
// the game object itself is not changed here.
bool AddComponentChecked(GameObject& go, int classID, ScriptClass* scriptClass, ComponentRequestList& addList,
    ComponentRequestList& pendingList, std::string* error)
{
    if (!IsDerivedFrom(classID, kComponentClassID))
        return Fail(error, FormatObjectText("Can't add component because '%s' is not derived from Component.", ClassName(classID)));

    // Held by reference, so it must not be used after the requirement lookup and recursion below,
    // which may grow the rule tables.
    const ComponentClassSet& conflicts = GetConflictingComponentClasses(classID);
    if (Component* existing = go.QueryComponentOfAnyClass(classID))
        return Fail(error, FormatObjectText("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                               ClassName(classID), go.GetName(), existing->GetClassName()));

    // Pending classes are not on the game object yet, so the query above cannot see them and they
    // are compared here.
    if (!pendingList.empty() && !conflicts.empty())
        for (const ComponentRequest& pending : pendingList)
            for (int k : conflicts)
                if (IsDerivedFrom(pending.classID, k))
                    return Fail(error, FormatObjectText("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                           ClassName(classID), go.GetName(), ClassName(k)));

    // Conflicts were already ruled out above, so a refusal at this point means a duplicate, as the
    // text says.
    if (!CanAddComponentOfClass(go, classID))
        return Fail(error, FormatObjectText("Can't add component '%s' to %s because such a component is already added to the game object!",
                               ClassName(classID), go.GetName()));

    if (go.IsPersistent() && (go.GetHideFlags() & kNotEditable) != 0)
        return Fail(error, FormatObjectText("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                               ClassName(classID), go.GetName()));

    if (Object::IsClassAbstract(classID))
        return Fail(error, FormatObjectText("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                               ClassName(classID), ClassName(classID)));

    // Entered before the requirements are followed, which ends circular rules: if one class needs
    // a second and the second needs the first, the first is found pending and not requested again.
    pendingList.push_back(ComponentRequest{classID, scriptClass});

    // A copy: the recursion below may grow the rule tables.
    ComponentClassSet required = GetRequiredComponentClasses(classID);
    for (int r : required)
    {
        // A component of a derived class meets the requirement as well as one of the exact class.
        if (HasComponentDerivedFrom(go, r))
            continue;
        bool pendingMeets = false;
        for (const ComponentRequest& pending : pendingList)
            if (IsDerivedFrom(pending.classID, r))
                pendingMeets = true;
        if (pendingMeets)
            continue;
        // Asked before recursing so that the user sees the list of usable classes; the abstract
        // test inside the recursive call gives a less helpful text.
        if (!ValidateRequiredComponentClass(go, r, error))
            return false;
        if (!AddComponentChecked(go, r, nullptr, addList, pendingList, error))
            return false;
    }

    // Script rules come after the engine requirements and may put further requests on the add
    // list, still ahead of this one.
    if (classID == kMonoBehaviourClassID && !CheckScriptRules(go, scriptClass, addList, pendingList, error))
        return false;

    // Added last, once everything it needs is on the list. AddComponentOfClassOrScript relies on
    // this to return the requested component.
    addList.push_back(ComponentRequest{classID, scriptClass});
    return true;
}

Component* AddComponentOfClassOrScript(GameObject& go, int classID, ScriptClass* scriptClass, std::string* error)
{
    ComponentRequestList addList;
    ComponentRequestList pendingList;
    if (!AddComponentChecked(go, classID, scriptClass, addList, pendingList, error))
        return nullptr;
    Component* last = nullptr;
    // Read once, up front, because the game object may be gone by the time the ID is needed.
    const int gameObjectID = go.GetInstanceID();
    for (const ComponentRequest& request : addList)
    {
        // A component made earlier may have destroyed the game object in its Awake.
        if (!IsStillAlive(&go, gameObjectID))
            return nullptr;
        // A fresh string for each request, since Fail overwrites its target; the texts are joined
        // below. One failed request does not stop the others, and the result is that of the last
        // one, the component first asked for.
        std::string message;
        last = AddComponentForScriptClass(go, request.classID, request.scriptClass, &message);
        if (!message.empty() && error != nullptr)
            *error += message;
    }
    return last;
}

// With no script found, null is passed on, and AddComponentToGameObject creates the instance from
// the class instead.
Component* AddComponentForScriptClass(GameObject& go, int classID, ScriptClass* scriptClass, std::string* error)
{
    return AddComponentToGameObject(go, classID, scriptClass, FindScriptForClass(scriptClass), error);
}

namespace
{
// A local static is built on first use, so a setup function can be registered during static
// initialization, whatever the order of the source files.
std::unordered_map<int, ComponentSetupFunction>& SetupFunctions()
{
    static std::unordered_map<int, ComponentSetupFunction> functions;
    return functions;
}
} // namespace

// A class has at most one function, and a later one replaces it. Null removes the entry, so the
// map holds no null functions.
void SetComponentSetupFunction(int classID, ComponentSetupFunction function)
{
    if (function != nullptr)
        SetupFunctions()[classID] = function;
    else
        SetupFunctions().erase(classID);
}

ComponentSetupFunction GetComponentSetupFunction(int classID)
{
    const auto it = SetupFunctions().find(classID);
    return it != SetupFunctions().end() ? it->second : nullptr;
}

// Makes one component and takes it through attaching, script binding, reset, waking and setup, in
// that order. The rules of AddComponentChecked are not applied here, apart from a test for a
// second Transform. Null may also mean that the component was made and then destroyed by a
// handler.
Component* AddComponentToGameObject(GameObject& go, int classID, ScriptClass* scriptClass, Object* script, std::string* error)
{
    // Tested before anything is produced, so there is nothing to undo. The exact type is compared,
    // so a RectTransform does not block a Transform; AddComponentAfterLoad settles that case
    // below.
    if (classID == Transform::kClassID && go.QueryComponentExactType(Transform::kClassID) != nullptr)
    {
        Fail(error, FormatObjectText("Can't add a %s component because one is already added.", ClassName(Transform::kClassID)));
        return nullptr;
    }
    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr || !produced->IsDerivedFromClassID(kComponentClassID))
    {
        // Something may have been produced that is not a component. It must be destroyed here, as
        // nobody else holds it.
        Object::DestroyImmediate(produced);
        Fail(error, FormatObjectText("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }
    Component* component = static_cast<Component*>(produced);
    // Both IDs are taken while the objects are surely alive; each later IsStillAlive check depends
    // on them.
    const int instanceID = component->GetInstanceID();
    const int gameObjectID = go.GetInstanceID();
    component->Reset();
    go.AttachComponent(*component);
    // Handlers run by attaching may destroy the component or its game object.
    if (!IsStillAlive(component, instanceID) || !IsStillAlive(&go, gameObjectID))
        return nullptr;

    if (classID == kMonoBehaviourClassID)
    {
        const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
        // A known script is bound to the component; otherwise an instance is created directly from
        // the script class.
        if (script != nullptr)
        {
            if (hooks.setScript != nullptr)
                hooks.setScript(component, script);
        }
        else if (hooks.createScriptableObjectInstance != nullptr)
        {
            hooks.createScriptableObjectInstance(component, scriptClass);
        }
        // The script may have destroyed its own component while it was made.
        if (!IsStillAlive(component, instanceID) || !IsStillAlive(&go, gameObjectID))
            return nullptr;
    }

    // A second Reset, now that the component is attached and, for a script, has its class; the
    // first one ran before either was true.
    component->Reset();
    component->ResetFromContext();
    // The game object may now hold two transform-kind components. The list is brought back to one,
    // in first place, before the component wakes. The first argument is true for a Transform and
    // false for a RectTransform.
    if (classID == Transform::kClassID || classID == kRectTransformClassID)
        go.AddComponentAfterLoad(classID == Transform::kClassID, true);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // A script's Awake may destroy its own component; never hand out a freed one.
    if (!IsStillAlive(component, instanceID))
        return nullptr;
    // Setup runs after waking and only while the game object still exists, so the function can
    // rely on both.
    if (ComponentSetupFunction setup = GetComponentSetupFunction(classID))
        if (IsStillAlive(&go, gameObjectID))
            setup(*component);
    // The setup function may itself destroy the component, hence one more check before it is
    // handed out.
    return IsStillAlive(component, instanceID) ? component : nullptr;
}

Component* AddComponentFromName(GameObject& go, const char* className, std::string* error)
{
    static const char kPrefix[] = "TevloEngine.";
    if (className == nullptr)
        className = "";
    // The prefix has 12 characters, sizeof being 13 with the terminator, so "TevloEngine.Camera"
    // goes on as "Camera". The comparison is case-sensitive.
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    int classID = Object::StringToClassID(className);
    // An engine class that is not a component does not end the search: a script class may have the
    // same name and is looked up next.
    if (classID != -1 && IsDerivedFrom(classID, kComponentClassID))
        return AddComponentOfClassOrScript(go, classID, nullptr, error);

    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    if (hooks.findScriptClassByName != nullptr)
        if (ScriptClass* scriptClass = hooks.findScriptClassByName(className))
            return AddComponentOfClassOrScript(go, kMonoBehaviourClassID, scriptClass, error);

    // Both lookups have failed; the class ID tells an unknown name from an engine class of the
    // wrong kind.
    if (classID == -1)
        Fail(error, FormatObjectText("Can't add component because class '%s' doesn't exist!", className));
    else
        Fail(error, FormatObjectText("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

// The array must end with a null entry, and a null array means just the first name. With one first
// name and an array of one name and null, two components are added. A failed name is logged and
// the rest go on.
void AddComponentsFromNames(GameObject& go, const char* firstName, const char* const* names)
{
    if (firstName == nullptr)
        return;
    const char* name = firstName;
    for (int i = 0; name != nullptr; ++i)
    {
        std::string error;
        if (AddComponentFromName(go, name, &error) == nullptr)
            LogMessage(error.c_str(), 0, "", __LINE__, kLogModeError, go.GetInstanceID(), 0);
        name = names != nullptr ? names[i] : nullptr;
    }
}

GameObject& CreateGameObject(const char* name, const char* componentName, ...)
{
    GameObject& go = NewGameObject(name, 0, false);
    // Activated before the components are added, so they are attached to an object on which
    // Activate has already run. The argument list must end with a null string pointer, even when
    // it names only one component.
    go.Activate();
    va_list names;
    va_start(names, componentName);
    AddComponentsFromList(go, componentName, names);
    va_end(names);
    return go;
}

GameObject& CreateGameObjectWithComponentList(const char* name, bool activate, int hideFlags, const char* componentName, ...)
{
    GameObject& go = NewGameObject(name, hideFlags, true);
    // Without this call the components join an object that was never activated here, and
    // activation stays with the caller. The hide flags were set even earlier, before the object's
    // Reset.
    if (activate)
        go.Activate();
    va_list names;
    va_start(names, componentName);
    AddComponentsFromList(go, componentName, names);
    va_end(names);
    return go;
}
