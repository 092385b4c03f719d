/*
 * Starts one script bridge for the whole test process and gives the tests access to it. A global
 * gtest environment hands three registration callbacks to the startup helper and keeps the
 * returned manager in `g_Manager`, which the accessors dereference without a check, so they may
 * only be used once SetUp has succeeded. The `Probe` methods write what they receive into
 * `g_Record`, which tests read back through GetProbeRecord. RaisedBy turns a managed exception
 * into text that a test can compare.
 */
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/Tests/MathScriptTests.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// Shared by all tests of the process and not reset by the code here, so counts add up; compare
// against a value taken before the call.
ProbeRecord g_Record;
MonoManager* g_Manager = nullptr;

struct Probe : ScriptObject
{
    static void TakesBool(bool value)
    {
        ++g_Record.boolCalls;
        g_Record.lastBool = value;
    }
    static void TakesInt(int32_t value)
    {
        ++g_Record.intCalls;
        g_Record.lastInt = value;
    }
    static void One(int32_t) { ++g_Record.oneCalls; }
    static bool ReturnsTrue() { return true; }
    static bool ReturnsFalse() { return false; }
    // There is no return statement, so this relies on the raise leaving by exception.
    static bool ThrowsBool()
    {
        RaiseArgumentException("probe refused");
    }
    static void Throws() { RaiseArgumentException("probe failed"); }
};

// A script class named like an engine class.
struct CameraScript : TevloEngine::MonoBehaviour
{
};
struct PlayerScript : TevloEngine::MonoBehaviour
{
    int32_t health;
};
struct SharedThing : ScriptObject
{
};
// Registered as "Shared.Thing" in "Other.dll", the name `SharedThing` has in "Tests.dll"; the
// `extra` field tells the two apart.
struct OtherThing : ScriptObject
{
    int32_t extra;
};
struct FakeString : ScriptObject
{
};

void RegisterTests(ScriptImage* image)
{
    ScriptClassBuilder<Probe>(image, "Tests", "Probe", nullptr)
        .Method<&Probe::TakesBool>("TakesBool")
        .Method<&Probe::TakesInt>("TakesInt")
        .Method<&Probe::One>("One")
        .Method<&Probe::ReturnsTrue>("ReturnsTrue")
        .Method<&Probe::ReturnsFalse>("ReturnsFalse")
        .Method<&Probe::ThrowsBool>("ThrowsBool")
        .Method<&Probe::Throws>("Throws");
    // The slot is read while this callback runs, so the engine's MonoBehaviour class must be
    // registered earlier; otherwise the scripts below would get a null base.
    ScriptClass* monoBehaviour = ScriptClassSlot<TevloEngine::MonoBehaviour>::klass;
    ScriptClassBuilder<CameraScript>(image, "", "Camera", monoBehaviour);
    // The component rules come from the engine's attribute helper: the
    // player script requires a Transform and may not be added twice.
    ScriptClassBuilder<PlayerScript>(image, "Game", "Player", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<TevloEngine::Transform>))
        .Record(DisallowMultipleComponentRecord())
        .Field("health", &PlayerScript::health);
    ScriptClassBuilder<SharedThing>(image, "Shared", "Thing", nullptr);
    RegisterScriptApiCoreTestScripts(image);
    RegisterLegacyScriptFieldTestScripts(image);
    RegisterAnimatorScriptReferenceTestScripts(image);
}

void RegisterOther(ScriptImage* image)
{
    ScriptClassBuilder<OtherThing>(image, "Shared", "Thing", nullptr).Field("extra", &OtherThing::extra);
    ScriptClassBuilder<FakeString>(image, "System", "String", nullptr);
}

struct ScriptBridgeEnvironment : testing::Environment
{
    void SetUp() override
    {
        const TestScriptAssembly assemblies[] = {
            {"Tests.dll", &RegisterTests}, {"Other.dll", &RegisterOther}, {"MathScripts.dll", &RegisterMathScripts}};
        std::string error;
        // The 3 must match the number of entries in `assemblies`.
        g_Manager = StartScriptBridgeForTests(assemblies, 3, error);
        ASSERT_NE(g_Manager, nullptr) << error;
    }
};
// The initializer runs before main, so the environment is known when gtest starts the tests. Gtest
// owns the object and deletes it; do not delete it here.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptBridgeEnvironment);
} // namespace

MonoManager& GetTestMonoManager() { return *g_Manager; }

ScriptingClassPtr GetTestClass(const char* nameSpace, const char* name)
{
    return g_Manager->FindClass("", nameSpace, name);
}

ProbeRecord& GetProbeRecord() { return g_Record; }

// Only ScriptException is caught; any other C++ exception passes through to the caller. An
// exception of class System.ArgumentException with the message "probe failed" gives
// "System.ArgumentException: probe failed".
std::string RaisedBy(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ScriptException& e)
    {
        ScriptObject* exception = e.Get();
        return std::string(exception->klass->fullName.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str();
    }
    return "";
}
