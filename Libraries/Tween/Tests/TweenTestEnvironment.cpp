/*
 * Starts the script runtime for the tween tests and supplies their helpers. A global environment
 * installs the renderer module, then starts the script bridge with one assembly that holds the
 * tween classes and a probe component. The probe's methods append their names to the list behind
 * Completions, where a test reads which messages arrived and in what order.
 */
#include "Libraries/Tween/Tests/TweenTestSupport.h"
#include <gtest/gtest.h>
#include <string>
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// Receives the completion methods the tests name.
struct TweenProbe : TevloEngine::MonoBehaviour
{
    void landed() { TweenTests::Completions().push_back("landed"); }
    void faded() { TweenTests::Completions().push_back("faded"); }
};

void RegisterTweenTestClasses(ScriptImage* image)
{
    TweenKit::RegisterTweenClasses(image);
    ScriptClassBuilder<TweenProbe>(image, "TweenTests", "TweenProbe", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Method<&TweenProbe::landed>("landed")
        .Method<&TweenProbe::faded>("faded");
}

struct TweenEnvironment : testing::Environment
{
    void SetUp() override
    {
        InstallRendererModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {{"TweenKitTests.dll", &RegisterTweenTestClasses}};
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 1, error), nullptr) << error;
    }
};
// Registered during static initialisation, before the tests run; googletest owns the environment
// and deletes it.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new TweenEnvironment);
} // namespace

namespace TweenTests
{
std::vector<std::string>& Completions()
{
    // The list lives for the whole run, so a test has to clear what earlier ones left.
    static std::vector<std::string> completions;
    return completions;
}

TevloEngine::GameObject* NewObject(const char* name)
{
    auto* go = static_cast<TevloEngine::GameObject*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::GameObject>::klass));
    go->ConstructWithName(ScriptStringNew(name));
    return go;
}

void AddProbe(TevloEngine::GameObject* go)
{
    go->AddComponent<TweenProbe>();
}
} // namespace TweenTests
