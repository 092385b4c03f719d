#pragma once
#include <string>
#include <vector>

class Object;
class Component;
class GameObject;
class Behaviour;
class MessageDescriptor;
struct MessageData;

// Delivers a message to every game object active when the broadcast starts,
// in ascending instance-ID order; receivers destroyed or deactivated by an
// earlier receiver are skipped.
void SendMessageToAllActiveGameObjects(const MessageDescriptor& message, MessageData& data);

GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& output);
// The first enabled Camera on the game objects tagged "MainCamera".
Behaviour* FindMainCamera();

// For class 114, the first script component whose script class is that of
// `script` or derives from it; otherwise the first component derived from the class.
Component* QueryComponentByClassOrScript(GameObject& go, int classID, Object* script);
void GetComponentsInChildrenImplementation(GameObject& go, bool includeInactive, int classID, std::vector<Component*>& output);
void GetComponentsOfExactClassInHierarchy(GameObject& go, int classID, std::vector<Component*>& output);
Component* GetComponentInParentsExactType(GameObject& go, int classID);

std::string ObjectToString(Object* object);
// The tag number of a name; an undefined name answers -1 with the text the
// script layer raises as an exception in `error`.
int ScriptingStringToTag(const std::string& name, std::string* error);
Object* DynamicCastToMonoBehaviour(Object* object);
