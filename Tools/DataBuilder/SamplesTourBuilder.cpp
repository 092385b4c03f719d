/*
 * Builds the sample scenes, "level0" to "level6", that the samples tour plays through.
 * AddSamplesTourData writes the third-person scene itself and then calls one function for each
 * further scene. They share a pattern: create the objects, give up if one is null, Reset the
 * components, set their values and append them to the game object. Script fields are packed into a
 * ByteVector and attached with SetTrailingBytes; those bytes carry no names, so their order has to
 * follow the fields of the script class.
 */
#include "Tools/DataBuilder/SamplesTourBuilder.h"
#include <initializer_list>
#include <string>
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
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Text/GUITexture.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GUIDataBuilder.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"

namespace
{
// Scene 1 of the build is the file "level0", scene 2 "level1".
constexpr const char* kSamplesSceneFile = "level0";
constexpr const char* kFirstPersonSceneFile = "level1";
constexpr const char* kTapToMoveSceneFile = "level2";
constexpr const char* kCamerasSceneFile = "level3";
constexpr const char* kTouchSceneFile = "level4";
constexpr const char* kUtilitiesSceneFile = "level5";
constexpr const char* kBrowserSceneFile = "level6";
// Scene 7's own shared assets: the browser's prefabs and materials.
constexpr const char* kBrowserAssetsFile = "sharedassets7.assets";
// EulerAnglesToQuaternion is given radians throughout, so each angle in degrees is multiplied by
// this: 90 becomes 1.5708.
constexpr float kDegreesToRadians = 0.0174533f;
// Side of the square floors, used by the other scenes as well. The floor boxes are 1 thick and
// centred at y -0.5, which puts their top at y 0.
constexpr float kThirdPersonFloorSize = 400.0f;
// Height of a character's origin at the start, measured from the floor's top at y 0.
constexpr float kThirdPersonStartHeight = 1.1f;
constexpr int32_t kSamplesLoopWrapMode = 2;

// A legacy clip that moves the character's "Model" child by `lift` over a
// second, so each clip is something a state can play.
AnimationClip* AddSampleClip(DataFolderBuilder& builder, const char* name, float lift)
{
    AnimationClipDescription description;
    description.name = name;
    // The path names the child to move, so the character needs a child called "Model";
    // AddSamplesTourData adds it.
    ClipVector3Curve bob;
    bob.path = "Model";
    KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(0, lift, 0));
    // Both slopes equal the rise over the one second between the keys, which makes the curve a
    // straight line. With a lift of 0.1 the model is at 0.05 after half a second.
    from.outSlope = to.inSlope = Vector3f(0, lift, 0);
    bob.curve.AddKey(from);
    bob.curve.AddKey(to);
    description.positions = {bob};
    AnimationClip* clip = AddLegacyAnimationClip(builder, kSamplesSceneFile, description, kSamplesLoopWrapMode);
    if (clip != nullptr)
        clip->SetName(name);
    return clip;
}

// Writes a script asset and a component that refers to it into the same file and puts the
// component on `go`. The result is what callers pass to SetTrailingBytes; it is null when either
// object can't be created, and `go` is then unchanged. The file defaults to the third-person
// scene, so the other scenes have to name their own.
MonoBehaviour* AddSampleScript(DataFolderBuilder& builder, GameObject& go, const char* className, const char* file = kSamplesSceneFile)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(file, MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(file, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    script->Init(className, className, "", kSamplesTourScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    return behaviour;
}

// ThirdPersonController's stored fields in their order, at their defaults
// but for the clips.
ByteVector ThirdPersonControllerFields(const DataFolderBuilder& builder, const std::vector<AnimationClip*>& clips)
{
    using namespace ScriptFieldBytes;
    // The clip references come first, in the order of the list: idle, walk, run, jump. The
    // controller tells them apart by position alone, so the list must not be reordered or
    // shortened.
    ByteVector bytes;
    for (AnimationClip* clip : clips)
        AppendReference(bytes, builder, clip);
    for (float value : {0.75f, 1.0f, 1.0f, 1.15f, 1.0f})
        Append<float>(bytes, value);
    // walk, trot and run speeds, air control, jump height, gravity,
    // smoothing, turn rate and the trot delay
    for (float value : {2.0f, 4.0f, 6.0f, 3.0f, 0.5f, 20.0f, 10.0f, 500.0f, 3.0f})
        Append<float>(bytes, value);
    // A switch takes one byte, and Align pads after it so that whatever follows starts on an
    // aligned offset. Leaving it out would shift every later field.
    bytes.push_back(1); // canJump
    Align(bytes);
    return bytes;
}

// `camera` may be null: AddSamplesTourData passes null when the scene has no camera, and the
// reference is still written so that the floats after it keep their place.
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
    // Both objects are created before the check, and null is returned if either is lacking.
    // Callers that only want scenery ignore the result.
    Transform* transform = AddSceneGameObject(builder, file, name, nullptr);
    auto* box = dynamic_cast<BoxCollider*>(builder.CreateObject(file, BoxCollider::kClassID));
    if (transform == nullptr || box == nullptr)
        return nullptr;
    transform->SetLocalPosition(position);
    // A negative tilt raises the end towards +z and a positive one lowers it, as with a camera
    // that looks down at 90 degrees.
    transform->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(tilt * kDegreesToRadians, 0.0f, 0.0f)));
    // Reset sets the component's defaults, so it has to come before SetSize; the other way round
    // the size would be lost.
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
    // In order: 15 and 15 for the sensitivities, -360 to 360 for the horizontal range and -60 to
    // 60 for the vertical one, so the view stops 60 degrees up or down.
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
    // Writes a switch as one byte and pads after it, so the number that follows is aligned.
    auto flag = [&bytes](bool value) {
        bytes.push_back(value ? 1 : 0);
        Align(bytes);
    };
    flag(true); // canControl
    flag(true); // useFixedUpdate
    for (float value : {10.0f, 10.0f, 10.0f})
        Append<float>(bytes, value);
    // Slope angle against speed factor: full speed downhill and on the flat, none at 90 degrees
    // up. The tangents are zero, so the curve eases between the last two keys and gives 0.5 at 45
    // degrees.
    const float keys[3][2] = {{-90.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, 0.0f}};
    // The number of keys goes before them, and each key is four floats: time, value and the two
    // slopes. Adding a key means changing this 3 as well as the array.
    Append<int32_t>(bytes, 3);
    for (const auto& key : keys)
        for (float value : {key[0], key[1], 0.0f, 0.0f})
            Append<float>(bytes, value);
    // These two are the curve's wrap modes, before and after its keys, and end the curve's record.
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

// The platform: its legacy clip moves it along x at a constant speed, then
// holds it at the end.
void AddFirstPersonPlatform(DataFolderBuilder& builder)
{
    using P = FirstPersonPlatformLayout;
    const char* file = kFirstPersonSceneFile;
    const Vector3f start(P::kPlatformStartX, P::kPlatformHeight, P::kPlatformZ);
    Transform* platform = AddSampleBox(builder, file, "Platform", start, Vector3f(P::kPlatformSize, 1.0f, P::kPlatformSize));
    auto* animation = dynamic_cast<Animation*>(builder.CreateObject(file, Animation::kClassID));
    if (platform == nullptr || animation == nullptr)
        return;
    AnimationClipDescription description;
    description.name = "slide";
    ClipVector3Curve slide;
    // The end follows from speed and duration, so changing either moves it: a speed of 2 for 4
    // seconds would end 8 units along x.
    const Vector3f end = start + Vector3f(P::kPlatformSpeed * P::kPlatformSeconds, 0.0f, 0.0f);
    const Vector3f slope(P::kPlatformSpeed, 0.0f, 0.0f);
    // The keys hold positions, not offsets. The first equals the position the box was given, so
    // the platform doesn't jump when the clip starts.
    KeyframeTpl<Vector3f> from(0.0f, start), to(P::kPlatformSeconds, end);
    // With both slopes equal to the speed the curve between the keys is straight, which keeps the
    // velocity constant for a character that rides along.
    from.outSlope = to.inSlope = slope;
    slide.curve.AddKey(from);
    slide.curve.AddKey(to);
    // No path is set, unlike in AddSampleClip, because this clip moves the object that carries the
    // Animation and not a child.
    description.positions = {slide};
    constexpr int32_t kClampForeverWrapMode = 8;
    AnimationClip* clip = AddLegacyAnimationClip(builder, file, description, kClampForeverWrapMode);
    if (clip == nullptr)
        return;
    clip->SetName("slide");
    animation->Reset();
    // The clip is entered in the list and also made the default clip.
    animation->SetClips({clip});
    animation->SetClip(clip);
    // Moved in the physics steps, where the motor measures it.
    animation->SetAnimatePhysics(true);
    // Appended last, so if the clip can't be made the platform stays in the scene as a box that
    // doesn't move.
    platform->GetGameObjectPtr()->AppendComponentNoNotify(*animation);
}

// The first-person scene: a floor, a 30 degree ramp, a 60 degree slope
// (steeper than the controller's 45 degree limit) and "FPS Player" with its
// motor, the first-person input and a "Head" that MouseLook pitches.
void AddFirstPersonScene(DataFolderBuilder& builder)
{
    const char* file = kFirstPersonSceneFile;
    AddMainCamera(builder, file);
    AddSampleBox(builder, file, "Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(kThirdPersonFloorSize, 1.0f, kThirdPersonFloorSize));
    // Tilted by 30 degrees, the 20 unit long box rises 10 * sin 30 = 5 at its far end and sinks as
    // much at its near end. With its centre at y 0 it comes out of the floor near its middle, so a
    // character can walk onto it without a step.
    AddSampleBox(builder, file, "Ramp", Vector3f(-30.0f, 0.0f, 20.0f), Vector3f(8.0f, 1.0f, 20.0f), -30.0f);
    // Here half the length spans 10 * sin 60 = 8.66 in height. The centre at y 5 puts the lower
    // end at about -3.7, below the floor, and the upper end at about 13.7, so no gap is left at
    // the bottom.
    AddSampleBox(builder, file, "Slope", Vector3f(30.0f, 5.0f, 20.0f), Vector3f(8.0f, 1.0f, 20.0f), -60.0f);
    AddFirstPersonPlatform(builder);
    Transform* player = AddSceneGameObject(builder, file, "FPS Player", nullptr);
    auto* controller = dynamic_cast<CharacterController*>(builder.CreateObject(file, CharacterController::kClassID));
    if (player == nullptr || controller == nullptr)
        return;
    player->SetLocalPosition(Vector3f(0.0f, kThirdPersonStartHeight, 0.0f));
    GameObject& go = *player->GetGameObjectPtr();
    controller->Reset();
    go.AppendComponentNoNotify(*controller);
    // If the script can't be added, the fields are skipped and the rest of the player is still
    // built.
    if (MonoBehaviour* motor = AddSampleScript(builder, go, "CharacterMotor", file))
        builder.SetTrailingBytes(*motor, CharacterMotorFields());
    AddSampleScript(builder, go, "FPSInputController", file);
    if (Transform* head = AddSceneGameObject(builder, file, "Head", player))
    {
        // The head is a child, so this is relative to the player: at the start it is 1.1 + 0.9 = 2
        // units above the floor.
        head->SetLocalPosition(Vector3f(0.0f, 0.9f, 0.0f));
        // Axes value 2 limits MouseLook to pitching the head.
        if (MonoBehaviour* look = AddSampleScript(builder, *head->GetGameObjectPtr(), "MouseLook", file))
            builder.SetTrailingBytes(*look, MouseLookFields(2));
    }
}
// tapcontrol's stored fields: the camera, its pivot and the jump button,
// then the speeds and the gesture settings.
ByteVector TapControlFields(const DataFolderBuilder& builder, const GameObject* camera, const Transform* pivot, const GUITexture* button)
{
    using namespace ScriptFieldBytes;
    // The three references are of different kinds: a game object, a transform and a GUITexture
    // component. Each has to be of the type its field has in the script.
    ByteVector bytes;
    AppendReference(bytes, builder, camera);
    AppendReference(bytes, builder, pivot);
    AppendReference(bytes, builder, button);
    // speed, jump speed (gravity acts twice in the air), air control, the
    // distance and time before a touch walks
    for (float value : {5.0f, 16.0f, 0.25f, 1.0f, 0.25f})
        Append<float>(bytes, value);
    bytes.push_back(1); // zoomEnabled
    Align(bytes);
    Append<float>(bytes, 5.0f); // zoomEpsilon
    // Taken from the layout, so that code which works out the expected zoom can use the same
    // number.
    Append<float>(bytes, TapToMoveLayout::kZoomRate);
    bytes.push_back(1); // rotateEnabled
    Align(bytes);
    Append<float>(bytes, 1.0f); // rotateEpsilon
    return bytes;
}

// `origin` is the transform the zoom refers to; AddTapToMoveScene passes the player, which
// therefore has to exist before these bytes are packed.
ByteVector ZoomCameraFields(const DataFolderBuilder& builder, const Transform* origin)
{
    using namespace ScriptFieldBytes;
    ByteVector bytes;
    AppendReference(bytes, builder, origin);
    for (float value : {0.0f, -5.0f, 5.0f, 1.0f})
        Append<float>(bytes, value);
    bytes.push_back(0); // smoothZoomIn
    Align(bytes);
    return bytes;
}

// The tap-to-move scene: a floor, "Camera Pivot" with the main camera 20
// units above it looking down (with its ZoomCamera), "Tap Player" with its
// controller and tapcontrol, and "Jump Button", a 50-pixel square in the
// lower left corner of the screen.
void AddTapToMoveScene(DataFolderBuilder& builder)
{
    const char* file = kTapToMoveSceneFile;
    Camera* camera = AddMainCamera(builder, file);
    Transform* pivot = AddSceneGameObject(builder, file, "Camera Pivot", nullptr);
    if (camera == nullptr || pivot == nullptr)
        return;
    Transform* cameraTransform = camera->GetGameObject().QueryComponentOfType<Transform>();
    // The parent is set first, so that the position and rotation below are taken relative to the
    // pivot.
    cameraTransform->SetParent(pivot, kDisableTransformMessage);
    cameraTransform->SetLocalPosition(Vector3f(0.0f, TapToMoveLayout::kCameraHeight, 0.0f));
    // A quarter turn about x swings the view from +z to straight down, onto the floor around the
    // pivot.
    cameraTransform->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(90.0f * kDegreesToRadians, 0.0f, 0.0f)));
    AddSampleBox(builder, file, "Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(kThirdPersonFloorSize, 1.0f, kThirdPersonFloorSize));

    Transform* button = AddSceneGameObject(builder, file, "Jump Button", nullptr);
    auto* image = dynamic_cast<GUITexture*>(builder.CreateObject(file, GUITexture::kClassID));
    Transform* player = AddSceneGameObject(builder, file, "Tap Player", nullptr);
    auto* controller = dynamic_cast<CharacterController*>(builder.CreateObject(file, CharacterController::kClassID));
    // The camera and the floor are in the file by now; without one of these four the scene gets
    // neither button image nor scripts.
    if (button == nullptr || image == nullptr || player == nullptr || controller == nullptr)
        return;
    // A GUITexture's size is the transform's scale times the screen plus the pixel inset. A scale
    // of zero leaves only the inset, so the button has the same pixel size at any resolution.
    button->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    image->Reset();
    image->SetPixelInset(Rectf(0.0f, 0.0f, TapToMoveLayout::kButtonSize, TapToMoveLayout::kButtonSize));
    button->GetGameObjectPtr()->AppendComponentNoNotify(*image);

    player->SetLocalPosition(Vector3f(0.0f, kThirdPersonStartHeight, 0.0f));
    GameObject& go = *player->GetGameObjectPtr();
    controller->Reset();
    go.AppendComponentNoNotify(*controller);
    // The scripts come last because their fields refer to the player, the pivot and the button
    // image made above.
    if (MonoBehaviour* zoom = AddSampleScript(builder, camera->GetGameObject(), "ZoomCamera", file))
        builder.SetTrailingBytes(*zoom, ZoomCameraFields(builder, player));
    if (MonoBehaviour* tap = AddSampleScript(builder, go, "tapcontrol", file))
        builder.SetTrailingBytes(*tap, TapControlFields(builder, &camera->GetGameObject(), pivot, image));
}
// ObliqueNear's one stored field, the transform whose height is the plane.
ByteVector ObliqueNearFields(const DataFolderBuilder& builder, const Transform* plane)
{
    ByteVector bytes;
    ScriptFieldBytes::AppendReference(bytes, builder, plane);
    return bytes;
}

// Joystick's stored fields: a stick (no touch pad) without a dead zone.
ByteVector SampleJoystickFields()
{
    using namespace ScriptFieldBytes;
    ByteVector bytes;
    // The switches and numbers below are all zero, yet each has to be written: the reader finds a
    // field by its offset, so a skipped one would shift the rest.
    bytes.push_back(0); // touchPad
    Align(bytes);
    for (float value : {0.0f, 0.0f, 0.0f, 0.0f})
        Append<float>(bytes, value); // touchZone
    for (float value : {0.0f, 0.0f})
        Append<float>(bytes, value); // deadZone
    bytes.push_back(0); // normalize
    Align(bytes);
    for (float value : {0.0f, 0.0f})
        Append<float>(bytes, value); // position
    Append<int32_t>(bytes, 0);       // tapCount
    return bytes;
}

// A joystick drawn by a GUITexture at `inset` (screen pixels): the
// transform adds nothing to the inset.
MonoBehaviour* AddSampleJoystick(DataFolderBuilder& builder, const char* name, const Rectf& inset)
{
    const char* file = kTouchSceneFile;
    Transform* transform = AddSceneGameObject(builder, file, name, nullptr);
    auto* image = dynamic_cast<GUITexture*>(builder.CreateObject(file, GUITexture::kClassID));
    if (transform == nullptr || image == nullptr)
        return nullptr;
    // As with the jump button, zero scale makes the inset alone decide the place and size on the
    // screen.
    transform->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    image->Reset();
    image->SetPixelInset(inset);
    transform->GetGameObjectPtr()->AppendComponentNoNotify(*image);
    MonoBehaviour* stick = AddSampleScript(builder, *transform->GetGameObjectPtr(), "Joystick", file);
    if (stick != nullptr)
        builder.SetTrailingBytes(*stick, SampleJoystickFields());
    return stick;
}

// A character with its controller at `x` on the floor, and an empty child
// named `pivotName` when one is given.
Transform* AddTouchCharacter(DataFolderBuilder& builder, const char* name, float x, const char* pivotName, Transform** pivot)
{
    const char* file = kTouchSceneFile;
    Transform* transform = AddSceneGameObject(builder, file, name, nullptr);
    auto* controller = dynamic_cast<CharacterController*>(builder.CreateObject(file, CharacterController::kClassID));
    if (transform == nullptr || controller == nullptr)
        return nullptr;
    transform->SetLocalPosition(Vector3f(x, kThirdPersonStartHeight, 0.0f));
    controller->Reset();
    transform->GetGameObjectPtr()->AppendComponentNoNotify(*controller);
    if (pivotName != nullptr && pivot != nullptr)
    {
        *pivot = AddSceneGameObject(builder, file, pivotName, transform);
        if (*pivot != nullptr)
            (*pivot)->SetLocalPosition(Vector3f(0.0f, 0.9f, 0.0f));
    }
    return transform;
}

// The schemes' jump speed: gravity acts on a jump's first step both through
// the velocity and directly, so a jump needs more than gravity to leave the
// ground (the schemes' default of 8 stays on it).
constexpr float kTouchJumpSpeed = 16.0f;

// Appends the values in the order given, one float each, for runs of number fields.
void AppendSampleFloats(ByteVector& bytes, std::initializer_list<float> values)
{
    for (float value : values)
        ScriptFieldBytes::Append<float>(bytes, value);
}

// The touch scene: the two sticks, the four schemes on their characters and
// the tilted ball.
void AddTouchScene(DataFolderBuilder& builder)
{
    using L = TouchSchemesLayout;
    using namespace ScriptFieldBytes;
    const char* file = kTouchSceneFile;
    Camera* camera = AddMainCamera(builder, file);
    if (camera == nullptr)
        return;
    AddSampleBox(builder, file, "Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(kThirdPersonFloorSize, 1.0f, kThirdPersonFloorSize));
    MonoBehaviour* left = AddSampleJoystick(builder, "Left Stick", Rectf(L::kStickMargin, L::kStickMargin, L::kStickSize, L::kStickSize));
    // Mirrors the left stick: its right edge keeps the same margin from the screen's right edge.
    // With a width of 800, a margin of 20 and a size of 100 it would start at x 680.
    MonoBehaviour* right = AddSampleJoystick(builder, "Right Stick",
        Rectf(L::kScreenWidth - L::kStickMargin - L::kStickSize, L::kStickMargin, L::kStickSize, L::kStickSize));
    // All four schemes store references to both sticks, so none is built without them.
    if (left == nullptr || right == nullptr)
        return;
    const Transform* cameraTransform = camera->GetGameObject().QueryComponentOfType<Transform>();

    Transform* orbit = AddSceneGameObject(builder, file, "Orbit Pivot", nullptr);
    // The four characters stand at -1.5, -0.5, 0.5 and 1.5 times the spacing, evenly about x 0.
    // With a spacing of 10 they would be at -15, -5, 5 and 15.
    if (Transform* c = AddTouchCharacter(builder, "Camera Relative", -1.5f * L::kCharacterSpacing, nullptr, nullptr))
        if (MonoBehaviour* scheme = AddSampleScript(builder, *c->GetGameObjectPtr(), "CameraRelativeControl", file))
        {
            ByteVector bytes;
            AppendReference(bytes, builder, left);
            AppendReference(bytes, builder, right);
            // The orbit pivot stands at the root of the scene, whereas the next two schemes refer
            // to a child of their own character.
            AppendReference(bytes, builder, orbit);
            AppendReference(bytes, builder, cameraTransform);
            AppendSampleFloats(bytes, {5.0f, kTouchJumpSpeed, 0.25f, 50.0f, 25.0f});
            builder.SetTrailingBytes(*scheme, bytes);
        }
    Transform* head = nullptr;
    // AddTouchCharacter fills in `head`, which has to happen before its reference is packed below.
    if (Transform* c = AddTouchCharacter(builder, "First Person", -0.5f * L::kCharacterSpacing, "Head", &head))
        if (MonoBehaviour* scheme = AddSampleScript(builder, *c->GetGameObjectPtr(), "FirstPersonControl", file))
        {
            ByteVector bytes;
            AppendReference(bytes, builder, left);
            AppendReference(bytes, builder, right);
            AppendReference(bytes, builder, head);
            // The jump speed is the fourth number here but the second for CameraRelativeControl:
            // each list follows its own script, so they can't be copied from one to another.
            AppendSampleFloats(bytes, {4.0f, 1.0f, 1.0f, kTouchJumpSpeed, 0.25f, 50.0f, 25.0f, 0.6f, 0.4f, 0.1f});
            builder.SetTrailingBytes(*scheme, bytes);
        }
    Transform* pivot = nullptr;
    if (Transform* c = AddTouchCharacter(builder, "Player Relative", 0.5f * L::kCharacterSpacing, "Pivot", &pivot))
        if (MonoBehaviour* scheme = AddSampleScript(builder, *c->GetGameObjectPtr(), "PlayerRelativeControl", file))
        {
            ByteVector bytes;
            AppendReference(bytes, builder, left);
            AppendReference(bytes, builder, right);
            AppendReference(bytes, builder, pivot);
            AppendSampleFloats(bytes, {4.0f, 1.0f, 1.0f, kTouchJumpSpeed, 0.25f, 50.0f, 25.0f});
            builder.SetTrailingBytes(*scheme, bytes);
        }
    if (Transform* c = AddTouchCharacter(builder, "Sidescroll", 1.5f * L::kCharacterSpacing, nullptr, nullptr))
        if (MonoBehaviour* scheme = AddSampleScript(builder, *c->GetGameObjectPtr(), "SidescrollControl", file))
        {
            ByteVector bytes;
            AppendReference(bytes, builder, left);
            AppendReference(bytes, builder, right);
            // The 16 equals kTouchJumpSpeed but is written out, so a change of that constant
            // doesn't reach this scheme.
            AppendSampleFloats(bytes, {4.0f, 4.0f, 16.0f, 0.25f});
            builder.SetTrailingBytes(*scheme, bytes);
        }

    Transform* ball = AddSceneGameObject(builder, file, "Ball", nullptr);
    auto* sphere = dynamic_cast<SphereCollider*>(builder.CreateObject(file, SphereCollider::kClassID));
    auto* body = dynamic_cast<Rigidbody*>(builder.CreateObject(file, Rigidbody::kClassID));
    if (ball == nullptr || sphere == nullptr || body == nullptr)
        return;
    // Ten units along z from the row of characters, which stand at z 0.
    ball->SetLocalPosition(Vector3f(0.0f, L::kBallHeight, 10.0f));
    sphere->Reset();
    sphere->SetRadius(L::kBallRadius);
    body->Reset();
    // Without gravity the ball isn't pulled down from its height, so its motion comes from the
    // script and from contacts.
    body->SetUseGravity(false);
    GameObject& go = *ball->GetGameObjectPtr();
    go.AppendComponentNoNotify(*sphere);
    go.AppendComponentNoNotify(*body);
    if (MonoBehaviour* roll = AddSampleScript(builder, go, "RollABall", file))
    {
        ByteVector bytes;
        // The first three zeros are the script's vector, the last number its speed.
        AppendSampleFloats(bytes, {0.0f, 0.0f, 0.0f, L::kBallSpeed});
        builder.SetTrailingBytes(*roll, bytes);
    }
}

// A rigid body with a collider of its own at `position`.
Transform* AddSampleBody(DataFolderBuilder& builder, const char* file, const char* name, const Vector3f& position, bool sphere, bool gravity)
{
    // All objects are created before the check, and null is returned if one is lacking. The
    // collider keeps the size that its Reset gives it; callers only choose its shape.
    Transform* transform = AddSceneGameObject(builder, file, name, nullptr);
    auto* body = dynamic_cast<Rigidbody*>(builder.CreateObject(file, Rigidbody::kClassID));
    // Both branches are brought to Collider* because the conditional operator needs one common
    // type. A failed dynamic_cast gives null, which static_cast keeps, so the check below still
    // catches it.
    Collider* collider = sphere ? static_cast<Collider*>(dynamic_cast<SphereCollider*>(builder.CreateObject(file, SphereCollider::kClassID)))
                                : static_cast<Collider*>(dynamic_cast<BoxCollider*>(builder.CreateObject(file, BoxCollider::kClassID)));
    if (transform == nullptr || body == nullptr || collider == nullptr)
        return nullptr;
    transform->SetLocalPosition(position);
    collider->Reset();
    body->Reset();
    body->SetUseGravity(gravity);
    GameObject& go = *transform->GetGameObjectPtr();
    go.AppendComponentNoNotify(*collider);
    go.AppendComponentNoNotify(*body);
    return transform;
}

// The utilities scene: a trigger that activates its target on the third
// entry, a box to drag, a destructor that leaves its children, and the
// leaderboard buttons.
void AddUtilitiesScene(DataFolderBuilder& builder)
{
    using L = UtilitiesLayout;
    using namespace ScriptFieldBytes;
    const char* file = kUtilitiesSceneFile;
    if (AddMainCamera(builder, file) == nullptr)
        return;
    AddSampleBox(builder, file, "Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(kThirdPersonFloorSize, 1.0f, kThirdPersonFloorSize));

    Transform* target = AddSceneGameObject(builder, file, "Trigger Target", nullptr);
    // The zone reaches from y 0 to 2 and from z -0.5 to 0.5, so a body at height 1 that moves
    // along z goes through its middle.
    Transform* zone = AddSampleBox(builder, file, "Trigger Zone", Vector3f(L::kTriggerX, 1.0f, 0.0f), Vector3f(2.0f, 2.0f, 1.0f));
    if (target == nullptr || zone == nullptr)
        return;
    // The target starts inactive, so that its activation by the trigger can be observed.
    target->GetGameObjectPtr()->SetSelfActiveFlag(false);
    // As a trigger the box reports bodies that enter it instead of stopping them, so the same body
    // can pass through again and again.
    if (auto* box = zone->GetGameObjectPtr()->QueryComponentOfType<BoxCollider>())
        box->SetIsTrigger(true);
    if (MonoBehaviour* trigger = AddSampleScript(builder, *zone->GetGameObjectPtr(), "ActivateTrigger", file))
    {
        ByteVector bytes;
        Append<int32_t>(bytes, 2); // Activate
        AppendReference(bytes, builder, target->GetGameObjectPtr());
        // An object reference left empty. It still takes up its place in the data, before the
        // count.
        AppendReference(bytes, builder, nullptr);
        Append<int32_t>(bytes, L::kTriggerCount);
        bytes.push_back(0); // repeatTrigger
        Align(bytes);
        builder.SetTrailingBytes(*trigger, bytes);
    }
    // Starts in line with the zone, its centre 2.5 units short of the zone's near face at z -0.5.
    // Without gravity it stays at height 1 until something moves it.
    AddSampleBody(builder, file, "Pushed Body", Vector3f(L::kTriggerX, 1.0f, -3.0f), true, false);

    // The box floats (no gravity) so that nothing but the dragger's spring
    // moves it.
    if (Transform* box = AddSampleBody(builder, file, "Drag Box", Vector3f(0.0f, 1.0f, 0.0f), false, false))
        if (auto* body = box->GetGameObjectPtr()->QueryComponentOfType<Rigidbody>())
            body->SetDrag(L::kBoxDrag);
    if (Transform* dragger = AddSceneGameObject(builder, file, "Dragger", nullptr))
        if (MonoBehaviour* drag = AddSampleScript(builder, *dragger->GetGameObjectPtr(), "DragRigidbody", file))
        {
            ByteVector bytes;
            AppendSampleFloats(bytes, {50.0f, 5.0f, 10.0f, 5.0f, 0.2f});
            bytes.push_back(0); // attachToCenterOfMass
            Align(bytes);
            builder.SetTrailingBytes(*drag, bytes);
        }

    // The parent is moved, turned and scaled so that a child's world position differs clearly from
    // its local one. Child A at local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and
    // ends at (10, 3, 3). Child B at (0, 1, 0.5) ends at (11, 5, 5). Children that are detached
    // properly keep these places when the parent goes.
    if (Transform* parent = AddSceneGameObject(builder, file, "Timed Parent", nullptr))
    {
        parent->SetLocalPosition(Vector3f(10.0f, 3.0f, 5.0f));
        parent->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(0.0f, 90.0f * kDegreesToRadians, 0.0f)));
        parent->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        if (Transform* a = AddSceneGameObject(builder, file, "Timed Child A", parent))
            a->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        if (Transform* b = AddSceneGameObject(builder, file, "Timed Child B", parent))
            b->SetLocalPosition(Vector3f(0.0f, 1.0f, 0.5f));
        if (MonoBehaviour* timed = AddSampleScript(builder, *parent->GetGameObjectPtr(), "TimedObjectDestructor", file))
        {
            ByteVector bytes;
            Append<float>(bytes, L::kTimeOut);
            // With this switch on, the children outlive the parent; they would otherwise be
            // destroyed along with it.
            bytes.push_back(1); // detachChildren
            Align(bytes);
            builder.SetTrailingBytes(*timed, bytes);
        }
    }

    if (Transform* board = AddSceneGameObject(builder, file, "Leaderboard", nullptr))
    {
        if (MonoBehaviour* messages = AddSampleScript(builder, *board->GetGameObjectPtr(), "LeaderboardMessages", file))
        {
            ByteVector bytes;
            AppendString(bytes, "sample.score");
            builder.SetTrailingBytes(*messages, bytes);
        }
        AddSampleScript(builder, *board->GetGameObjectPtr(), "JSCall", file);
    }
}

// The browser scene: 25 prefabs (particle systems and cubes, written out of
// name order so that the browser's sort shows), three materials and three
// background colours.
void AddBrowserScene(DataFolderBuilder& builder)
{
    using L = BrowserLayout;
    using namespace ScriptFieldBytes;
    const char* file = kBrowserSceneFile;
    const char* assets = kBrowserAssetsFile;
    Camera* camera = AddMainCamera(builder, file);
    // The cube is looked up among the objects already loaded, so it has to be there before this
    // runs. Without it no shader is written and the scene ends with its camera.
    Mesh* cube = FindObjectNamed<Mesh>("Cube");
    Shader* shader = cube != nullptr ? AddFlatColorShader(builder, assets) : nullptr;
    if (camera == nullptr || shader == nullptr)
        return;
    camera->SetClearFlags(Camera::kSolidColor);
    // The last entry of each list comes from the layout, which names the prefabs that the
    // browser's sort puts first and second. The array sizes come from there too: raising a count
    // without adding a name would leave a null pointer at the end.
    const char* particleNames[L::kBrowserParticlePrefabs] = {"Sparks", "Comet", "Fire_Ball", "Ember", "Geyser", "Ion_Storm", "Lantern_Glow",
        "Mist", "Nova", "Plasma", "Rain", "Snow", L::kBrowserFirstPrefab};
    const char* meshNames[L::kBrowserPrefabs - L::kBrowserParticlePrefabs] = {"Crate", "Dice", "Brick", "Pillar", "Slab", "Tile", "Tower",
        "Wall", "Cube_Stack", "Pedestal", "Step", L::kBrowserSecondPrefab};
    // Holds only the prefabs that could be created, in the order in which they were made; the
    // browser sorts them by name itself.
    std::vector<const Object*> prefabs;
    for (const char* name : particleNames)
        if (ParticleSystem* system = AddFountainParticleSystem(builder, assets, Vector3f(0, 0, 0)))
        {
            system->GetGameObject().SetName(name);
            prefabs.push_back(&system->GetGameObject());
        }
    Material* white = AddFlatColorMaterial(builder, assets, *shader, "Browser White", ColorRGBAf(1, 1, 1, 1));
    for (const char* name : meshNames)
        if (MeshRenderer* renderer = AddMeshRendererObject(builder, assets, name, *cube, Vector3f(0, 0, 0), Vector3f(1, 1, 1), {white}))
            prefabs.push_back(&renderer->GetGameObject());
    std::vector<const Object*> materials;
    const char* materialNames[3] = {"Matte", "Gloss", "Glow"};
    const ColorRGBAf materialColors[3] = {ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0.9f, 0.9f, 0.3f, 1), ColorRGBAf(0.3f, 0.9f, 0.9f, 1)};
    for (int i = 0; i < 3; ++i)
        materials.push_back(AddFlatColorMaterial(builder, assets, *shader, materialNames[i], materialColors[i]));

    Transform* browser = AddSceneGameObject(builder, file, "Browser", nullptr);
    if (browser == nullptr)
        return;
    MonoBehaviour* spawner = AddSampleScript(builder, *browser->GetGameObjectPtr(), "GameObjectSpawner", file);
    if (spawner == nullptr)
        return;
    ByteVector bytes;
    // An array is stored as its length and then its elements. The length is taken from the list
    // and not from the layout, so the data stays readable if a prefab is lacking.
    Append<int32_t>(bytes, int32_t(prefabs.size()));
    // The prefabs are in the shared assets file and the spawner is in the scene file, so the
    // reference has to be made from the point of view of `file`.
    for (const Object* prefab : prefabs)
        AppendReferenceFrom(bytes, builder, file, prefab);
    Append<int32_t>(bytes, int32_t(materials.size()));
    for (const Object* material : materials)
        AppendReferenceFrom(bytes, builder, file, material);
    // Three colours of four floats each, 48 bytes, with alpha 1 added to the layout's red, green
    // and blue. The 3 has to agree with the number of rows in kBrowserColors.
    Append<int32_t>(bytes, 3);
    for (const auto& color : L::kBrowserColors)
        AppendSampleFloats(bytes, {color[0], color[1], color[2], 1.0f});
    Append<int32_t>(bytes, L::kBrowserButtons);
    bytes.push_back(1); // spawnOnAwake
    Align(bytes);
    bytes.push_back(1); // showInfo
    Align(bytes);
    AppendString(bytes, "");
    AppendString(bytes, "");
    Append<float>(bytes, 0.0f);     // autoChangeDelay: none
    AppendReference(bytes, 0);      // image: none
    // The style is stored inline, not as a reference, so its bytes are joined to the end of the
    // record.
    const ByteVector style = PlainGUIStyleFields(builder, "big");
    bytes.insert(bytes.end(), style.begin(), style.end());
    builder.SetTrailingBytes(*spawner, bytes);
}
} // namespace

// Unlike the other further scenes this one takes its file name, so it can be written into any
// file. The camera looks straight down on two flat quads at different heights, with the "Water
// Plane" object giving ObliqueNear its plane.
void AddSamplesCamerasScene(DataFolderBuilder& builder, const std::string& file)
{
    using L = SamplesCamerasLayout;
    Camera* camera = AddMainCamera(builder, file);
    Transform* plane = AddSceneGameObject(builder, file, "Water Plane", nullptr);
    Mesh* cube = FindObjectNamed<Mesh>("Cube");
    Shader* shader = cube != nullptr ? AddFlatColorShader(builder, file) : nullptr;
    // The cube mesh has to be loaded beforehand, since both quads are drawn with it; without it
    // only the camera and the plane object are written.
    if (camera == nullptr || plane == nullptr || shader == nullptr)
        return;
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(L::kBackground[0], L::kBackground[1], L::kBackground[2], 1.0f));
    Transform* cameraTransform = camera->GetGameObject().QueryComponentOfType<Transform>();
    cameraTransform->SetLocalPosition(Vector3f(L::kX, L::kCameraHeight, 0.0f));
    cameraTransform->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(90.0f * kDegreesToRadians, 0.0f, 0.0f)));
    // An empty object without a mesh: nothing of it is drawn, and only its height counts.
    plane->SetLocalPosition(Vector3f(L::kX, L::kPlaneHeight, 0.0f));
    if (MonoBehaviour* oblique = AddSampleScript(builder, camera->GetGameObject(), "ObliqueNear", file.c_str()))
        builder.SetTrailingBytes(*oblique, ObliqueNearFields(builder, plane));
    Material* red = AddFlatColorMaterial(builder, file, *shader, "Near Quad Red", ColorRGBAf(1, 0, 0, 1));
    Material* green = AddFlatColorMaterial(builder, file, *shader, "Far Quad Green", ColorRGBAf(0, 1, 0, 1));
    // The cube is squashed to a thin slab, which seen from above is a square with sides of
    // kQuadSize.
    const Vector3f flat(L::kQuadSize, L::kQuadThickness, L::kQuadSize);
    if (red != nullptr)
        AddMeshRendererObject(builder, file, "Near Quad", *cube, Vector3f(L::kX + L::kNearQuadX, L::kNearQuadHeight, 0.0f), flat, {red});
    if (green != nullptr)
        AddMeshRendererObject(builder, file, "Far Quad", *cube, Vector3f(L::kX + L::kFarQuadX, L::kFarQuadHeight, 0.0f), flat, {green});
}

// Entry 0 is the main scene; entry n after it is the file "level" with n - 1, so TapToMove at
// index 3 is "level2". The order has to stay in step with the file constants above.
const char* const kSamplesTourSceneNames[8] = {"Assets/Main.scene", "Assets/Samples/ThirdPerson.scene", "Assets/Samples/FirstPerson.scene",
    "Assets/Samples/TapToMove.scene", "Assets/Samples/Cameras.scene", "Assets/Samples/Touch.scene", "Assets/Samples/Utilities.scene",
    "Assets/Samples/Browser.scene"};

void AddSamplesTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    // All scripts of these scenes belong to this one assembly, so it is listed once, before the
    // first scene is written.
    manager.GetAssemblyNames().push_back(kSamplesTourScriptsAssembly);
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
    // Returning here, or below when a clip is lacking, also leaves out the scenes that are built
    // at the end of this function.
    if (player == nullptr || controller == nullptr || animation == nullptr)
        return;
    player->SetLocalPosition(Vector3f(0.0f, kThirdPersonStartHeight, 0.0f));
    // The name has to match the path in AddSampleClip, or the clips would find nothing to move.
    AddSceneGameObject(builder, kSamplesSceneFile, "Model", player);
    GameObject& go = *player->GetGameObjectPtr();
    controller->Reset();
    go.AppendComponentNoNotify(*controller);
    std::vector<AnimationClip*> clips;
    // Paired with the names by index, so walk rises by 0.1 and jump by 0.3. The different heights
    // make it possible to tell from the model which clip is playing.
    const float lifts[] = {0.02f, 0.1f, 0.2f, 0.3f};
    const char* names[] = {"idle", "walk", "run", "jump"};
    for (int i = 0; i < 4; ++i)
        clips.push_back(AddSampleClip(builder, names[i], lifts[i]));
    // ThirdPersonController stores all four references, so the character is given up rather than
    // written with a gap among them.
    for (AnimationClip* clip : clips)
        if (clip == nullptr)
            return;
    animation->Reset();
    animation->SetClips(clips);
    // Idle is the default clip.
    animation->SetClip(clips[0]);
    go.AppendComponentNoNotify(*animation);

    if (MonoBehaviour* script = AddSampleScript(builder, go, "ThirdPersonController"))
        builder.SetTrailingBytes(*script, ThirdPersonControllerFields(builder, clips));
    if (MonoBehaviour* script = AddSampleScript(builder, go, "ThirdPersonCamera"))
    {
        // Without a camera the script is still added, with an empty reference.
        const Transform* cameraTransform = camera != nullptr ? camera->GetGameObject().QueryComponentOfType<Transform>() : nullptr;
        builder.SetTrailingBytes(*script, ThirdPersonCameraFields(builder, cameraTransform));
    }
    // These functions return nothing and each gives up on its own, so a scene that can't be
    // finished doesn't keep the ones after it from being built.
    AddFirstPersonScene(builder);
    AddTapToMoveScene(builder);
    AddSamplesCamerasScene(builder, kCamerasSceneFile);
    AddTouchScene(builder);
    AddUtilitiesScene(builder);
    AddBrowserScene(builder);
}
