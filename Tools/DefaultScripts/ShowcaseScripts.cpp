#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

struct ShowcaseCapture : MonoBehaviour
{
    void Update()
    {
        // The first frames settle the screen size and the loaded shaders;
        // the fourth is taken.
        if (++m_Updates != 4)
            return;
        Application::CaptureScreenshot(ScriptStringNew(kShowcaseScreenshotFile), 1);
        LogString(std::string("Showcase: screenshot requested as ") + kShowcaseScreenshotFile);
    }

    int32_t m_Updates;
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<ShowcaseCapture>(image, "", kShowcaseCaptureClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Updates", &ShowcaseCapture::m_Updates, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&ShowcaseCapture::Update>("Update", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterShowcaseScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kShowcaseScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kShowcaseScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
