#pragma once
#include <cstdint>
#include <string>

class Object;
class SkinnedMeshRenderer;

// CRC-32 in its common reflected form (initial value all ones, final
// complement): the hash of blend-shape channel names.
uint32_t BlendShapeNameHash(const char* text, size_t length);
uint32_t BlendShapeNameHash(const std::string& text);

// Animation curves named "blendShape.<channel>" drive a skinned renderer's
// blend-shape weights. The binding's attribute is the channel name's hash;
// bound to a renderer it becomes the channel index.
struct BlendShapeBoundCurve
{
    uint32_t attribute = 0;
    SkinnedMeshRenderer* target = nullptr;
};

class BlendshapePropertyBinding
{
public:
    static constexpr int kBindingType = 20;
    static constexpr int kValueClassID = 100002;
    float GetFloatValue(const BlendShapeBoundCurve& bound) const;
    void SetFloatValue(const BlendShapeBoundCurve& bound, float value) const;
    void SetPPtrValue(const BlendShapeBoundCurve&, int) const {}
    int GetPPtrValue(const BlendShapeBoundCurve&) const { return 0; }
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const;
    // -1 without a mesh or a channel of that hash; else the float class ID,
    // with the channel index in `bound`.
    int GetValueClassID(SkinnedMeshRenderer& target, uint32_t attribute, BlendShapeBoundCurve& bound) const;
    // "m_BlendShapeWeights.Array.data[N]" on a renderer whose mesh has
    // channel N gives "blendShape.<name>", anything else "".
    std::string AttributeNameFromPropertyPath(const char* path, Object* target) const;
    std::string PropertyPathFromBinding(uint32_t channelIndex) const;
};
