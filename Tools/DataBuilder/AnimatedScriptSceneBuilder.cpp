/*
 * Builds two scenes in which a clip drives fields of a script component. One uses an Animator with
 * a state machine to swap object references and ramp a number; the other uses an Animation
 * component with float curves on an object and its child. In both, a MonoScript asset is
 * initialised from the given class description and the behaviours refer to it by instance ID.
 * Field values are supplied as raw bytes without names, so their order and widths must agree with
 * the script class. A missing object ends the build early and leaves what was already created in
 * the builder.
 */
#include "Tools/DataBuilder/AnimatedScriptSceneBuilder.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"

namespace
{
constexpr int kScriptComponentClassID = 114;

// The two keys are one second apart, so to - from is the slope of a straight line; 1 to -1 gives
// -2 and crosses 0 at 0.5 s. The script's instance ID is left unset, and a caller that needs the
// curve tied to one script fills it in afterwards.
ClipFloatCurve Ramp(const char* path, const char* attribute, float from, float to)
{
    ClipFloatCurve c;
    c.path = path;
    c.attribute = attribute;
    c.classID = kScriptComponentClassID;
    Keyframe a(0.0f, from), b(1.0f, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = to - from;
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

// The component's serialized fields follow its own transfer.
MonoBehaviour* AddSwayScript(DataFolderBuilder& builder, const std::string& sceneFile, GameObject& owner, const MonoScript& script)
{
    auto* behaviour = builder.Create<MonoBehaviour>(sceneFile);
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptReference(script.GetInstanceID());
    owner.AppendComponentNoNotify(*behaviour);
    using namespace ScriptFieldBytes;
    // The layout is a float, one byte, padding, an int and three floats. The padding keeps the int
    // on its boundary: 4 + 1 bytes are padded to 8, then 4 and 12 more make 24. Dropping the
    // alignment would shift every later field.
    ByteVector fields;
    Append<float>(fields, 0.25f);
    fields.push_back(0);
    Align(fields);
    Append<int32_t>(fields, 7);
    for (int i = 0; i < 3; ++i)
        Append<float>(fields, 0.0f);
    builder.SetTrailingBytes(*behaviour, fields);
    return behaviour;
}
NamedObject* AddNamedAsset(DataFolderBuilder& builder, const std::string& file, int classID, const char* name)
{
    // Creating by class ID avoids needing the concrete type. The cast yields null both when
    // creation fails and when the class is not a NamedObject, so callers have one case to test.
    auto* object = dynamic_cast<NamedObject*>(builder.CreateObject(file, classID));
    if (object != nullptr)
    {
        object->Reset();
        object->SetName(name);
    }
    return object;
}

// The first object holds from 0 s and the second from 0.5 s. No path is set, so the curve
// addresses the animated object itself. Both objects are taken by reference, so callers must rule
// out null beforehand.
ClipReferenceCurve Steps(const char* attribute, int32_t script, NamedObject& first, NamedObject& second)
{
    ClipReferenceCurve c;
    c.attribute = attribute;
    c.classID = kScriptComponentClassID;
    c.scriptInstanceID = script;
    c.keys = {{0.0f, first.GetInstanceID()}, {0.5f, second.GetInstanceID()}};
    return c;
}
} // namespace

void AddAnimatedScriptReferenceScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile,
    const AnimatedScriptClass& script)
{
    constexpr int kSpriteClassID = 213;
    constexpr int kMaterialClassID = 21;
    constexpr int kSpriteRendererClassID = 212;
    auto* asset = builder.Create<MonoScript>(assetFile);
    NamedObject* icons[2] = {AddNamedAsset(builder, assetFile, kSpriteClassID, "icon0"), AddNamedAsset(builder, assetFile, kSpriteClassID, "icon1")};
    NamedObject* looks[2] = {AddNamedAsset(builder, assetFile, kMaterialClassID, "look0"), AddNamedAsset(builder, assetFile, kMaterialClassID, "look1")};
    // This check has to precede the curves below, which dereference the sprites and materials to
    // read their instance IDs.
    if (asset == nullptr || icons[0] == nullptr || icons[1] == nullptr || looks[0] == nullptr || looks[1] == nullptr)
        return;
    asset->Init(script.className, script.className, script.nameSpace, script.assembly, false);
    // The same ID goes into every curve and into the behaviour's script reference, which is how
    // the curves and the component name the same script.
    const int32_t scriptID = asset->GetInstanceID();

    AnimationClipDescription d;
    d.name = "swap";
    d.loopTime = true;
    // m_Icon and m_Look change at 0.5 s, while m_Partner is given icon1 in both keys and so stays
    // constant.
    d.references = {Steps("m_Icon", scriptID, *icons[0], *icons[1]), Steps("m_Look", scriptID, *looks[0], *looks[1]),
        Steps("m_Partner", scriptID, *icons[1], *icons[1])};
    // This ramp has the clip's only key at 1 s; the reference curves stop at 0.5 s. It reads 50
    // halfway through.
    ClipFloatCurve count = Ramp("", "m_Count", 0.0f, 100.0f);
    count.scriptInstanceID = scriptID;
    d.floats = {count};

    AnimatorControllerDescription description;
    description.name = "badge";
    description.clips = {AddAnimationClip(builder, assetFile, d)};
    description.names = {"Swap"};
    kinetra::StateMachineDescription machine;
    // "Swap" must stay identical here and in names, since the ID is derived from the string.
    machine.states = {kinetra::MakeClipState(kinetra::NameToID("Swap"), 1, 0, true)};
    description.controller.stateMachines = {machine};
    description.controller.layers = {kinetra::LayerDescription()};
    AnimatorController* controller = AddAnimatorController(builder, assetFile, description);

    Transform* root = AddSceneGameObject(builder, sceneFile, "Badge", nullptr);
    auto* animator = builder.Create<Animator>(sceneFile);
    // A class that is not a Component also becomes null here and is caught by the check below.
    auto* renderer = dynamic_cast<Component*>(builder.CreateObject(sceneFile, kSpriteRendererClassID));
    auto* behaviour = builder.Create<MonoBehaviour>(sceneFile);
    if (controller == nullptr || root == nullptr || animator == nullptr || renderer == nullptr || behaviour == nullptr)
        return;
    GameObject& go = root->GetGameObject();
    animator->Reset();
    animator->SetRuntimeAnimatorController(controller);
    go.AppendComponentNoNotify(*animator);
    renderer->Reset();
    // As a component added in a scene: its one empty material slot.
    if (auto* added = dynamic_cast<Renderer*>(renderer))
        added->SetMaterialCount(1);
    go.AppendComponentNoNotify(*renderer);
    behaviour->SetScriptReference(asset->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    using namespace ScriptFieldBytes;
    // The order is two references, an int, then the third reference. All references start at 0, so
    // the component holds no object until something assigns one.
    ByteVector fields;
    AppendReference(fields, 0);
    AppendReference(fields, 0);
    Append<int32_t>(fields, 7);
    AppendReference(fields, 0);
    builder.SetTrailingBytes(*behaviour, fields);
}

void AddAnimatedScriptScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile,
    const AnimatedScriptClass& script)
{
    auto* asset = builder.Create<MonoScript>(assetFile);
    Transform* root = AddSceneGameObject(builder, sceneFile, "Swayer", nullptr);
    // Tip is created only when the root exists, so the later test for a null tip covers a null
    // root as well.
    Transform* tip = root != nullptr ? AddSceneGameObject(builder, sceneFile, "Tip", root) : nullptr;
    auto* animation = builder.Create<Animation>(sceneFile);
    if (asset == nullptr || tip == nullptr || animation == nullptr)
        return;
    asset->Init(script.className, script.className, script.nameSpace, script.assembly, false);
    AnimationClipDescription d;
    d.name = "sway";
    // An empty path targets the object with the Animation component, and "Tip" targets the child
    // of that name. The first three curves thus act on Swayer, while m_Offset.y on the child goes
    // from 1 to 3, passing 2 at 0.5 s.
    d.floats = {Ramp("", "m_Amount", 0.0f, 2.0f), Ramp("", "m_Lit", 1.0f, -1.0f), Ramp("", "m_Count", 0.0f, 100.0f),
        Ramp("Tip", "m_Offset.y", 1.0f, 3.0f)};
    AnimationClip* clip = AddLegacyAnimationClip(builder, assetFile, d, 1);
    if (clip == nullptr)
        return;
    // The clip is entered in the component's list and also set as its single selected clip.
    animation->SetClips({clip});
    animation->SetClip(clip);
    root->GetGameObject().AppendComponentNoNotify(*animation);
    // Both objects get the same script and the same starting bytes, so the curve path alone
    // decides which of the two components a curve changes.
    AddSwayScript(builder, sceneFile, root->GetGameObject(), *asset);
    AddSwayScript(builder, sceneFile, tip->GetGameObject(), *asset);
}
