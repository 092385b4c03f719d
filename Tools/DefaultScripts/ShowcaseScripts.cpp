/*
 * Registers three independent scripts that exercise the showcase scene: one asks for a screenshot
 * after a few updates, the other two count calls made by UI event lists. Each keeps its own
 * counter in the script object and logs lines starting with "Showcase: ". The click counter also
 * writes its count into another component, finding the property setter by name at run time, so
 * this code needs no UI library type.
 */
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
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
        // Reached once per object: the counter keeps rising past 4, and the test is for equality.
        Application::CaptureScreenshot(ScriptStringNew(kShowcaseScreenshotFile), 1);
        LogString(std::string("Showcase: screenshot requested as ") + kShowcaseScreenshotFile);
    }

    // Has no initial value here; the capture falls on the fourth update because counting starts
    // from zero.
    int32_t m_Updates;
};

struct ShowcaseClickCounter : MonoBehaviour
{
    // A button's click list calls this.
    void Count()
    {
        // Counted and logged before the label is looked at, so clicks register even when no label
        // is set.
        ++clicks;
        const std::string text = "Clicked " + std::to_string(clicks);
        LogString("Showcase: " + text);
        if (!Object::op_Implicit(label))
            return;
        // The label is any component with a text property (the UI library's
        // Text), reached by name as a loosely bound script would.
        const ScriptMethod* setText = ScriptClassFindMethod(label->klass, "set_text", 1, kScriptFindInstance);
        // The lookup uses the label's own class and asks for an instance method with one
        // parameter; a component without one ends here with a log line.
        if (setText == nullptr)
        {
            LogString("Showcase: the label has no text property");
            return;
        }
        // One entry for the single parameter the lookup asked for.
        void* args[] = {ScriptStringNew(text.c_str())};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(setText, label, args, &exception);
        // The invoke hands a script exception back through the pointer; raising it again passes it
        // on to whoever called Count instead of losing it.
        if (exception != nullptr)
            ScriptRaise(exception);
    }

    Component* label;
    int32_t clicks;
};

struct ShowcaseEditCounter : MonoBehaviour
{
    // An input field's end-edit list calls this.
    void Count()
    {
        ++edits;
        LogString("Showcase: edits ended " + std::to_string(edits));
    }

    int32_t edits;
};

void RegisterClasses(ScriptImage* image)
{
    // Members are bound under the strings given here, so renaming a C++ member does not change the
    // name scripts and scene data see.
    ScriptClassBuilder<ShowcaseCapture>(image, "", kShowcaseCaptureClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Updates", &ShowcaseCapture::m_Updates, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&ShowcaseCapture::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<ShowcaseClickCounter>(image, "", kShowcaseClickCounterClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("label", &ShowcaseClickCounter::label, kScriptFieldPublic)
        .Field("clicks", &ShowcaseClickCounter::clicks, kScriptFieldPublic)
        .Method<&ShowcaseClickCounter::Count>("Count", kScriptMethodPublic);
    ScriptClassBuilder<ShowcaseEditCounter>(image, "", kShowcaseEditCounterClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("edits", &ShowcaseEditCounter::edits, kScriptFieldPublic)
        .Method<&ShowcaseEditCounter::Count>("Count", kScriptMethodPublic);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterShowcaseScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kShowcaseScriptsAssembly, &RegisterClasses, &error);
    // A failed registration leaves g_Image null, so the next call tries again.
    if (g_Image == nullptr)
        ErrorString(std::string(kShowcaseScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
