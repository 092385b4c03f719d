#include "Tools/DataBuilder/SamplesTourBuilder.h"
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Camera/Camera.h"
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
// Scene 1 of the build is the file "level0".
constexpr const char* kSamplesSceneFile = "level0";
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

MonoBehaviour* AddSampleScript(DataFolderBuilder& builder, GameObject& go, const char* className)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kSamplesSceneFile, MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kSamplesSceneFile, MonoBehaviour::kClassID));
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
} // namespace

const char* const kSamplesTourSceneNames[2] = {"Assets/Main.scene", "Assets/Samples/ThirdPerson.scene"};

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
}
