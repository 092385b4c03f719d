/*
 * Turns the curves of legacy clips into bindings on the objects below a root transform, and writes
 * single values through those bindings. AddClipCurvesToLookup gives each distinct curve identity
 * an index, BindCurves resolves every identity into the binding at that index, and
 * AssignStateCurves hands a state its curves under the same indices, so the three must work from
 * the same lookup. SetFloatValue later decodes what binding packed into a LegacyBoundCurve: a code
 * in the low bits, extra data above it, and an address, class or index beside it. Field offsets of
 * native classes come from type trees shared by all binds until DestroyTypeTrees.
 */
#include "Runtime/Animation/AnimationBinder.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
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

// Each character shifts the hash by four bits; whatever reaches the top four bits is folded back
// into bits 4 to 7 and cleared, so the result stays below 2^28. "ab" gives 0x61, then 0x610 + 0x62
// = 0x672. Characters are added as signed values, so bytes from 0x80 up count as negative on every
// platform, whatever the signedness of plain char.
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

// A band around zero counts as false, the bounds included, so blended weights that nearly cancel
// don't switch a flag on. Negative values outside the band are true; NaN is false.
bool IsTrue(float v) { return v > 0.001f || v < -0.001f; }

constexpr uint32_t kAnimatableByteFlag = 0x100u;

// The code a type-tree node binds as: floats, bools, bytes flagged as bools
// and the two reference kinds (bound, never written); nothing else.
uint32_t FieldCode(const TypeTree& node)
{
    // The size tests here and for bools match the writes in SetFloatValue, which stores exactly
    // four bytes for a float and one for a bool.
    if (node.m_Type == "float" && node.m_ByteSize == 4)
        return kLegacyFloat;
    if ((node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kAnimatableByteFlag) != 0)) && node.m_ByteSize == 1)
        return kLegacyBool;
    if (node.m_Type == "PPtr<Material>")
        return kLegacyMaterialPPtr;
    if (node.m_Type == "PPtr<Sprite>")
        return kLegacySpritePPtr;
    return kLegacyUnbound;
}

// Type trees of native classes by the class of the object they were made
// from, each made on first use and kept until the module shuts down. Keyed
// by the target's own class, not the curve's: a curve naming a base class
// may find objects of several derived classes, whose own fields lie at
// different offsets.
using ClassTypeTrees = std::map<int, TypeTree, std::less<int>, StlAllocatorWithLabel<std::pair<const int, TypeTree>, kMemAnimation>>;
ClassTypeTrees* g_ClassTypeTrees = nullptr;

// The tree made from the first object of a class serves every later object of that class, so only
// offsets may be taken from it, never addresses. Map nodes don't move on insertion, so the
// returned reference holds until DestroyTypeTrees.
const TypeTree& ClassTypeTree(Object& target)
{
    if (g_ClassTypeTrees == nullptr)
        g_ClassTypeTrees = TEVLO_NEW(ClassTypeTrees, kMemAnimation)();
    const int classID = target.GetClassID();
    auto found = g_ClassTypeTrees->find(classID);
    if (found == g_ClassTypeTrees->end())
    {
        // The empty tree goes into the map first and is filled in place, which avoids copying a
        // finished tree.
        found = g_ClassTypeTrees->emplace(classID, TypeTree()).first;
        GenerateObjectTypeTree(target, found->second, 0);
    }
    return found->second;
}

// A field of the target found by the attribute's path in its type tree.
// Native fields (the component's own, a script component's enabled flag
// among them) are written at their place in the object; a script's fields
// are found again in the component's current instance on every write.
bool BindTypeTreeField(Object& target, int classID, std::string_view attribute, LegacyBoundCurve& bound)
{
    if (attribute.empty())
        return false;
    // A string_view need not end in a null character, so the text is copied before it is passed on
    // as a C string.
    const std::string path(attribute);
    if (classID != kMonoBehaviourClassID)
    {
        const TypeTree* node = FindTypeTreeNodeByPath(ClassTypeTree(target), path.c_str());
        // A negative offset means that the node has no fixed place in the native object, so no
        // address can be formed from it.
        if (node == nullptr || node->m_ByteOffset < 0)
            return false;
        // The code is stored before it is judged; on failure the caller, BindCurveToTarget, blanks
        // the whole binding again.
        bound.bindingType = FieldCode(*node);
        bound.targetAddress = reinterpret_cast<uint8_t*>(&target) + node->m_ByteOffset;
        return bound.bindingType != kLegacyUnbound;
    }
    auto* behaviour = dynamic_cast<MonoBehaviour*>(&target);
    if (behaviour == nullptr)
        return false;
    // Unlike native classes, this tree is built for each bind: script nodes carry direct pointers
    // into this one component's instance, which would be wrong for another component.
    TypeTree tree;
    GenerateObjectTypeTree(*behaviour, tree, 0);
    const TypeTree* node = FindTypeTreeNodeByPath(tree, path.c_str());
    if (node == nullptr)
        return false;
    if (node->m_ByteOffset >= 0)
    {
        bound.bindingType = FieldCode(*node);
        bound.targetAddress = reinterpret_cast<uint8_t*>(&target) + node->m_ByteOffset;
        return bound.bindingType != kLegacyUnbound;
    }
    const ScriptingObjectPtr instance = behaviour->GetInstance();
    const ScriptingClassPtr klass = behaviour->GetClass();
    const char* field = static_cast<const char*>(node->m_DirectPtr);
    // The direct pointer becomes an offset from the instance start: an instance at 0x1000 with a
    // field at 0x1018 gives 24, and a float there needs an instance size of at least 28. Without
    // an instance or a pointer the offset is -1, which the test below refuses.
    const intptr_t offset = instance != nullptr && field != nullptr ? field - reinterpret_cast<const char*>(instance) : -1;
    // Fields of nested objects live elsewhere: only what lies inside the
    // instance itself can be written through it.
    if (klass != nullptr && offset >= 0 && offset + std::max(node->m_ByteSize, 0) <= ScriptingClassGetInstanceSize(klass))
    {
        bound.bindingType = FieldCode(*node);
        bound.scriptClass = klass;
        bound.scriptFieldOffset = int32_t(offset);
        // No address into the collected heap is kept.
        bound.targetAddress = nullptr;
        return bound.bindingType != kLegacyUnbound;
    }
    return false;
}

// The field's storage in the component's current instance; null when the
// component has no instance of the class the curve was bound on.
void* ScriptFieldStorage(const LegacyBoundCurve& bound)
{
    // The unchecked casts rely on scriptClass being set only by BindTypeTreeField, after its
    // dynamic_cast to MonoBehaviour succeeded. SetFloatValue calls this only for bindings with a
    // scriptClass.
    auto* behaviour = static_cast<MonoBehaviour*>(static_cast<Component*>(bound.targetObject));
    return ::ScriptFieldStorage(*behaviour, bound.scriptClass, bound.scriptFieldOffset);
}

// The component a curve of (class, script) drives on a game object.
Component* FindTarget(GameObject& gameObject, int classID, int32_t script)
{
    // A non-zero script is matched by instance ID, and the first match in component order wins, so
    // a second component with the same script isn't driven. Every other request goes by class ID
    // alone and ignores the script.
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
    // "[2]._Color.r" yields index 2 and property "_Color.r"; text without a leading bracket is all
    // property and means material 0. A bracket with no dot after it is refused.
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
        // Testing after every digit keeps the 64-bit value far from overflow, however long the
        // number is: 2147483647 passes, 2147483648 is refused.
        if (value > 0x7FFFFFFF)
            return false;
    }
    materialIndex = int(value);
    property = attribute.substr(dot + 1);
    return true;
}

// Splits the property at its first dot into a name and a component. "_Color.g" becomes a color
// write to component 1, "_MainTex.offset.y" a scale-offset write to component 3, and a name
// without a dot a plain float.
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
        // 'r' has to be the whole suffix, so a longer word that starts with r isn't bound as the
        // red component.
        case 'r':
            if (suffix.size() != 1)
                return false;
            code = kLegacyMaterialColor;
            component = 0;
            break;
        case 'g': code = kLegacyMaterialColor; component = 1; break;
        case 'b': code = kLegacyMaterialColor; component = 2; break;
        case 'a': code = kLegacyMaterialColor; component = 3; break;
        // Scale and offset share one four-part value: scale x and y are components 0 and 1, offset
        // x and y are 2 and 3. The last character of the property picks the axis.
        case 'o': code = kLegacyMaterialScaleOffset; component = last == 'x' ? 2 : 3; break;
        case 's': code = kLegacyMaterialScaleOffset; component = last == 'x' ? 0 : 1; break;
        default: return false;
        }
    }
    const FastPropertyName propertyName(name.c_str());
    // The component sits above the code, from bit 28: component 3 adds 0x30000000. SetFloatValue
    // shifts it back down.
    bound.bindingType = code | (component << 28);
    bound.generic.boundAttribute = uint32_t(propertyName.index);
    // This is the material index carried in the pointer field, not an address, and must never be
    // dereferenced. It is checked against the renderer's material count at each write, not here.
    bound.targetAddress = reinterpret_cast<void*>(intptr_t(materialIndex));
    (void)renderer;
    return true;
}
} // namespace

// Class and script don't enter the hash, so identities that differ only in those share one value.
// An empty path contributes 0.
void CurveID::CreateHash()
{
    uint32_t h = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    // Results 0 and 1 are raised to 2, so a created hash is never either of them.
    if (h < 2)
        h = 2;
    hash = int32_t(h);
}

// An identity seen before keeps its first index, and a new one takes the current table size.
// Indices therefore run from 0 without gaps, which lets BindCurves use them directly as positions
// in an array of lookup.size() entries.
int CurveIDLookup::Insert(const CurveID& id)
{
    auto [it, inserted] = m_Table.emplace(id, int(m_Table.size()));
    return it->second;
}

// Returns -1 for an identity that was never inserted.
int CurveIDLookup::Find(const CurveID& id) const
{
    auto it = m_Table.find(id);
    return it != m_Table.end() ? it->second : -1;
}

// Tries the special cases first and falls back to a type tree field, so a transform or game object
// attribute outside the named ones can still bind. On a false return the binding is blank or
// carries the unbound code.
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
                    // The channel index is stored above the four code bits: channel 5 adds 5 << 4
                    // = 80, and SetFloatValue gets it back with a shift by 4. An unknown channel
                    // leaves the binding unbound, and the type tree is tried next.
                    const std::string channel(attribute.substr(11));
                    const int index = mesh->GetBlendShapeData().GetChannelIndex(channel.c_str());
                    if (index >= 0)
                        bound.bindingType = kLegacyBlendShape | (uint32_t(index) << 4);
                }
        if (bound.bindingType == kLegacyUnbound && !BindTypeTreeField(target, classID, attribute, bound))
            return (bound = LegacyBoundCurve(), false);
    }
    // These three codes were set without an address above; they work on the transform as a whole.
    if (bound.Code() == kLegacyPosition || bound.Code() == kLegacyRotation || bound.Code() == kLegacyScale)
        bound.targetAddress = &transform;
    bound.targetObject = &target;
    bound.targetInstanceID = target.GetInstanceID();
    return bound.Code() != kLegacyUnbound;
}

// Existing bindings don't refer to the trees, because their offsets were already turned into
// addresses. Clearing the pointer lets the next native bind start a new map.
void AnimationBinder::DestroyTypeTrees()
{
    TEVLO_DELETE(g_ClassTypeTrees, kMemAnimation);
    g_ClassTypeTrees = nullptr;
}

// Rebuilds all three outputs from scratch. A curve whose path, component or attribute can't be
// resolved keeps a blank binding at its index, so the other indices still agree with the lookup.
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
        // An empty path means the root itself.
        if (!id.path.empty())
        {
            const std::string path(id.path);
            transform = FindDescendantByPath(root, path.c_str());
        }
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            return;
        GameObject& gameObject = *transform->GetGameObjectPtr();
        Object* target = nullptr;
        // Material curves name the material class, but materials aren't components: the target is
        // the game object's renderer.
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
            // The same transform may be marked several times, once per curve; the walk below
            // visits each transform once, so the result has no duplicates.
            marked.push_back(transform);
            // Prefixes are compared so that an attribute naming a single component of the vector
            // counts too. Position sets 1, rotation 2 and scale 8, so curves for position and
            // scale give 9.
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
        // The walk stops at a marked transform, so with both "Hips" and "Hips/Spine" marked only
        // "Hips" is listed. Code that uses the list must account for the descendants itself.
        if (std::find(marked.begin(), marked.end(), transform) != marked.end())
        {
            affected.push_back(transform);
            continue;
        }
        // Children are pushed last to first, so the first child is popped first.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&transform->GetChild(i));
    }
}

// Returns false when nothing was written. The target is used through its raw pointer without a
// check that it still exists, so callers must drop bindings of destroyed objects first.
bool AnimationBinder::SetFloatValue(const LegacyBoundCurve& bound, float value)
{
    if (bound.Code() == kLegacyFloat || bound.Code() == kLegacyBool)
    {
        // A script field is located anew for each write, and gives null if the instance is gone or
        // of another class; a native field uses the address found at bind time.
        void* storage = bound.scriptClass != nullptr ? ScriptFieldStorage(bound) : bound.targetAddress;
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
        // The index comes from the clip's attribute text; renderers may have
        // fewer materials than it names.
        if (index < 0 || index >= renderer->GetMaterialCount())
            return false;
        // The material is fetched at every write rather than kept in the binding, so a renderer
        // whose materials were changed is still written correctly.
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
    // Position, rotation and scale end here, since a single float can't carry them, as do the
    // reference kinds and unbound curves.
    default:
        return false;
    }
}

// Clips that drive the same property of the same object share one index, which is what lets their
// states blend into one binding. Curves of any key count are entered, even those AssignStateCurves
// later skips.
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

// The identities must be built exactly as in AddClipCurvesToLookup, or Find returns -1. The state
// is given the address of the clip's own curve, not a copy. Curves with fewer than two keys are
// left out, so their index has no curve from this state.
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
