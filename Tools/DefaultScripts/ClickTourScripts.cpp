/*
 * Registers a stateless behaviour with one handler per mouse message, all logging through a shared
 * helper. The log therefore keeps the order in which the handlers were called.
 */
#include "Tools/DefaultScripts/ClickTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

struct ClickTourTarget : MonoBehaviour
{
    // Adds the object's name so that several targets in one scene can be told apart. The converted
    // name is a temporary that lives until the whole expression has been evaluated, so its pointer
    // stays valid while the text is joined.
    void Print(const char* message) { LogString(std::string("ClickTour: ") + message + " " + ScriptStringToUtf8(get_gameObject()->get_name()).c_str()); }
    void OnMouseEnter() { Print("OnMouseEnter"); }
    void OnMouseDown() { Print("OnMouseDown"); }
    void OnMouseUp() { Print("OnMouseUp"); }
    void OnMouseUpAsButton() { Print("OnMouseUpAsButton"); }
    void OnMouseExit() { Print("OnMouseExit"); }
};

void RegisterClasses(ScriptImage* image)
{
    // Messages are matched by these registered names, so a misspelt one would leave its handler
    // uncalled.
    ScriptClassBuilder<ClickTourTarget>(image, "", kClickTourTargetClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&ClickTourTarget::OnMouseEnter>("OnMouseEnter", kScriptMethodPrivate)
        .Method<&ClickTourTarget::OnMouseDown>("OnMouseDown", kScriptMethodPrivate)
        .Method<&ClickTourTarget::OnMouseUp>("OnMouseUp", kScriptMethodPrivate)
        .Method<&ClickTourTarget::OnMouseUpAsButton>("OnMouseUpAsButton", kScriptMethodPrivate)
        .Method<&ClickTourTarget::OnMouseExit>("OnMouseExit", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterClickTourScriptsAssembly()
{
    // Still null after a failed attempt, in which case registration is tried again.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kClickTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kClickTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
