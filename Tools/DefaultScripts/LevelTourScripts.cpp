/*
 * Registers two independent scripts that test scene loading. LevelTour marks its object to
 * survive, loads one scene and then logs which objects are still there. SceneSwitch logs what it
 * sees in each phase and loads the next scene of a fixed route. The route's position is file-wide,
 * because a switch script is destroyed with its scene and the next scene's copy has to carry on
 * from there.
 */
#include "Tools/DefaultScripts/LevelTourScripts.h"
#include <set>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

void Say(const std::string& text) { LogString("LevelTour: " + text); }
std::string Text(ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : "null"; }
// True only for an object that exists; a failed lookup gives false.
bool Found(const char* path) { return Object::op_Implicit(GameObject::Find(ScriptStringNew(path))); }

struct LevelTour : MonoBehaviour
{
    void Start()
    {
        Say("start in " + Text(Application::get_loadedLevelName()));
        // Has to come before the load, or this object would go with the old scene and never
        // receive OnLevelWasLoaded.
        Object::DontDestroyOnLoad(get_gameObject());
        Application::LoadLevel(ScriptStringNew("Second"));
    }

    void OnLevelWasLoaded(int32_t level)
    {
        Say("loaded level " + std::to_string(level) + " " + Text(Application::get_loadedLevelName()));
        // Cargo is looked up as a child of Keeper, so this shows whether children survive along
        // with their parent.
        Say(std::string("keeper ") + (Found("Keeper") ? "kept" : "gone") + ", cargo " + (Found("Keeper/Cargo") ? "kept" : "gone"));
        Say(std::string("dropped ") + (Found("Dropped") ? "still here" : "gone") + ", arrived " + (Found("Arrived") ? "here" : "missing"));
    }
};

// The scene switch's route: the first scene loads the second, that one the
// third and the third the second again, where the route ends.
const char* const kSwitchRoute[] = {"SceneA", "SceneB", "SceneA"};
// Runs parallel to kSwitchRoute: entry i is the build index of the scene named there, so both need
// the same length and order.
const int32_t kSwitchRouteIndices[] = {1, 2, 1};
int32_t g_SwitchStep = 0;

// The switch scripts whose first Update has run.
std::set<int32_t> g_SwitchUpdated;

struct SceneSwitch : MonoBehaviour
{

    // What the script sees: Camera.main (its own object's camera, another
    // one, or none) and how many of the scene's objects are there.
    void Report(const char* phase)
    {
        Camera* main = Camera::get_main();
        const char* camera = "null";
        if (Object::op_Implicit(main))
            camera = Object::op_Equality(main->get_gameObject(), get_gameObject()) ? "own" : "other";
        // Ends between 0 and 2, one for each of the two names that is found.
        int found = 0;
        for (const char* name : {"Main Camera", "Prop"})
            found += Found(name) ? 1 : 0;
        LogString(std::string("SceneSwitch: ") + Text(Application::get_loadedLevelName()) + " " + phase + " camera " + camera +
                  " objects " + std::to_string(found));
    }

    void Awake() { Report("Awake"); }
    void Start() { Report("Start"); }
    void Update()
    {
        // The insert reports false for an id already in the set, so each instance gets past here
        // once, on its first Update.
        if (!g_SwitchUpdated.insert(GetInstanceID()).second)
            return;
        Report("Update");
        // With three entries, steps 0 to 2 load a scene; at step 3 the route is over and the
        // script stays where it is.
        if (g_SwitchStep >= int32_t(sizeof(kSwitchRoute) / sizeof(kSwitchRoute[0])))
            return;
        // Advanced before loading, so the script in the next scene reads the next entry: step 0
        // loads SceneA (index 1), step 1 SceneB (index 2), step 2 SceneA again.
        const int32_t step = g_SwitchStep++;
        // The data marks the route taken by build index with an object.
        if (Found("Load By Index"))
            Application::LoadLevelAsync(nullptr, kSwitchRouteIndices[step], false, true);
        else
            Application::LoadLevel(ScriptStringNew(kSwitchRoute[step]));
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<LevelTour>(image, "", kLevelTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&LevelTour::Start>("Start", kScriptMethodPrivate)
        .Method<&LevelTour::OnLevelWasLoaded>("OnLevelWasLoaded", kScriptMethodPrivate);
    ScriptClassBuilder<SceneSwitch>(image, "", kSceneSwitchClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&SceneSwitch::Awake>("Awake", kScriptMethodPrivate)
        .Method<&SceneSwitch::Start>("Start", kScriptMethodPrivate)
        .Method<&SceneSwitch::Update>("Update", kScriptMethodPrivate);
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
