// The native side of TevloEngine.GameObject's internal calls, which are
// declared in the script class's member list.
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include <string>
#include <vector>
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"

// Class IDs of the component shortcuts.
constexpr int kRigidbodyClassID = 54;
constexpr int kRigidbody2DClassID = 50;
constexpr int kLightClassID = 108;
constexpr int kRendererClassID = 25;
constexpr int kAudioSourceClassID = 82;
constexpr int kGUITextClassID = 132;
constexpr int kGUITextureClassID = 131;

static int TagFromScriptingString(ScriptingStringPtr name)
{
    std::string text = ScriptingStringArgToCpp(name);
    std::string error;
    int tag = ScriptingStringToTag(text, &error);
    if (tag == -1)
        RaiseTevloException("%s", error.c_str());
    return tag;
}

ScriptingStringPtr GetGameObjectTagForScripts(const GameObject& go)
{
    std::string name = TagToString(go.GetTag());
    if (name.empty())
        RaiseTevloException("GameObject has undefined tag!");
    return ScriptingStringNewWithLength(name.data(), int(name.size()));
}

void SetGameObjectTagFromScripts(GameObject& go, ScriptingStringPtr name)
{
    go.SetTag(TagFromScriptingString(name));
}

ScriptingObjectPtr QueryComponentForScripts(const GameObject& go, int classID, bool exact)
{
    return ObjectToScriptingObject(exact ? go.QueryComponentExactType(classID) : go.QueryComponent(classID));
}

static GameObject& Self(ScriptingObjectPtr self) { return ScriptingObjectToObject<GameObject>(self); }

ScriptingObjectPtr NativeGameObjectFind(ScriptingStringPtr name)
{
    std::string path = ScriptingStringArgToCpp(name);
    Transform* found = FindGameObjectByPath(path.c_str());
    return found != nullptr ? ObjectToScriptingObject(found->GetGameObjectPtr()) : nullptr;
}

void NativeGameObjectSetActive(ScriptingObjectPtr self, bool value) { Self(self).SetActive(value); }
bool NativeGameObjectGetActiveInHierarchy(ScriptingObjectPtr self) { return Self(self).IsActive(); }

// A class that cannot be added is reported by the engine operation as a plain
// log against the game object, and the call answers null.
ScriptingObjectPtr NativeGameObjectAddComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    GameObject& go = Self(self);
    std::string name = ScriptingStringArgToCpp(className);
    return ObjectToScriptingObject(ScriptAddComponentByName(go, name.c_str()));
}

ScriptingObjectPtr NativeGameObjectAddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType)
{
    GameObject& go = Self(self);
    ScriptingClassPtr klass = componentType != nullptr ? ScriptingSystemTypeGetClass(componentType) : nullptr;
    return ObjectToScriptingObject(ScriptAddComponentWithType(go, klass));
}

ScriptingObjectPtr NativeGameObjectGetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfScriptingType(Self(self), type);
}

ScriptingArrayPtr NativeGameObjectGetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool isGenericTypeArray,
    bool recursive, bool includeInactive, bool reverse)
{
    return GetComponentsInternal(Self(self), type, isGenericTypeArray, recursive, includeInactive, reverse);
}

void NativeGameObjectGetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
    ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    // The list is checked before `self`.
    CheckScriptingResultsList(resultList);
    GetComponentsForListInternal(Self(self), searchType, listElementType, recursive, includeInactive, reverse, resultList);
}

void NativeGameObjectSendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options)
{
    SendScriptMessage(Self(self), methodName, value, options);
}

void NativeGameObjectBroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr parameter,
    int options)
{
    BroadcastScriptMessage(Self(self), methodName, parameter, options);
}

ScriptingStringPtr NativeGameObjectGetTag(ScriptingObjectPtr self) { return GetGameObjectTagForScripts(Self(self)); }
void NativeGameObjectSetTag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    SetGameObjectTagFromScripts(Self(self), value);
}

ScriptingObjectPtr NativeGameObjectFindGameObjectWithTag(ScriptingStringPtr tag)
{
    return ObjectToScriptingObject(FindGameObjectWithTag(TagFromScriptingString(tag)));
}

ScriptingArrayPtr NativeGameObjectFindGameObjectsWithTag(ScriptingStringPtr tag)
{
    // Kept between calls and only emptied: repeated searches allocate
    // nothing but the returned array. Main thread only, not re-entrant.
    static std::vector<GameObject*> s_Found;
    int tagIndex = TagFromScriptingString(tag);
    s_Found.clear();
    FindGameObjectsWithTag(tagIndex, s_Found);
    ScriptingClassPtr klass = ClassIDToScriptingClass(GameObject::kClassID);
    int count = int(s_Found.size());
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(ScriptingObjectPtr)), count);
    if (array == nullptr)
        RaiseTevloException("GameObject.FindGameObjectsWithTag: no array of %d game objects could be made", count);
    // The wrappers are made one by one; the array holds each as it is made.
    for (int i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(array, i, ObjectToScriptingObject(s_Found[size_t(i)]));
    s_Found.clear();
    return array;
}

int NativeGameObjectGetLayer(ScriptingObjectPtr self) { return int(Self(self).GetLayer()); }
void NativeGameObjectSetLayer(ScriptingObjectPtr self, int value) { Self(self).SetLayer(value); }

// The player keeps no static flag.
void NativeGameObjectSetIsStatic(ScriptingObjectPtr self, bool) { Self(self); }

ScriptingObjectPtr NativeGameObjectGetRigidbody(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kRigidbodyClassID, false);
}
ScriptingObjectPtr NativeGameObjectGetRigidbody2D(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kRigidbody2DClassID, true);
}
ScriptingObjectPtr NativeGameObjectGetLight(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kLightClassID, true);
}
ScriptingObjectPtr NativeGameObjectGetRenderer(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kRendererClassID, false);
}
ScriptingObjectPtr NativeGameObjectGetAudio(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kAudioSourceClassID, false);
}
ScriptingObjectPtr NativeGameObjectGetGuiText(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kGUITextClassID, false);
}
ScriptingObjectPtr NativeGameObjectGetGuiTexture(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kGUITextureClassID, false);
}
