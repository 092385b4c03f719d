/*
 * Gathers the sample scripts into one script assembly. The first request looks for an image
 * already registered under the assembly's name and otherwise registers one, passing a callback
 * that adds the classes group by group. The image found or made is kept in a file-wide pointer
 * that answers later requests.
 */
#include "Samples/SampleScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Samples/CameraScripts.h"
#include "Samples/CharacterMotor.h"
#include "Samples/ControlSchemes.h"
#include "Samples/InputControllers.h"
#include "Samples/GameObjectSpawner.h"
#include "Samples/Joystick.h"
#include "Samples/TapControl.h"
#include "Samples/ThirdPerson.h"
#include "Samples/UtilityScripts.h"

namespace
{
// Stays null after a failed registration, so the next request searches and registers again.
ScriptImage* g_Image = nullptr;
}

void RegisterSampleScriptsClasses(ScriptImage* image)
{
    RegisterCharacterMotor(image);
    RegisterInputControllers(image);
    RegisterThirdPerson(image);
    RegisterCameraScripts(image);
    RegisterJoystick(image);
    RegisterControlSchemes(image);
    RegisterTapControl(image);
    RegisterGameObjectSpawner(image);
    RegisterUtilityScripts(image);
}

ScriptImage* RegisterSampleScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    // The tests' start-up may have registered the classes under this name.
    g_Image = ScriptImageFind(kSampleScriptsAssembly);
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kSampleScriptsAssembly, &RegisterSampleScriptsClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kSampleScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
