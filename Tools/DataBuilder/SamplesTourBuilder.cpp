#include "Tools/DataBuilder/SamplesTourBuilder.h"
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Samples/SampleScripts.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"

namespace
{
// Scene 1 of the build is the file "level0", scene 2 "level1".
constexpr const char* kSamplesSceneFile = "level0";
constexpr const char* kFirstPersonSceneFile = "level1";
constexpr float kThirdPersonFloorSize = 400.0f;
constexpr float kThirdPersonStartHeight = 1.1f;
constexpr int32_t kSamplesLoopWrapMode = 2;

// A legacy clip that moves the character's "Model" child by `lift` over a
// second, so each clip is something a state can play.
AnimationClip* AddSampleClip(DataFolderBuilder& builder, const char* name, float lift)
{
    AnimationClipDescription description;
    description.name = name;
    ClipVector3Curve bob;
    bob.path = "Model";
    KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(0, lift, 0));
    from.outSlope = to.inSlope = Vector3f(0, lift, 0);
    bob.curve.AddKey(from);
    bob.curve.AddKey(to);
    description.positions = {bob};
    AnimationClip* clip = AddLegacyAnimationClip(builder, kSamplesSceneFile, description, kSamplesLoopWrapMode);
    if (clip != nullptr)
        clip->SetName(name);
    return clip;
}

MonoBehaviour* AddSampleScript(DataFolderBuilder& builder, GameObject& go, const char* className, const char* file = kSamplesSceneFile)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(file, MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(file, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    script->Init(className, className, "", kSampleScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    return behaviour;
}

// ThirdPersonController's stored fields in their order, at their defaults
// but for the clips.
ByteVector ThirdPersonControllerFields(const DataFolderBuilder& builder, const std::vector<AnimationClip*>& clips)
{
    using namespace ScriptFieldBytes;
    ByteVector bytes;
    for (AnimationClip* clip : clips)
        AppendReference(bytes, builder, clip);
    for (float value : {0.75f, 1.0f, 1.0f, 1.15f, 1.0f})
        Append<float>(bytes, value);
    // walk, trot and run speeds, air control, jump height, gravity,
    // smoothing, turn rate and the trot delay
    for (float value : {2.0f, 4.0f, 6.0f, 3.0f, 0.5f, 20.0f, 10.0f, 500.0f, 3.0f})
        Append<float>(bytes, value);
    bytes.push_back(1); // canJump
    Align(bytes);
    return bytes;
}

ByteVector ThirdPersonCameraFields(const DataFolderBuilder& builder, const Transform* camera)
{
    using namespace ScriptFieldBytes;
    ByteVector bytes;
    AppendReference(bytes, builder, camera);
    for (float value : {7.0f, 3.0f, 0.3f, 15.0f, 0.3f, 0.2f, 720.0f, 0.75f, 0.2f})
        Append<float>(bytes, value);
    return bytes;
}
// A box collider of `size` at `position`, tilted by `tilt` degrees about x.
Transform* AddSampleBox(DataFolderBuilder& builder, const char* file, const char* name, const Vector3f& position, const Vector3f& size,
    float tilt = 0.0f)
{
    Transform* transform = AddSceneGameObject(builder, file, name, nullptr);
    auto* box = dynamic_cast<BoxCollider*>(builder.CreateObject(file, BoxCollider::kClassID));
    if (transform == nullptr || box == nullptr)
        return nullptr;
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(tilt * 0.0174533f, 0.0f, 0.0f)));
    box->Reset();
    box->SetSize(size);
    transform->GetGameObjectPtr()->AppendComponentNoNotify(*box);
    return transform;
}

// MouseLook's stored fields: the axes, both sensitivities and both ranges.
ByteVector MouseLookFields(int32_t axes)
{
    using namespace ScriptFieldBytes;
    ByteVector bytes;
    Append<int32_t>(bytes, axes);
    for (float value : {15.0f, 15.0f, -360.0f, 360.0f, -60.0f, 60.0f})
        Append<float>(bytes, value);
    return bytes;
}

// CharacterMotor's stored fields at their defaults: the two switches, then
// the movement, jumping, moving-platform and sliding records inline, the
// slope curve as its keys and its two wrap modes.
ByteVector CharacterMotorFields()
{
    using namespace ScriptFieldBytes;
    ByteVector bytes;
    auto flag = [&bytes](bool value) {
        bytes.push_back(value ? 1 : 0);
        Align(bytes);
    };
    flag(true); // canControl
    flag(true); // useFixedUpdate
    for (float value : {10.0f, 10.0f, 10.0f})
        Append<float>(bytes, value);
    const float keys[3][2] = {{-90.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, 0.0f}};
    Append<int32_t>(bytes, 3);
    for (const auto& key : keys)
        for (float value : {key[0], key[1], 0.0f, 0.0f})
            Append<float>(bytes, value);
    Append<int32_t>(bytes, 2);
    Append<int32_t>(bytes, 2);
    for (float value : {30.0f, 20.0f, 10.0f, 20.0f})
        Append<float>(bytes, value);
    flag(true); // jumping
    for (float value : {1.0f, 4.1f, 0.0f, 0.5f})
        Append<float>(bytes, value);
    flag(true); // moving platforms
    Append<int32_t>(bytes, 2); // PermaTransfer
    flag(true); // sliding
    for (float value : {15.0f, 1.0f, 0.4f})
        Append<float>(bytes, value);
    return bytes;
}

// The first-person scene: a floor, a 30 degree ramp, a 60 degree slope
// (steeper than the controller's 45 degree limit) and "FPS Player" with its
// motor, the first-person input and a "Head" that MouseLook pitches.
void AddFirstPersonScene(DataFolderBuilder& builder)
{
    const char* file = kFirstPersonSceneFile;
    AddMainCamera(builder, file);
    AddSampleBox(builder, file, "Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(kThirdPersonFloorSize, 1.0f, kThirdPersonFloorSize));
    AddSampleBox(builder, file, "Ramp", Vector3f(-30.0f, 0.0f, 20.0f), Vector3f(8.0f, 1.0f, 20.0f), -30.0f);
    AddSampleBox(builder, file, "Slope", Vector3f(30.0f, 5.0f, 20.0f), Vector3f(8.0f, 1.0f, 20.0f), -60.0f);
    Transform* player = AddSceneGameObject(builder, file, "FPS Player", nullptr);
    auto* controller = dynamic_cast<CharacterController*>(builder.CreateObject(file, CharacterController::kClassID));
    if (player == nullptr || controller == nullptr)
        return;
    player->SetLocalPosition(Vector3f(0.0f, kThirdPersonStartHeight, 0.0f));
    GameObject& go = *player->GetGameObjectPtr();
    controller->Reset();
    go.AppendComponentNoNotify(*controller);
    if (MonoBehaviour* motor = AddSampleScript(builder, go, "CharacterMotor", file))
        builder.SetTrailingBytes(*motor, CharacterMotorFields());
    AddSampleScript(builder, go, "FPSInputController", file);
    if (Transform* head = AddSceneGameObject(builder, file, "Head", player))
    {
        head->SetLocalPosition(Vector3f(0.0f, 0.9f, 0.0f));
        if (MonoBehaviour* look = AddSampleScript(builder, *head->GetGameObjectPtr(), "MouseLook", file))
            builder.SetTrailingBytes(*look, MouseLookFields(2));
    }
}
} // namespace

const char* const kSamplesTourSceneNames[3] = {"Assets/Main.scene", "Assets/Samples/ThirdPerson.scene", "Assets/Samples/FirstPerson.scene"};

void AddSamplesTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kSampleScriptsAssembly);
    Camera* camera = AddMainCamera(builder, kSamplesSceneFile);

    if (Transform* floor = AddSceneGameObject(builder, kSamplesSceneFile, "Floor", nullptr))
        if (auto* box = dynamic_cast<BoxCollider*>(builder.CreateObject(kSamplesSceneFile, BoxCollider::kClassID)))
        {
            floor->SetLocalPosition(Vector3f(0.0f, -0.5f, 0.0f));
            box->Reset();
            box->SetSize(Vector3f(kThirdPersonFloorSize, 1.0f, kThirdPersonFloorSize));
            floor->GetGameObjectPtr()->AppendComponentNoNotify(*box);
        }

    Transform* player = AddSceneGameObject(builder, kSamplesSceneFile, kSamplesTourPlayerName, nullptr);
    auto* controller = dynamic_cast<CharacterController*>(builder.CreateObject(kSamplesSceneFile, CharacterController::kClassID));
    auto* animation = dynamic_cast<Animation*>(builder.CreateObject(kSamplesSceneFile, Animation::kClassID));
    if (player == nullptr || controller == nullptr || animation == nullptr)
        return;
    player->SetLocalPosition(Vector3f(0.0f, kThirdPersonStartHeight, 0.0f));
    AddSceneGameObject(builder, kSamplesSceneFile, "Model", player);
    GameObject& go = *player->GetGameObjectPtr();
    controller->Reset();
    go.AppendComponentNoNotify(*controller);
    std::vector<AnimationClip*> clips;
    const float lifts[] = {0.02f, 0.1f, 0.2f, 0.3f};
    const char* names[] = {"idle", "walk", "run", "jump"};
    for (int i = 0; i < 4; ++i)
        clips.push_back(AddSampleClip(builder, names[i], lifts[i]));
    for (AnimationClip* clip : clips)
        if (clip == nullptr)
            return;
    animation->Reset();
    animation->SetClips(clips);
    animation->SetClip(clips[0]);
    go.AppendComponentNoNotify(*animation);

    if (MonoBehaviour* script = AddSampleScript(builder, go, "ThirdPersonController"))
        builder.SetTrailingBytes(*script, ThirdPersonControllerFields(builder, clips));
    if (MonoBehaviour* script = AddSampleScript(builder, go, "ThirdPersonCamera"))
    {
        const Transform* cameraTransform = camera != nullptr ? camera->GetGameObject().QueryComponentOfType<Transform>() : nullptr;
        builder.SetTrailingBytes(*script, ThirdPersonCameraFields(builder, cameraTransform));
    }
    AddFirstPersonScene(builder);
}
