/*
 * Turns the names of material animation curves into 32-bit attributes, then reads and writes a
 * renderer's materials through them. GenerateBinding parses a name, GetValueClassID turns the
 * result into the bound form, and the value getters and setters take only that form. For whole
 * materials both forms are the same slot number; for single values the name checksum gives way to
 * a registered property id. Neither class keeps state, so what a curve needs travels in its
 * RendererBoundCurve.
 */
#include "Runtime/Meshes/RendererAnimationBinding.h"

#include <charconv>
#include <cstring>
#include <string>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
constexpr const char kMaterialsPrefix[] = "m_Materials.Array.data[";
constexpr const char kMaterialPrefix[] = "material.";

constexpr uint32_t kNoProperty = 0x0FFFFFFFu;
// A tag of 0x40000000 shifts down to 0x04000000, which clears bits 28-31 for the component and the
// kind.
constexpr uint32_t kBoundTagShift = 4;           // tag bits 30-31 to 26-27
constexpr uint32_t kBoundTagBits = 0x0C000000u;
constexpr uint32_t kBoundIndexBits = 0x03FFFFFFu;

int32_t PropertyID(uint32_t attribute) { return RendererMaterialAnimationBinding::BoundPropertyID(attribute); }
} // namespace

uint32_t RendererMaterialAnimationBinding::BoundPropertyBits(int32_t id)
{
    if (id == -1)
        return kNoProperty;
    const uint32_t index = uint32_t(GetPropertyTableIndex(id));
    // The last index of the texture-environment kind would read as "none".
    if (index >= kBoundIndexBits)
        return kNoProperty;
    // With tag 0x40000000 and index 5 this gives 0x04000005, and BoundPropertyID turns that back
    // into 0x40000005.
    return (GetPropertyTag(id) >> kBoundTagShift) | index;
}

int32_t RendererMaterialAnimationBinding::BoundPropertyID(uint32_t attribute)
{
    const uint32_t bits = PropertyBits(attribute);
    if (bits == kNoProperty)
        return -1;
    return int32_t(((bits & kBoundTagBits) << kBoundTagShift) | (bits & kBoundIndexBits));
}

// ---- whole materials

bool RendererAnimationBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    // The closing bracket may stand anywhere in the name, and text after the digits is ignored:
    // both "data[2]" and "data[2x]" give slot 2.
    if (name == nullptr || *name == '\0' || std::strchr(name, '[') == nullptr || std::strchr(name, ']') == nullptr)
        return false;
    const size_t prefix = sizeof(kMaterialsPrefix) - 1;
    if (std::strncmp(name, kMaterialsPrefix, prefix) != 0 || !objectReferenceCurve)
        return false;
    // The index as written, read up to the first non-digit (none reads as
    // slot 0). Digits that overflow, and negative indices, bind nothing: they
    // would name a slot far past any list.
    const char* begin = name + prefix;
    const char* end = begin + std::strlen(begin);
    int32_t index = 0;
    const std::from_chars_result r = std::from_chars(begin, end, index);
    if (r.ec == std::errc::result_out_of_range || index < 0)
        return false;
    if (r.ec != std::errc())
        index = 0;
    attribute = uint32_t(index);
    return true;
}

int RendererAnimationBinding::GetValueClassID(const RendererBoundCurve& binding, RendererBoundCurve& bound) const
{
    // A slot number needs no lookup, so it passes through unchanged. The target is not written
    // here; the caller fills it in.
    bound.attribute = binding.attribute;
    return kValueClassID;
}

void RendererAnimationBinding::SetPPtrValue(const RendererBoundCurve& bound, int instanceID) const
{
    // The slot is checked at each write because the material list can be shorter now than when the
    // curve was bound.
    if (bound.target != nullptr && bound.attribute < uint32_t(bound.target->GetMaterialCount()))
    {
        PPtr<Material> material;
        material.SetInstanceID(instanceID);
        bound.target->SetMaterial(material, int(bound.attribute));
    }
}

int RendererAnimationBinding::GetPPtrValue(const RendererBoundCurve& bound) const
{
    if (bound.target == nullptr || bound.attribute >= uint32_t(bound.target->GetMaterialCount()))
        return 0;
    return bound.target->GetMaterial(int(bound.attribute)).GetInstanceID();
}

// ---- single material values

bool RendererMaterialAnimationBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    const size_t prefix = sizeof(kMaterialPrefix) - 1;
    if (objectReferenceCurve || name == nullptr || std::strncmp(name, kMaterialPrefix, prefix) != 0)
        return false;
    const std::string rest = name + prefix;
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        attribute = PropertyNameCRC(rest.c_str()) | (uint32_t(kFloat) << 30);
        return true;
    }
    // Exactly one character may follow the first dot. "_Color.r" has its dot at 6 and size 8, so
    // it passes; "_Color." and "_Color.rgb" fail.
    if (rest.size() != dot + 2)
        return false;
    uint32_t component = 0, kind = 0;
    // The letter picks the kind as well as the index: 'g' and 'y' both mean component 1, but they
    // are stored through different property block calls.
    switch (rest[dot + 1])
    {
    case 'r': component = 0, kind = kColorComponent; break;
    case 'g': component = 1, kind = kColorComponent; break;
    case 'b': component = 2, kind = kColorComponent; break;
    case 'a': component = 3, kind = kColorComponent; break;
    case 'x': component = 0, kind = kVectorComponent; break;
    case 'y': component = 1, kind = kVectorComponent; break;
    case 'z': component = 2, kind = kVectorComponent; break;
    case 'w': component = 3, kind = kVectorComponent; break;
    default: return false;
    }
    // For "material._Color.g" the component adds 0x10000000 and the kind 0x40000000, so the top
    // four bits read 5.
    attribute = PropertyNameCRC(rest.substr(0, dot).c_str()) | (component << 28) | (kind << 30);
    return true;
}

int RendererMaterialAnimationBinding::GetValueClassID(const RendererBoundCurve& binding, RendererBoundCurve& bound) const
{
    const int32_t id = FindPropertyIDByCRC(PropertyBits(binding.attribute));
    // Only the low 28 bits change. An id of -1 becomes 0x0FFFFFFF there, which makes later reads
    // return 0 and later writes do nothing. Binding an already bound attribute again would look
    // its id up as a checksum.
    bound.attribute = BoundPropertyBits(id) | (binding.attribute & 0xF0000000u);
    return kValueClassID;
}

float RendererMaterialAnimationBinding::GetFloatValue(const RendererBoundCurve& bound) const
{
    Renderer* r = bound.target;
    const int32_t id = PropertyID(bound.attribute);
    if (r == nullptr || id == -1)
        return 0.0f;
    const int c = Component(bound.attribute);
    const Kind kind = KindOf(bound.attribute);
    // The property block comes first because SetFloatValue writes there; a property it lacks falls
    // through to the materials.
    if (const ShaderPropertyBlock* block = r->GetCustomProperties())
    {
        if (kind == kVectorComponent)
        {
            if (const float* v = block->FindVector(id))
                return v[c];
        }
        else if (kind == kColorComponent)
        {
            ColorRGBAf color;
            if (block->GetColor(id, color))
                return color.GetPtr()[c];
        }
        else if (const float* f = block->FindFloat(id))
            return *f;
    }
    // The first material that has the property answers, even if later ones hold other values.
    for (int i = 0; i < r->GetMaterialCount(); ++i)
    {
        Material* m = r->GetMaterial(i);
        if (m == nullptr || !m->HasProperty(id))
            continue;
        if (kind == kFloat)
            return m->GetFloat(id);
        // Vector components are read as a colour too, since x, y, z, w share the indices 0 to 3
        // with r, g, b, a.
        return m->GetColor(id).GetPtr()[c];
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const RendererBoundCurve& bound, float value) const
{
    Renderer* r = bound.target;
    const int32_t id = PropertyID(bound.attribute);
    // Leaving before the block is requested keeps an unresolved curve from creating an empty one.
    if (r == nullptr || id == -1)
        return;
    ShaderPropertyBlock& block = r->GetOrCreatePropertyBlock();
    const int c = Component(bound.attribute);
    switch (KindOf(bound.attribute))
    {
    case kVectorComponent: block.ReplaceOrAddComponent(id, value, 4, c); break;
    case kColorComponent: block.ReplaceOrAddColorComponent(id, value, 4, c); break;
    default: block.ReplaceOrAddFloat(id, value); break;
    }
    // DrawRenderersInSortingOrder compares this hash to decide when a batch ends; left stale, the
    // new value could be drawn with the previous block.
    r->ComputeCustomPropertiesHash();
}
