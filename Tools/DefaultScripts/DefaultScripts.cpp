/*
 * Registers a behaviour that logs its lifecycle messages, so a run shows which ones arrive and in
 * what order. One-time messages are logged on every call, while the per-frame ones go through a
 * counter that lets the first through. The counters belong to the instance, so two loggers in a
 * scene each log their own first update.
 */
#include "Tools/DefaultScripts/DefaultScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
void Say(const char* message)
{
    LogString(std::string("MessageLogger: ") + message);
}

struct MessageLogger : TevloEngine::MonoBehaviour
{
    // Counters of the per-frame messages: only the first of each is logged,
    // so a long run stays readable.
    int32_t m_FixedUpdates;
    // Keeps counting after the first call, though the code only asks whether it was 0.
    int32_t m_Updates;
    int32_t m_LateUpdates;

    void Awake() { Say("Awake"); }
    void OnEnable() { Say("OnEnable"); }
    void Start() { Say("Start"); }
    void FixedUpdate()
    {
        // The test sees the value from before the increment: the first call reads 0 and logs, the
        // second reads 1 and stays silent.
        if (m_FixedUpdates++ == 0)
            Say("FixedUpdate");
    }
    void Update()
    {
        if (m_Updates++ == 0)
            Say("Update");
    }
    void LateUpdate()
    {
        if (m_LateUpdates++ == 0)
            Say("LateUpdate");
    }
    void OnDisable() { Say("OnDisable"); }
    void OnDestroy() { Say("OnDestroy"); }
};

void RegisterClasses(ScriptImage* image)
{
    // The counters are marked as not serialized, so stored data cannot preset them and suppress
    // the first log line.
    ScriptClassBuilder<MessageLogger>(image, "", kMessageLoggerClassName, ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Field("m_FixedUpdates", &MessageLogger::m_FixedUpdates, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Updates", &MessageLogger::m_Updates, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_LateUpdates", &MessageLogger::m_LateUpdates, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&MessageLogger::Awake>("Awake", kScriptMethodPrivate)
        .Method<&MessageLogger::OnEnable>("OnEnable", kScriptMethodPrivate)
        .Method<&MessageLogger::Start>("Start", kScriptMethodPrivate)
        .Method<&MessageLogger::FixedUpdate>("FixedUpdate", kScriptMethodPrivate)
        .Method<&MessageLogger::Update>("Update", kScriptMethodPrivate)
        .Method<&MessageLogger::LateUpdate>("LateUpdate", kScriptMethodPrivate)
        .Method<&MessageLogger::OnDisable>("OnDisable", kScriptMethodPrivate)
        .Method<&MessageLogger::OnDestroy>("OnDestroy", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterDefaultScriptsAssembly()
{
    // Keeps the classes from being registered twice when several callers ask for the image.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kDefaultScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kDefaultScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
