// Internal calls of TevloEngine.GameObject.
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include <string>
#include <vector>
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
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

ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name)
{
    std::string path = ScriptingStringArgToCpp(name);
    Transform* found = FindGameObjectByPath(path.c_str());
    return found != nullptr ? ObjectToScriptingObject(found->GetGameObjectPtr()) : nullptr;
}

void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, bool value) { Self(self).SetActive(value); }
bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self) { return Self(self).IsActive(); }

// A class that cannot be added is reported by the engine operation as a plain
// log against the game object, and the call answers null.
ScriptingObjectPtr GameObject_CUSTOM_AddComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    GameObject& go = Self(self);
    std::string name = ScriptingStringArgToCpp(className);
    return ObjectToScriptingObject(ScriptAddComponentByName(go, name.c_str()));
}

ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType)
{
    GameObject& go = Self(self);
    ScriptingClassPtr klass = componentType != nullptr ? ScriptingSystemTypeGetClass(componentType) : nullptr;
    return ObjectToScriptingObject(ScriptAddComponentWithType(go, klass));
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfScriptingType(Self(self), type);
}

ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool isGenericTypeArray,
    bool recursive, bool includeInactive, bool reverse)
{
    return GetComponentsInternal(Self(self), type, isGenericTypeArray, recursive, includeInactive, reverse);
}

void GameObject_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
    ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    // The list is checked before `self`.
    CheckScriptingResultsList(resultList);
    GetComponentsForListInternal(Self(self), searchType, listElementType, recursive, includeInactive, reverse, resultList);
}

void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options)
{
    SendScriptMessage(Self(self), methodName, value, options);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr parameter,
    int options)
{
    BroadcastScriptMessage(Self(self), methodName, parameter, options);
}

ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self) { return GetGameObjectTagForScripts(Self(self)); }
void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    SetGameObjectTagFromScripts(Self(self), value);
}

ScriptingObjectPtr GameObject_CUSTOM_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    return ObjectToScriptingObject(FindGameObjectWithTag(TagFromScriptingString(tag)));
}

ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ScriptingStringPtr tag)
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

int GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self) { return int(Self(self).GetLayer()); }
void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int value) { Self(self).SetLayer(value); }

// The player keeps no static flag.
void GameObject_Set_Custom_PropIsStatic(ScriptingObjectPtr self, bool) { Self(self); }

ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kRigidbodyClassID, false);
}
ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody2D(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kRigidbody2DClassID, true);
}
ScriptingObjectPtr GameObject_Get_Custom_PropLight(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kLightClassID, true);
}
ScriptingObjectPtr GameObject_Get_Custom_PropRenderer(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kRendererClassID, false);
}
ScriptingObjectPtr GameObject_Get_Custom_PropAudio(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kAudioSourceClassID, false);
}
ScriptingObjectPtr GameObject_Get_Custom_PropGuiText(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kGUITextClassID, false);
}
ScriptingObjectPtr GameObject_Get_Custom_PropGuiTexture(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(Self(self), kGUITextureClassID, false);
}

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.GameObject::Find", &GameObject_CUSTOM_Find),
    BindInternalCall("TevloEngine.GameObject::SetActive", &GameObject_CUSTOM_SetActive),
    BindInternalCall("TevloEngine.GameObject::get_activeInHierarchy", &GameObject_Get_Custom_PropActiveInHierarchy),
    BindInternalCall("TevloEngine.GameObject::GetComponent", &GameObject_CUSTOM_GetComponent),
    BindInternalCall("TevloEngine.GameObject::GetComponentsInternal", &GameObject_CUSTOM_GetComponentsInternal),
    BindInternalCall("TevloEngine.GameObject::GetComponentsForListInternal", &GameObject_CUSTOM_GetComponentsForListInternal),
    BindInternalCall("TevloEngine.GameObject::SendMessage", &GameObject_CUSTOM_SendMessage),
    BindInternalCall("TevloEngine.GameObject::BroadcastMessage", &GameObject_CUSTOM_BroadcastMessage),
    BindInternalCall("TevloEngine.GameObject::AddComponent", &GameObject_CUSTOM_AddComponent),
    BindInternalCall("TevloEngine.GameObject::Internal_AddComponentWithType", &GameObject_CUSTOM_Internal_AddComponentWithType),
    BindInternalCall("TevloEngine.GameObject::get_tag", &GameObject_Get_Custom_PropTag),
    BindInternalCall("TevloEngine.GameObject::set_tag", &GameObject_Set_Custom_PropTag),
    BindInternalCall("TevloEngine.GameObject::FindGameObjectWithTag", &GameObject_CUSTOM_FindGameObjectWithTag),
    BindInternalCall("TevloEngine.GameObject::FindGameObjectsWithTag", &GameObject_CUSTOM_FindGameObjectsWithTag),
    BindInternalCall("TevloEngine.GameObject::get_layer", &GameObject_Get_Custom_PropLayer),
    BindInternalCall("TevloEngine.GameObject::set_layer", &GameObject_Set_Custom_PropLayer),
    BindInternalCall("TevloEngine.GameObject::set_isStatic", &GameObject_Set_Custom_PropIsStatic),
    BindInternalCall("TevloEngine.GameObject::get_rigidbody", &GameObject_Get_Custom_PropRigidbody),
    BindInternalCall("TevloEngine.GameObject::get_rigidbody2D", &GameObject_Get_Custom_PropRigidbody2D),
    BindInternalCall("TevloEngine.GameObject::get_light", &GameObject_Get_Custom_PropLight),
    BindInternalCall("TevloEngine.GameObject::get_renderer", &GameObject_Get_Custom_PropRenderer),
    BindInternalCall("TevloEngine.GameObject::get_audio", &GameObject_Get_Custom_PropAudio),
    BindInternalCall("TevloEngine.GameObject::get_guiText", &GameObject_Get_Custom_PropGuiText),
    BindInternalCall("TevloEngine.GameObject::get_guiTexture", &GameObject_Get_Custom_PropGuiTexture),
};

InternalCallGroup GetGameObjectBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
