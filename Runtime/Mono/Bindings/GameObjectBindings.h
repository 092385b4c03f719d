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

// ---- The bodies of the game object's internal calls
ScriptingObjectPtr NativeGameObjectFind(ScriptingStringPtr name);
void NativeGameObjectSetActive(ScriptingObjectPtr self, bool value);
bool NativeGameObjectGetActiveInHierarchy(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type);
ScriptingArrayPtr NativeGameObjectGetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool isGenericTypeArray, bool recursive, bool includeInactive, bool reverse);
void NativeGameObjectGetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList);
void NativeGameObjectSendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options);
void NativeGameObjectBroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr parameter, int options);
ScriptingObjectPtr NativeGameObjectAddComponent(ScriptingObjectPtr self, ScriptingStringPtr className);
ScriptingObjectPtr NativeGameObjectAddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType);
ScriptingStringPtr NativeGameObjectGetTag(ScriptingObjectPtr self);
void NativeGameObjectSetTag(ScriptingObjectPtr self, ScriptingStringPtr value);
ScriptingObjectPtr NativeGameObjectFindGameObjectWithTag(ScriptingStringPtr tag);
ScriptingArrayPtr NativeGameObjectFindGameObjectsWithTag(ScriptingStringPtr tag);
int NativeGameObjectGetLayer(ScriptingObjectPtr self);
void NativeGameObjectSetLayer(ScriptingObjectPtr self, int value);
void NativeGameObjectSetIsStatic(ScriptingObjectPtr self, bool);
ScriptingObjectPtr NativeGameObjectGetRigidbody(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetRigidbody2D(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetLight(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetRenderer(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetAudio(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetGuiText(ScriptingObjectPtr self);
ScriptingObjectPtr NativeGameObjectGetGuiTexture(ScriptingObjectPtr self);
