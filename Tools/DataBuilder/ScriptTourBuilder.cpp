/*
 * Fills the data folder's scenes for a set of script tours: each public function registers its
 * script assembly with the manager, then puts the objects and script components its tour needs
 * into the builder. AddScriptComponent makes the script asset and the component together, and the
 * functions whose scripts need starting values then hand the builder a byte block made with
 * ScriptFieldBytes. Components have to exist before the bytes or curves that refer to them,
 * because those are written from identifiers taken from the finished objects. The functions return
 * nothing, so when an object can't be created they stop early and the caller gets no signal.
 */
#include "Tools/DataBuilder/ScriptTourBuilder.h"
#include <cstring>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DefaultScripts/AnimatorTourScripts.h"
#include "Tools/DefaultScripts/EventTourScripts.h"
#include "Tools/DefaultScripts/LevelTourScripts.h"
#include "Tools/DefaultScripts/LogTourScripts.h"
#include "Tools/DefaultScripts/SaveTourScripts.h"
#include "Tools/DefaultScripts/SocialTourScripts.h"
#include "Tools/DefaultScripts/WebTourScripts.h"

namespace
{
// The script asset lives in "mainData"; the component in the file of the
// game object it is added to.
MonoBehaviour* AddScriptComponent(DataFolderBuilder& builder, GameObject& owner, const char* className, const char* assembly,
    const std::string& sceneFile = "mainData")
{
    // Each call makes a new script asset, even for a class that already has one:
    // AddSceneSwitchData ends up with three for the same class.
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(sceneFile, MonoBehaviour::kClassID));
    // dynamic_cast gives null both for a failed creation and for an object of another type, so one
    // test covers both, and the owner is still untouched when null is returned.
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    script->Init(className, className, "", assembly, false);
    // The component points at its script by instance ID, not by pointer; AddAnimatorTourData later
    // reads an ID back from the component to bind its curves.
    behaviour->SetScriptReference(script->GetInstanceID());
    owner.AppendComponentNoNotify(*behaviour);
    return behaviour;
}
using namespace ScriptFieldBytes;

// One stored listener, field by field as the event's records hold them.
struct StoredListener
{
    // Borrowed, not owned. The reference is written with file 0, so the target must be in the same
    // file as the component that stores the listener.
    const Object* target;
    const char* method;
    int32_t mode;
    const Object* objectArgument;
    // Type and assembly in one string. "Take" and "TakeComponent" store the same object and differ
    // in this text, besides their method names.
    const char* objectArgumentTypeName;
    int32_t intArgument;
    float floatArgument;
    const char* stringArgument;
    bool boolArgument;
    int32_t callState;
};

// Writes the whole record whatever the mode is, so unused arguments still take their place. The
// strings must not be null, since each is turned into a std::string; null objects are fine and
// become local identifier 0. "Count" takes 12 bytes: a length of 5, five letters and three zeros
// of padding.
void AppendListener(ByteVector& bytes, const DataFolderBuilder& builder, const StoredListener& l)
{
    AppendReference(bytes, builder, l.target);
    AppendString(bytes, l.method);
    Append<int32_t>(bytes, l.mode);
    AppendReference(bytes, builder, l.objectArgument);
    AppendString(bytes, l.objectArgumentTypeName);
    Append<int32_t>(bytes, l.intArgument);
    Append<float>(bytes, l.floatArgument);
    AppendString(bytes, l.stringArgument);
    bytes.push_back(l.boolArgument ? 1 : 0);
    // A bool is one byte, so without the padding the call state would start three bytes early.
    Align(bytes);
    Append<int32_t>(bytes, l.callState);
}
} // namespace

// Writes no field bytes, so no starting values are given to the script here.
void AddLogTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kLogTourScriptsAssembly);
    AddScriptComponent(builder, main, kLogTourClassName, kLogTourScriptsAssembly);
}

void AddSocialTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kSocialTourScriptsAssembly);
    AddScriptComponent(builder, main, kSocialTourClassName, kSocialTourScriptsAssembly);
}

void AddSaveTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back("Vaultkeep.dll");
    manager.GetAssemblyNames().push_back(kSaveTourScriptsAssembly);
    MonoBehaviour* autoSave = AddScriptComponent(builder, main, "Vx2Auto", "Vaultkeep.dll");
    // The tour's component is added only if the auto-save one exists, and field bytes are written
    // only when both do.
    if (autoSave == nullptr || AddScriptComponent(builder, main, kSaveTourClassName, kSaveTourScriptsAssembly) == nullptr)
        return;
    // The auto-save component's fields in their order: it loads the
    // position when enabled and saves it when the player quits.
    ByteVector fields;
    // Each flag takes four bytes, one for the value and three of padding. The bytes carry no field
    // names, so leaving out or swapping one entry shifts the meaning of what follows.
    const auto flag = [&fields](bool value) {
        fields.push_back(value ? 1 : 0);
        Align(fields);
    };
    flag(true);                   // saveOnDisable
    flag(false);                  // saveOnInterval
    // Written although interval saving is off, because the field still holds its four bytes in the
    // sequence.
    Append<float>(fields, 20.0f); // saveInterval
    flag(true);                   // loadOnEnable
    flag(false);                  // loadOnAwake
    flag(false);                  // loadOnStart
    flag(false);                  // isPlayMaker
    AppendString(fields, "Crate"); // uniqueTag
    flag(true);                   // savePosition
    for (int part = 0; part < 7; ++part)
        flag(false);              // rotation, scale, mesh and the four colliders
    // Twelve characters after the four-byte length make 16 bytes, so this string needs no padding.
    AppendString(fields, "saveTour.sav");
    Append<int32_t>(fields, 1);   // saveLocation: a file
    flag(false);                  // encrypt
    AppendString(fields, "");     // encryptionPassword
    AppendString(fields, "");     // webUsername
    AppendString(fields, "");     // webPassword
    builder.SetTrailingBytes(*autoSave, fields);
}

void AddWebTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager, const std::string& baseUrl)
{
    manager.GetAssemblyNames().push_back(kWebTourScriptsAssembly);
    MonoBehaviour* tour = AddScriptComponent(builder, main, kWebTourClassName, kWebTourScriptsAssembly);
    if (tour == nullptr)
        return;
    ByteVector fields;
    // c_str() makes a new string from the text, which therefore ends at the first zero byte; the
    // length written counts bytes.
    AppendString(fields, baseUrl.c_str());
    builder.SetTrailingBytes(*tour, fields);
}

void AddAnimatorTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kAnimatorTourScriptsAssembly);
    Transform* dial = AddSceneGameObject(builder, "mainData", "Dial", nullptr);
    auto* animator = builder.Create<Animator>("mainData");
    if (dial == nullptr || animator == nullptr)
        return;
    MonoBehaviour* behaviour = AddScriptComponent(builder, dial->GetGameObject(), kAnimatorTourClassName, kAnimatorTourScriptsAssembly);
    if (behaviour == nullptr)
        return;
    ByteVector fields;
    Append<float>(fields, 0.25f); // m_Amount
    fields.push_back(0);          // m_Lit
    // The float and the bool end at byte 5; padding moves m_Count to byte 8, for 12 bytes in all.
    Align(fields);
    Append<int32_t>(fields, 7);   // m_Count
    builder.SetTrailingBytes(*behaviour, fields);
    // Held values, so what the script prints does not hang on the frame
    // times of the run.
    const auto hold = [behaviour](const char* attribute, float value) {
        ClipFloatCurve c;
        c.attribute = attribute;
        c.classID = MonoBehaviour::kClassID;
        // The curve is bound to this behaviour's script, so the component has to be added before
        // the clip is described.
        c.scriptInstanceID = behaviour->GetScriptInstanceID();
        c.curve.AddKey(Keyframe(0.0f, value));
        c.curve.AddKey(Keyframe(1.0f, value));
        return c;
    };
    AnimationClipDescription d;
    d.name = "dial";
    // Bool and int fields are driven by float curves too. These values differ from the stored
    // 0.25, off and 7, so a printed 42 must have come from the clip.
    d.floats = {hold("m_Amount", 2.5f), hold("m_Lit", 1.0f), hold("m_Count", 42.0f)};
    AnimationClip* clip = AddAnimationClip(builder, "mainData", d);
    AnimatorController* controller = clip != nullptr ? AddSingleClipController(builder, "mainData", "dialing", clip, "Dial") : nullptr;
    if (controller == nullptr)
        return;
    animator->Reset();
    animator->SetRuntimeAnimatorController(controller);
    // The animator joins the object last, once its controller is set; if the clip or controller
    // fails, "Dial" keeps its script but gets no Animator.
    dial->GetGameObject().AppendComponentNoNotify(*animator);
}

void AddEventTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kEventTourScriptsAssembly);
    MonoBehaviour* target = AddScriptComponent(builder, main, kEventTourTargetClassName, kEventTourScriptsAssembly);
    MonoBehaviour* tour = AddScriptComponent(builder, main, kEventTourClassName, kEventTourScriptsAssembly);
    if (target == nullptr || tour == nullptr)
        return;
    // Modes: 1 void, 2 object, 3 int, 5 string, 6 bool; call state 0 is off,
    // 2 runtime only.
    const StoredListener listeners[] = {
        {target, "Ping", 1, nullptr, "", 0, 0.0f, "", false, 2},
        {target, "Count", 3, nullptr, "", 7, 0.0f, "", false, 2},
        {target, "Speak", 5, nullptr, "", 0, 0.0f, "hello", false, 2},
        {target, "Take", 2, &main, "TevloEngine.Object, TevloEngine", 0, 0.0f, "", false, 2},
        // The stored object is no component: the call gets null.
        {target, "TakeComponent", 2, &main, "TevloEngine.Component, TevloEngine", 0, 0.0f, "", false, 2},
        {target, "Count", 3, nullptr, "", 99, 0.0f, "", false, 0},
        {target, "Toggle", 6, nullptr, "", 0, 0.0f, "", true, 2},
    };
    ByteVector fields;
    // The count comes from the table, so a new row needs no other change. "Count" appears twice,
    // with 7 switched on and 99 switched off, so a 99 reaching the target would mean the call
    // state was ignored.
    Append<int32_t>(fields, int32_t(sizeof(listeners) / sizeof(listeners[0])));
    for (const StoredListener& l : listeners)
        AppendListener(fields, builder, l);
    // The event's own type name follows the last listener record, not the count.
    AppendString(fields, "TevloEngine.Events.TevloEvent, TevloEngine");
    builder.SetTrailingBytes(*tour, fields);
}

const char* const kLevelTourSceneNames[2] = {"Assets/Main.scene", "Assets/Second.scene"};

// "Keeper" must exist before "Cargo", since a null parent is how the other objects are asked for
// as roots. "Arrived" alone goes into level0.
void AddLevelTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kLevelTourScriptsAssembly);
    Transform* keeper = AddSceneGameObject(builder, "mainData", "Keeper", nullptr);
    if (keeper == nullptr)
        return;
    AddSceneGameObject(builder, "mainData", "Cargo", keeper);
    AddScriptComponent(builder, keeper->GetGameObject(), kLevelTourClassName, kLevelTourScriptsAssembly);
    AddSceneGameObject(builder, "mainData", "Dropped", nullptr);
    AddSceneGameObject(builder, "level0", "Arrived", nullptr);
}

const char* const kSceneSwitchSceneNames[3] = {"Assets/Main.scene", "Assets/SceneA.scene", "Assets/SceneB.scene"};

// With byIndex set, mainData gets "Scene Switch" and "Load By Index", while level0 and level1 each
// get "Load By Index", a main camera with the script, and "Prop". The choice is stored only as
// that named object; no script field is written for it.
void AddSceneSwitchData(DataFolderBuilder& builder, MonoManager& manager, bool byIndex)
{
    manager.GetAssemblyNames().push_back(kLevelTourScriptsAssembly);
    // The first scene starts the route from an object of its own; each later
    // scene has the script on its main camera's object.
    if (Transform* start = AddSceneGameObject(builder, "mainData", "Scene Switch", nullptr))
        AddScriptComponent(builder, start->GetGameObject(), kSceneSwitchClassName, kLevelTourScriptsAssembly);
    for (const char* file : {"mainData", "level0", "level1"})
    {
        if (byIndex)
            AddSceneGameObject(builder, file, "Load By Index", nullptr);
        // strcmp compares the text, as comparing the pointers would compare addresses. The skip
        // comes after the marker object, so the first scene still gets that.
        if (std::strcmp(file, "mainData") == 0)
            continue;
        Camera* camera = AddMainCamera(builder, file);
        // Passing the file keeps the component beside its camera, while the script asset still
        // goes into mainData.
        if (camera != nullptr)
            AddScriptComponent(builder, camera->GetGameObject(), kSceneSwitchClassName, kLevelTourScriptsAssembly, file);
        AddSceneGameObject(builder, file, "Prop", nullptr);
    }
}
