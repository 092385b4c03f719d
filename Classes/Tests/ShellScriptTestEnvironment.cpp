/*
 * Starts the script runtime once for the whole test program and gives the tests script behaviours
 * that write down the calls they get. A global environment installs the engine modules and
 * internal calls, then starts the script bridge, which calls back to register the test classes.
 * That registration fills the class pointers AddReceiver picks from, so receivers can be added
 * only after the environment is set up. A test makes an object, adds a receiver, lets messages
 * arrive and takes the record, which is one list shared by all receivers.
 */
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include <gtest/gtest.h>
#include "Classes/DisplayManager.h"
#include "Classes/OnScreenKeyboard.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/UIModule.h"
#include "Libraries/UI/UIAssembly.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// Keeps growing across tests until TakeReceivedCalls empties it or a test clears it through
// ReceivedCalls.
std::vector<ReceivedCall> g_Calls;
std::function<void(const std::string&)> g_Hook;
ScriptClass* g_Receiver = nullptr;
ScriptClass* g_SecondReceiver = nullptr;

// Finds the engine's behaviour behind the script object to learn the name of its game object, or
// writes "?" when there is none. A null argument is flagged, since its text would look like that
// of an empty string. The units are copied by length, so they keep characters after a zero, where
// the text stops.
void Record(ScriptObject* self, const char* method, ScriptString* value)
{
    ReceivedCall call;
    auto* behaviour = static_cast<::MonoBehaviour*>(GetCachedPtrFromScriptingObject(self));
    GameObject* go = behaviour != nullptr ? behaviour->GetGameObjectPtr() : nullptr;
    call.object = go != nullptr ? go->GetName() : "?";
    call.method = method;
    call.nullArgument = value == nullptr;
    if (value != nullptr)
    {
        call.text = ScriptStringToUtf8(value).c_str();
        call.units.assign(ScriptStringChars(value), size_t(ScriptStringLength(value)));
    }
    g_Calls.push_back(std::move(call));
}

struct ReceiverScript : TevloEngine::MonoBehaviour
{
    void Hear(ScriptString* value)
    {
        // Recorded before the hook runs, so the hook already finds this call in the list. The hook
        // gets an empty string for null and can't tell the two apart; the record can.
        Record(this, "Hear", value);
        if (g_Hook)
            g_Hook(value != nullptr ? std::string(ScriptStringToUtf8(value).c_str()) : std::string());
    }
    void Ping() { Record(this, "Ping", nullptr); }
};

struct SecondReceiverScript : TevloEngine::MonoBehaviour
{
    // Scripts know this method as "Hear", the same as the first receiver's; the record says
    // "Hear2" so that both can sit on one object and be told apart.
    void Hear(ScriptString* value) { Record(this, "Hear2", value); }
};

// A GUI button at (100, 100, 80, 40) whose branch records "Button.Click".
struct ButtonScript : TevloEngine::MonoBehaviour
{
    void OnGUI()
    {
        if (TevloEngine::GUI::Button(TevloEngine::Rect{100, 100, 80, 40}, ScriptStringNew("Go")))
            Record(this, "Click", nullptr);
    }
};
ScriptClass* g_Button = nullptr;

void RegisterShellTests(ScriptImage* image)
{
    // The engine's own MonoBehaviour class must exist by now, as the three test classes take it as
    // their parent.
    ScriptClass* monoBehaviour = ScriptClassSlot<TevloEngine::MonoBehaviour>::klass;
    g_Receiver = ScriptClassBuilder<ReceiverScript>(image, "ShellTests", "Receiver", monoBehaviour)
        .Method<&ReceiverScript::Hear>("Hear")
        .Method<&ReceiverScript::Ping>("Ping");
    g_SecondReceiver = ScriptClassBuilder<SecondReceiverScript>(image, "ShellTests", "SecondReceiver", monoBehaviour)
        .Method<&SecondReceiverScript::Hear>("Hear");
    g_Button = ScriptClassBuilder<ButtonScript>(image, "ShellTests", "Button", monoBehaviour).Method<&ButtonScript::OnGUI>("OnGUI");
}

struct ShellScriptEnvironment : testing::Environment
{
    void SetUp() override
    {
        // The modules the player installs for the GUI, before the classes
        // are built.
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallTextModule();
        InstallIMGUIModule();
        InstallUIModule();
        // Downloads make audio clips through the audio module.
        InstallAudioModule();
        // The shell's internal calls, as the player adds them before the
        // script runtime starts.
        InstallPlatformServicesInternalCalls();
        InstallDisplayInternalCalls();
        // The UI library is listed ahead of the test classes; each entry pairs an assembly name
        // with the function that registers its classes.
        const TestScriptAssembly assemblies[] = {{kUIAssembly, &RegisterUILibraryClasses}, {"ShellTests.dll", &RegisterShellTests}};
        std::string error;
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 2, error), nullptr) << error;
    }
};
// Made during static initialization, so it is registered before the tests are run. GoogleTest
// takes ownership of the object and deletes it.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ShellScriptEnvironment);
} // namespace

std::vector<ReceivedCall>& ReceivedCalls() { return g_Calls; }

// Gives each call as object, method and text, such as "Player.Hear:abc", and empties the list, so
// a second take returns only what came in between. A null argument and an empty one both end at
// the colon.
std::vector<std::string> TakeReceivedCalls()
{
    std::vector<std::string> texts;
    for (const ReceivedCall& call : g_Calls)
        texts.push_back(call.object + "." + call.method + ":" + call.text);
    g_Calls.clear();
    return texts;
}

// Stays set for later tests until it is replaced; an empty function turns it off, because Hear
// checks it before the call.
void SetReceiverHook(std::function<void(const std::string&)> hook) { g_Hook = std::move(hook); }

void AddReceiver(GameObject& go, ReceiverKind kind)
{
    std::string error;
    // Any kind other than First and Second ends up as the button.
    ScriptClass* klass = kind == ReceiverKind::First ? g_Receiver : kind == ReceiverKind::Second ? g_SecondReceiver : g_Button;
    EXPECT_NE(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, klass, &error), nullptr) << error;
    EXPECT_TRUE(error.empty()) << error;
}

GameObject& NewShellTestObject(const char* name)
{
    // The nullptr ends the list of component names, so a further component goes before it.
    return CreateGameObjectWithComponentList(name, true, 0, "Transform", nullptr);
}
