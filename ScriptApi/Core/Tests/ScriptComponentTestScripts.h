#pragma once
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

class MonoBehaviour;
class GameObject;
class DelayedCallManager;

// The script classes of "Behaviours.dll", the assembly of the script
// component tests. Every script method records what it saw in order.
std::vector<std::string>& ScriptEvents();
void RegisterBehavioursAssembly();
// What the coroutine method "YieldShared" yields (kept alive by a handle).
void SetSharedYield(ScriptingObjectPtr object);

enum class TestScript
{
    Lifecycle,
    ThrowingAwake,
    AwakeDestroysObject,
    BadSignatures,
    Abstract,
    Base,
    Derived,
    Coroutines,
    Plain,
    CoroutineStart,
    SelfStopping,
    Spawner,
    Scriptable,
    GUI,
    Filters,
    Messages,
    LinkTarget,
    Linker,
    Activator,
    Count,
};
ScriptingClassPtr GetTestScriptClass(TestScript which);

// Behaviours.LinkTarget: a script component other scripts point at.
struct LinkTargetScript : TevloEngine::MonoBehaviour
{
};
// Behaviours.Linker: a script component whose fields reference objects, typed
// as a script class, the script component base, a component, a transform, a
// game object, and arrays and lists of the script class.
struct LinkerScript : TevloEngine::MonoBehaviour
{
    LinkTargetScript* target;
    LinkTargetScript* neighbour;
    TevloEngine::MonoBehaviour* behaviour;
    TevloEngine::Component* component;
    TevloEngine::Transform* place;
    TevloEngine::GameObject* holder;
    ScriptArrayOf<LinkTargetScript*>* targets;
    ScriptListOf<LinkTargetScript*>* targetList;
};
ScriptingClassPtr GetTestInterfaceClass();
// What the GUI script's OnGUI does: 0 nothing, 1 throw an ordinary
// exception, 2 throw the orderly-exit exception.
void SetGUIScriptThrows(int mode);

// One engine frame as the player runs it, on a clock that the test moves:
// start-up pass, one fixed step, Update, LateUpdate, end of frame.
class ScriptFrameDriver
{
public:
    ScriptFrameDriver();
    ~ScriptFrameDriver();
    void Frame(double deltaTime = 0.02);
    DelayedCallManager& Calls() { return *m_Manager; }

private:
    DelayedCallManager* m_Manager;
};

// An active game object with a Transform.
GameObject& NewTestGameObject(const char* name, bool active = true);
MonoBehaviour* AddScript(GameObject& go, TestScript which);
