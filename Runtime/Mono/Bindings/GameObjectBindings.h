#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class GameObject;

// Pieces that the game-object calls share with the component calls.

// The tag name of a game object; raises TevloException "GameObject has
// undefined tag!" for a tag without a name.
ScriptingStringPtr GetGameObjectTagForScripts(const GameObject& go);
// Raises TevloException "Tag: %s is not defined!" for an undefined name and
// leaves the tag unchanged.
void SetGameObjectTagFromScripts(GameObject& go, ScriptingStringPtr name);
// The wrapped component of class `classID` (derived classes too unless
// `exact`), or null.
ScriptingObjectPtr QueryComponentForScripts(const GameObject& go, int classID, bool exact);

// ---- Internal calls (registered in GameObjectBindings.cpp)
ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name);
void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, bool value);
bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type);
ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool isGenericTypeArray, bool recursive, bool includeInactive, bool reverse);
void GameObject_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList);
void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options);
void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr parameter, int options);
ScriptingObjectPtr GameObject_CUSTOM_AddComponent(ScriptingObjectPtr self, ScriptingStringPtr className);
ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType);
ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self);
void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr value);
ScriptingObjectPtr GameObject_CUSTOM_FindGameObjectWithTag(ScriptingStringPtr tag);
ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ScriptingStringPtr tag);
int GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self);
void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int value);
void GameObject_Set_Custom_PropIsStatic(ScriptingObjectPtr self, bool);
ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody2D(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_Get_Custom_PropLight(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_Get_Custom_PropRenderer(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_Get_Custom_PropAudio(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_Get_Custom_PropGuiText(ScriptingObjectPtr self);
ScriptingObjectPtr GameObject_Get_Custom_PropGuiTexture(ScriptingObjectPtr self);
