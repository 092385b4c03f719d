#pragma once
#include <string>
#include <vector>

class GameObject;
class Component;
class Object;
// The script runtime's class record (opaque here).
struct ScriptClass;

// A component to be added: an engine class, or class 114 with its script class.
struct ComponentRequest
{
    int classID;
    ScriptClass* scriptClass;
};
using ComponentRequestList = std::vector<ComponentRequest>;

// Planning pass: accepts the request and everything it requires into `addList`
// (required components first) or refuses with a message in `error` (when given).
bool AddComponentChecked(GameObject& go, int classID, ScriptClass* scriptClass, ComponentRequestList& addList,
    ComponentRequestList& pendingList, std::string* error);
Component* AddComponentOfClassOrScript(GameObject& go, int classID, ScriptClass* scriptClass, std::string* error);
Component* AddComponentForScriptClass(GameObject& go, int classID, ScriptClass* scriptClass, std::string* error);
Component* AddComponentToGameObject(GameObject& go, int classID, ScriptClass* scriptClass, Object* script, std::string* error);
Component* AddComponentFromName(GameObject& go, const char* className, std::string* error);
// `names` is a null-terminated list, or null.
void AddComponentsFromNames(GameObject& go, const char* firstName, const char* const* names);
GameObject& CreateGameObject(const char* name, const char* componentName, ...);
GameObject& CreateGameObjectWithComponentList(const char* name, bool activate, int hideFlags, const char* componentName, ...);
bool CanAddComponentOfClass(GameObject& go, int classID);
bool ComponentIsOfScriptClass(Component* component, ScriptClass* scriptClass);
bool ValidateRequiredComponentClass(GameObject& go, int classID, std::string* error);
