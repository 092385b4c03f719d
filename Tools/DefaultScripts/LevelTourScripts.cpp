#include "Tools/DefaultScripts/LevelTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/ApplicationApi.h"
#include "ScriptApi/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

void Say(const std::string& text) { LogString("LevelTour: " + text); }
std::string Text(ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : "null"; }
bool Found(const char* path) { return Object::op_Implicit(GameObject::Find(ScriptStringNew(path))); }

struct LevelTour : MonoBehaviour
{
    void Start()
    {
        Say("start in " + Text(Application::get_loadedLevelName()));
        Object::DontDestroyOnLoad(get_gameObject());
        Application::LoadLevel(ScriptStringNew("Second"));
    }

    void OnLevelWasLoaded(int32_t level)
    {
        Say("loaded level " + std::to_string(level) + " " + Text(Application::get_loadedLevelName()));
        Say(std::string("keeper ") + (Found("Keeper") ? "kept" : "gone") + ", cargo " + (Found("Keeper/Cargo") ? "kept" : "gone"));
        Say(std::string("dropped ") + (Found("Dropped") ? "still here" : "gone") + ", arrived " + (Found("Arrived") ? "here" : "missing"));
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<LevelTour>(image, "", kLevelTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&LevelTour::Start>("Start", kScriptMethodPrivate)
        .Method<&LevelTour::OnLevelWasLoaded>("OnLevelWasLoaded", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterLevelTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kLevelTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kLevelTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
