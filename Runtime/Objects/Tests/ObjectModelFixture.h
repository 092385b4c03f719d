#pragma once
#include "Tools/TestMain/LogCapture.h"
#include <string>
#include <vector>

// Brings the object model up once for the whole test binary, the way engine
// initialisation does: classes, tables, dispatcher, class initialisers, then
// the dispatcher's tables. Test handlers registered by the environment are
// active in every test.
void EnsureObjectModelInitialized();

// Further test classes and message handlers, added by test files from static
// initialisers and run inside EnsureObjectModelInitialized at the matching points.
class MessageDispatcher;
struct ObjectModelTestSetup
{
    void (*recordClasses)() = nullptr;
    void (*registerMessages)(MessageDispatcher& dispatcher) = nullptr;
    int classCount = 0;
};
int AddObjectModelTestSetup(const ObjectModelTestSetup& setup);
int GetExtraTestClassCount();

// Captures error-mode log messages while alive.

class GameObject;
class Transform;

// A test component (class ID 10, "TestRecorder") that records its awakes and
// deactivations as "<game object name>:Awake<mode>" and "<name>:Deactivate".
constexpr int kTestRecorderClassID = 10;
std::vector<std::string>& RecorderEvents();

// A game object with a Transform and a TestRecorder, named, not yet active.
GameObject& MakeRecordedObject(const char* name);
// Links child under parent in the hierarchy without any notification.
void LinkChild(Transform& parent, Transform& child);
// Destroys a game object and its components.
void DestroyGameObjectForTest(GameObject& go);

// The messages recorded by the test handlers, as "class:message" in order.
std::vector<std::string>& ReceivedMessages();
