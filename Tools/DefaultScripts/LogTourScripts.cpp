/*
 * Drives a log callback from registration to report: Start registers a static callback and logs at
 * three levels, the first Update lets an exception escape, and the second takes the callback away
 * and prints what it gathered. The callback only appends to one shared string, an entry per
 * message with a newline at its end, so the printing happens outside it. The function at the end
 * registers the class and keeps the image for later calls.
 */
#include "Tools/DefaultScripts/LogTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

ScriptString* S(const char* text) { return ScriptStringNew(text); }

struct LogTour : MonoBehaviour
{
    int32_t m_Frame;

    // What the callback heard: the type, the condition and the first line
    // of the stack trace of each of the tour's log entries, in order.
    static inline ScriptString* s_Heard = nullptr;

    static void OnLog(ScriptString* condition, ScriptString* stackTrace, TevloEngine::LogType type)
    {
        // Other scripts of the scene log too: only the tour's own entries count.
        const std::string text = ScriptStringToUtf8(condition).c_str();
        if (text.find("LogTour: ") == std::string::npos)
            return;
        std::string trace = ScriptStringToUtf8(stackTrace).c_str();
        // With no newline in the trace, find gives npos and substr keeps the whole text.
        trace = trace.substr(0, trace.find('\n'));
        std::string heard = s_Heard != nullptr ? ScriptStringToUtf8(s_Heard).c_str() : "";
        heard += "LogTour: callback " + std::to_string(int(type)) + " " + text + " at " + trace + "\n";
        s_Heard = ScriptStringNew(heard.c_str());
    }

    void Start()
    {
        // The delegate has no target object because OnLog is static. It must be registered before
        // the three messages below, or they would go unheard.
        auto* callback = static_cast<TevloEngine::LogCallback*>(ScriptDelegateNew(ScriptClassSlot<TevloEngine::LogCallback>::klass, nullptr,
            ScriptMethodSlot<&LogTour::OnLog>::method));
        Application::RegisterLogCallback(callback);
        Debug::Log(S("LogTour: hello"));
        Debug::LogWarning(S("LogTour: careful"));
        Debug::LogError(S("LogTour: broken"));
    }

    void Update()
    {
        // Counted before the throw: the exception leaves Update at once, so an increment placed
        // after it would not be reached and the second frame's report would not come.
        ++m_Frame;
        if (m_Frame == 1)
            ScriptRaiseCorlib("System", "InvalidOperationException", "LogTour: thrown from Update");
        if (m_Frame == 2)
        {
            Application::RegisterLogCallback(nullptr);
            // One console line per heard entry, outside the callback.
            std::string heard = s_Heard != nullptr ? ScriptStringToUtf8(s_Heard).c_str() : "";
            for (size_t begin = 0; begin < heard.size();)
            {
                // Every stored entry ends in a newline, so find succeeds for each begin inside the
                // text. Two entries of 10 characters give ends 10 and 21, and the loop stops at
                // begin 22, the size.
                const size_t end = heard.find('\n', begin);
                ConsolePrintf("%s\n", heard.substr(begin, end - begin).c_str());
                begin = end + 1;
            }
        }
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<LogTour>(image, "", kLogTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Frame", &LogTour::m_Frame, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .StaticField("s_Heard", &LogTour::s_Heard, kScriptFieldPrivate)
        .Method<&LogTour::OnLog>("OnLog", kScriptMethodPrivate)
        .Method<&LogTour::Start>("Start", kScriptMethodPrivate)
        .Method<&LogTour::Update>("Update", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterLogTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    // A failed registration leaves g_Image null, so the next call tries again.
    g_Image = ScriptRegisterAssembly(kLogTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kLogTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
