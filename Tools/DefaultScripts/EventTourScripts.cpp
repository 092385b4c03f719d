/*
 * Registers a script that fires a serialized event and a target whose methods log what they were
 * passed. Start adds a listener from code to those loaded with the event, then invokes them all,
 * so the log shows both kinds being called and how each argument arrived.
 */
#include "Tools/DefaultScripts/EventTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

void Say(const std::string& text) { LogString("EventTour: " + text); }
std::string Text(ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : "null"; }

// What the stored listeners call, one method per argument mode.
struct EventTourTarget : MonoBehaviour
{
    void Ping() { Say("ping"); }
    void Count(int32_t n) { Say("count " + std::to_string(n)); }
    void Speak(ScriptString* text) { Say("say " + Text(text)); }
    void Toggle(bool on) { Say(std::string("toggle ") + (on ? "true" : "false")); }
    // The engine's conversion treats a destroyed object like a null one, so neither is asked for
    // its name.
    void Take(Object* o) { Say("take " + (Object::op_Implicit(o) ? Text(o->get_name()) : std::string("null"))); }
    void TakeComponent(Component* c) { Say("take component " + (Object::op_Implicit(c) ? Text(c->get_name()) : std::string("null"))); }
};

struct EventTour : MonoBehaviour
{
    // Filled from the scene's data; stays null when none is provided, which Start reports before
    // stopping.
    Events::TevloEvent* onFire;

    // Static, so the delegate made in Start needs no target object.
    static void Runtime() { Say("runtime"); }

    void Start()
    {
        if (onFire == nullptr)
        {
            Say("no event");
            return;
        }
        // A count of 0 with no type list asks for the action class without arguments, matching
        // Runtime's signature.
        ScriptClass* action = Events::GetTevloActionClass(nullptr, 0);
        onFire->AddAction(ScriptDelegateNew(action, nullptr, ScriptMethodSlot<&EventTour::Runtime>::method));
        onFire->Invoke0();
        // Logged after the invoke returns, so it marks the end of the listeners' output.
        Say("done");
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // Stored listeners name their method as text, so these names must stay in step with the data.
    ScriptClassBuilder<EventTourTarget>(image, "", kEventTourTargetClassName, monoBehaviour)
        .Method<&EventTourTarget::Ping>("Ping")
        .Method<&EventTourTarget::Count>("Count")
        .Method<&EventTourTarget::Speak>("Speak")
        .Method<&EventTourTarget::Toggle>("Toggle")
        .Method<&EventTourTarget::Take>("Take")
        .Method<&EventTourTarget::TakeComponent>("TakeComponent");
    // Registered without private flags, so the event is serialized under the name "onFire".
    ScriptClassBuilder<EventTour>(image, "", kEventTourClassName, monoBehaviour)
        .Field("onFire", &EventTour::onFire)
        .Method<&EventTour::Runtime>("Runtime", kScriptMethodPrivate)
        .Method<&EventTour::Start>("Start", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterEventTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kEventTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kEventTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
