#include "Runtime/Animation/AnimationBinder.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
constexpr int kGameObjectClassID = 1;
constexpr int kTransformClassID = 4;
constexpr int kMaterialClassID = 21;
constexpr int kRendererClassID = 25;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kSkinnedMeshRendererClassID = 137;

uint32_t ElfHash(std::string_view text)
{
    uint32_t h = 0;
    for (char c : text)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(c)));
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

bool IsTrue(float v) { return v > 0.001f || v < -0.001f; }

constexpr uint32_t kAnimatableByteFlag = 0x100u;

// A float or bool field of the script instance, found through the type tree
// the component describes itself with; the instance's own fields only.
bool BindScriptField(MonoBehaviour& behaviour, std::string_view attribute, LegacyBoundCurve& bound)
{
    const ScriptingObjectPtr instance = behaviour.GetInstance();
    const ScriptingClassPtr klass = behaviour.GetClass();
    if (instance == nullptr || klass == nullptr || attribute.empty())
        return false;
    TypeTree tree;
    GenerateObjectTypeTree(behaviour, tree, 0);
    const std::string path(attribute);
    const TypeTree* node = FindTypeTreeNodeByPath(tree, path.c_str());
    if (node == nullptr || node->m_DirectPtr == nullptr)
        return false;
    const intptr_t offset = static_cast<const char*>(node->m_DirectPtr) - reinterpret_cast<const char*>(instance);
    const int size = ScriptingClassGetInstanceSize(klass);
    uint32_t code = kLegacyUnbound;
    if (node->m_Type == "float" && node->m_ByteSize == 4)
        code = kLegacyFloat;
    else if ((node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & kAnimatableByteFlag) != 0)) && node->m_ByteSize == 1)
        code = kLegacyBool;
    // Fields of nested objects live elsewhere: only what lies inside the
    // instance itself can be written through it.
    if (code == kLegacyUnbound || offset < 0 || offset + node->m_ByteSize > size)
        return false;
    bound.bindingType = code;
    bound.scriptClass = klass;
    bound.scriptFieldOffset = int32_t(offset);
    // No address into the collected heap is kept: writes find the field
    // through the component's current instance.
    bound.targetAddress = nullptr;
    return true;
}

// The field's storage in the component's current instance; null when the
// component has no instance of the class the curve was bound on.
void* ScriptFieldStorage(const LegacyBoundCurve& bound)
{
    auto* behaviour = static_cast<MonoBehaviour*>(static_cast<Component*>(bound.targetObject));
    return ::ScriptFieldStorage(*behaviour, bound.scriptClass, bound.scriptFieldOffset);
}

// The component a curve of (class, script) drives on a game object.
Component* FindTarget(GameObject& gameObject, int classID, int32_t script)
{
    if (classID == kMonoBehaviourClassID && script != 0)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component& component = gameObject.GetComponentAtIndex(i);
            auto* behaviour = dynamic_cast<MonoBehaviour*>(&component);
            if (behaviour != nullptr && behaviour->GetScript() != nullptr && behaviour->GetScript()->GetInstanceID() == script)
                return behaviour;
        }
        return nullptr;
    }
    return gameObject.QueryComponent(classID);
}

// "[N]." prefixed material attributes: the index read with a range check.
bool SplitMaterialAttribute(std::string_view attribute, int& materialIndex, std::string_view& property)
{
    materialIndex = 0;
    property = attribute;
    if (attribute.empty() || attribute[0] != '[')
        return true;
    const size_t dot = attribute.find('.', 1);
    if (dot == std::string_view::npos)
        return false;
    int64_t value = 0;
    size_t i = 1;
    for (; i < attribute.size() && attribute[i] >= '0' && attribute[i] <= '9'; ++i)
    {
        value = value * 10 + (attribute[i] - '0');
        if (value > 0x7FFFFFFF)
            return false;
    }
    materialIndex = int(value);
    property = attribute.substr(dot + 1);
    return true;
}

bool BindMaterialProperty(Renderer& renderer, std::string_view attribute, LegacyBoundCurve& bound)
{
    int materialIndex = 0;
    std::string_view property;
    if (!SplitMaterialAttribute(attribute, materialIndex, property) || property.empty())
        return false;
    const size_t dot = property.find('.');
    uint32_t code = kLegacyMaterialFloat;
    uint32_t component = 0;
    std::string name(property.substr(0, dot));
    if (dot != std::string_view::npos)
    {
        const std::string_view suffix = property.substr(dot + 1);
        if (suffix.empty())
            return false;
        const char last = property.back();
        switch (suffix[0])
        {
        case 'x': code = kLegacyMaterialColor; component = 0; break;
        case 'y': code = kLegacyMaterialColor; component = 1; break;
        case 'z': code = kLegacyMaterialColor; component = 2; break;
        case 'w': code = kLegacyMaterialColor; component = 3; break;
        case 'r':
            if (suffix.size() != 1)
                return false;
            code = kLegacyMaterialColor;
            component = 0;
            break;
        case 'g': code = kLegacyMaterialColor; component = 1; break;
        case 'b': code = kLegacyMaterialColor; component = 2; break;
        case 'a': code = kLegacyMaterialColor; component = 3; break;
        case 'o': code = kLegacyMaterialScaleOffset; component = last == 'x' ? 2 : 3; break;
        case 's': code = kLegacyMaterialScaleOffset; component = last == 'x' ? 0 : 1; break;
        default: return false;
        }
    }
    const FastPropertyName propertyName(name.c_str());
    bound.bindingType = code | (component << 28);
    bound.generic.boundAttribute = uint32_t(propertyName.index);
    bound.targetAddress = reinterpret_cast<void*>(intptr_t(materialIndex));
    (void)renderer;
    return true;
}
} // namespace

void CurveID::CreateHash()
{
    uint32_t h = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    if (h < 2)
        h = 2;
    hash = int32_t(h);
}

int CurveIDLookup::Insert(const CurveID& id)
{
    auto [it, inserted] = m_Table.emplace(id, int(m_Table.size()));
    return it->second;
}

int CurveIDLookup::Find(const CurveID& id) const
{
    auto it = m_Table.find(id);
    return it != m_Table.end() ? it->second : -1;
}

bool AnimationBinder::BindCurveToTarget(int classID, Object& target, Transform& transform, std::string_view attribute, LegacyBoundCurve& bound)
{
    bound = LegacyBoundCurve();
    if (classID == kGameObjectClassID && attribute == "m_IsActive")
    {
        bound.bindingType = kLegacyGameObjectActive;
        bound.targetAddress = &target;
    }
    else if (classID == kTransformClassID && attribute == "m_LocalPosition")
        bound.bindingType = kLegacyPosition;
    else if (classID == kTransformClassID && attribute == "m_LocalRotation")
        bound.bindingType = kLegacyRotation;
    else if (classID == kTransformClassID && attribute == "m_LocalScale")
        bound.bindingType = kLegacyScale;
    else if (classID == kMaterialClassID)
    {
        auto* renderer = dynamic_cast<Renderer*>(&target);
        if (renderer == nullptr || !BindMaterialProperty(*renderer, attribute, bound))
            return (bound = LegacyBoundCurve(), false);
    }
    else
    {
        if (classID == kSkinnedMeshRendererClassID && attribute.substr(0, 11) == "blendShape.")
            if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&target))
                if (Mesh* mesh = skinned->GetMesh())
                {
                    const std::string channel(attribute.substr(11));
                    const int index = mesh->GetBlendShapeData().GetChannelIndex(channel.c_str());
                    if (index >= 0)
                        bound.bindingType = kLegacyBlendShape | (uint32_t(index) << 4);
                }
        if (bound.bindingType == kLegacyUnbound)
        {
            GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
            if (cache == nullptr)
                return false;
            const std::string text(attribute);
            GenericBinding binding;
            binding.attribute = kinetra::NameToID(text.c_str());
            binding.classID = uint16_t(classID);
            if (classID == kMonoBehaviourClassID)
            {
                // A script component's own enabled flag goes through its
                // module's binding, so enabling runs the script's callbacks;
                // everything else is a field of the script instance.
                if (text != "m_Enabled")
                {
                    auto* behaviour = dynamic_cast<MonoBehaviour*>(&target);
                    if (behaviour == nullptr || !BindScriptField(*behaviour, attribute, bound))
                        return (bound = LegacyBoundCurve(), false);
                    bound.targetObject = &target;
                    bound.targetInstanceID = target.GetInstanceID();
                    return true;
                }
                binding.customType = uint8_t(MonoBehaviourPropertyBinding::kBindingType);
                // The target was found by the curve's script; its own script
                // finds that same component again (an earlier one running a
                // class derived from it would have been found instead).
                if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&target))
                    binding.script.SetInstanceID(behaviour->GetScriptInstanceID());
            }
            else if (classID < 0 || classID >= GenericAnimationBindingCache::kNativeClassCount)
                return false;
            const int answer = cache->BindFloatCurve(binding, transform, bound.generic);
            if (answer == kBindFailed || bound.generic.targetKind == CurveTarget::kUnbound || bound.generic.targetObject != &target)
                return (bound = LegacyBoundCurve(), false);
            if (bound.generic.targetKind == CurveTarget::kFloatField)
                bound.bindingType = kLegacyFloat;
            else if (bound.generic.targetKind == CurveTarget::kBoolField)
                bound.bindingType = kLegacyBool;
            else if (bound.generic.targetKind >= CurveTarget::kFirstCustomType)
                bound.bindingType = kLegacyCustom;
            else
                return (bound = LegacyBoundCurve(), false);
            bound.targetAddress = bound.generic.targetAddress;
        }
    }
    if (bound.Code() == kLegacyPosition || bound.Code() == kLegacyRotation || bound.Code() == kLegacyScale)
        bound.targetAddress = &transform;
    bound.targetObject = &target;
    bound.targetInstanceID = target.GetInstanceID();
    return bound.Code() != kLegacyUnbound;
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root, std::vector<LegacyBoundCurve>& bound,
    std::vector<Transform*>& affected, uint32_t& changeMask)
{
    bound.assign(lookup.size(), LegacyBoundCurve());
    affected.clear();
    changeMask = 0;
    std::vector<Transform*> marked;
    lookup.ForEach([&](const CurveID& id, int index) {
        LegacyBoundCurve& curve = bound[size_t(index)];
        Transform* transform = &root;
        if (!id.path.empty())
        {
            const std::string path(id.path);
            transform = FindDescendantByPath(root, path.c_str());
        }
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            return;
        GameObject& gameObject = *transform->GetGameObjectPtr();
        Object* target = nullptr;
        if (id.classID == kGameObjectClassID)
            target = &gameObject;
        else if (id.classID == kMaterialClassID)
            target = FindTarget(gameObject, kRendererClassID, id.script);
        else
            target = FindTarget(gameObject, id.classID, id.script);
        if (target == nullptr)
            return;
        if (!BindCurveToTarget(id.classID, *target, *transform, id.attribute, curve))
            return;
        if (id.classID == kTransformClassID)
        {
            marked.push_back(transform);
            if (id.attribute.substr(0, 15) == "m_LocalRotation")
                changeMask |= 2;
            else if (id.attribute.substr(0, 15) == "m_LocalPosition")
                changeMask |= 1;
            else if (id.attribute.substr(0, 12) == "m_LocalScale")
                changeMask |= 8;
        }
    });
    // Topmost marked transforms, depth first in child order.
    std::vector<Transform*> stack{&root};
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        if (std::find(marked.begin(), marked.end(), transform) != marked.end())
        {
            affected.push_back(transform);
            continue;
        }
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&transform->GetChild(i));
    }
}

bool AnimationBinder::SetFloatValue(const LegacyBoundCurve& bound, float value)
{
    if (bound.scriptClass != nullptr && (bound.Code() == kLegacyFloat || bound.Code() == kLegacyBool))
    {
        void* storage = ScriptFieldStorage(bound);
        if (storage == nullptr)
            return false;
        if (bound.Code() == kLegacyFloat)
            std::memcpy(storage, &value, sizeof(float));
        else
            *static_cast<uint8_t*>(storage) = IsTrue(value) ? 1 : 0;
        return true;
    }
    switch (bound.Code())
    {
    case kLegacyFloat:
    case kLegacyBool:
    case kLegacyCustom:
        WriteCurveTargetFloat(bound.generic, value);
        return true;
    case kLegacyBlendShape:
        static_cast<SkinnedMeshRenderer*>(static_cast<Component*>(bound.targetObject))->SetBlendShapeWeight(int(bound.bindingType >> 4), value);
        return true;
    case kLegacyGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(IsTrue(value));
        return true;
    case kLegacyMaterialFloat:
    case kLegacyMaterialColor:
    case kLegacyMaterialScaleOffset:
    {
        auto* renderer = static_cast<Renderer*>(static_cast<Component*>(bound.targetObject));
        const int index = int(reinterpret_cast<intptr_t>(bound.targetAddress));
        if (index < 0 || index >= renderer->GetMaterialCount())
            return false;
        Material* material = renderer->GetInstantiatedMaterial(index);
        if (material == nullptr)
            return false;
        const int32_t name = int32_t(bound.generic.boundAttribute);
        const int component = int((bound.bindingType >> 28) & 3);
        if (bound.Code() == kLegacyMaterialFloat)
            material->SetFloat(name, value);
        else if (bound.Code() == kLegacyMaterialColor)
            material->SetColorComponent(name, component, value);
        else
            material->SetTextureScaleOffsetComponent(name, component, value);
        return true;
    }
    default:
        return false;
    }
}

void AnimationBinder::AddClipCurvesToLookup(CurveIDLookup& lookup, AnimationClip& clip)
{
    for (const QuaternionCurve& c : clip.GetRotationCurves())
        lookup.Insert(CurveID(c.path, kTransformClassID, "m_LocalRotation", 0));
    for (const Vector3Curve& c : clip.GetPositionCurves())
        lookup.Insert(CurveID(c.path, kTransformClassID, "m_LocalPosition", 0));
    for (const Vector3Curve& c : clip.GetScaleCurves())
        lookup.Insert(CurveID(c.path, kTransformClassID, "m_LocalScale", 0));
    for (const FloatCurve& c : clip.GetFloatCurves())
        lookup.Insert(CurveID(c.path, c.classID, c.attribute, c.script.instanceID));
}

void AnimationBinder::AssignStateCurves(const CurveIDLookup& lookup, AnimationState& state)
{
    AnimationClip* clip = state.GetClip();
    if (clip == nullptr)
        return;
    for (const QuaternionCurve& c : clip->GetRotationCurves())
        if (c.curve.GetKeyCount() >= 2)
            state.SetCurve(lookup.Find(CurveID(c.path, kTransformClassID, "m_LocalRotation", 0)), &c.curve);
    for (const Vector3Curve& c : clip->GetPositionCurves())
        if (c.curve.GetKeyCount() >= 2)
            state.SetCurve(lookup.Find(CurveID(c.path, kTransformClassID, "m_LocalPosition", 0)), &c.curve);
    for (const Vector3Curve& c : clip->GetScaleCurves())
        if (c.curve.GetKeyCount() >= 2)
            state.SetCurve(lookup.Find(CurveID(c.path, kTransformClassID, "m_LocalScale", 0)), &c.curve);
    for (const FloatCurve& c : clip->GetFloatCurves())
        if (c.curve.GetKeyCount() >= 2)
            state.SetCurve(lookup.Find(CurveID(c.path, c.classID, c.attribute, c.script.instanceID)), &c.curve);
}
