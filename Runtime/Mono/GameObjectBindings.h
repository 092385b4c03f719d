#pragma once
#include "Runtime/Mono/ScriptingTypes.h"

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
