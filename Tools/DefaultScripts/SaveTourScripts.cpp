/*
 * Prints the x position its object has at start and then shifts it by one, so a position kept
 * between runs shows as a growing number.
 */
#include "Tools/DefaultScripts/SaveTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

struct SaveTour : MonoBehaviour
{
    void Start()
    {
        Transform* t = get_transform();
        Vector3 p = t->get_position();
        // Printed before the move, so the log shows where the object started: from x = 3 it prints
        // 3 and leaves the object at 4.
        ConsolePrintf("SaveTour: crate at %g\n", double(p.x));
        p.x += 1.0f;
        // The change to p is local until it is written back here.
        t->set_position(p);
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<SaveTour>(image, "", kSaveTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&SaveTour::Start>("Start", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterSaveTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kSaveTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kSaveTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
