#include "Tools/DataBuilder/AnimatedScriptSceneBuilder.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"

namespace
{
constexpr int kScriptComponentClassID = 114;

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
} // namespace

void AddAnimatedScriptScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile,
    const AnimatedScriptClass& script)
{
    auto* asset = builder.Create<MonoScript>(assetFile);
    Transform* root = AddSceneGameObject(builder, sceneFile, "Swayer", nullptr);
    Transform* tip = root != nullptr ? AddSceneGameObject(builder, sceneFile, "Tip", root) : nullptr;
    auto* animation = builder.Create<Animation>(sceneFile);
    if (asset == nullptr || tip == nullptr || animation == nullptr)
        return;
    asset->Init(script.className, script.className, script.nameSpace, script.assembly, false);
    AnimationClipDescription d;
    d.name = "sway";
    d.floats = {Ramp("", "m_Amount", 0.0f, 2.0f), Ramp("", "m_Lit", 1.0f, -1.0f), Ramp("", "m_Count", 0.0f, 100.0f),
        Ramp("Tip", "m_Offset.y", 1.0f, 3.0f)};
    AnimationClip* clip = AddLegacyAnimationClip(builder, assetFile, d, 1);
    if (clip == nullptr)
        return;
    animation->SetClips({clip});
    animation->SetClip(clip);
    root->GetGameObject().AppendComponentNoNotify(*animation);
    AddSwayScript(builder, sceneFile, root->GetGameObject(), *asset);
    AddSwayScript(builder, sceneFile, tip->GetGameObject(), *asset);
}
