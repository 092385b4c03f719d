#pragma once
#include <cstdint>

class Renderer;

// A curve bound to a renderer: the 32-bit attribute the binding produced
// and the renderer it drives.
struct RendererBoundCurve
{
    uint32_t attribute = 0;
    Renderer* target = nullptr;
};

// Whole materials swapped through object-reference curves named
// "m_Materials.Array.data[N]"; the attribute is N.
class RendererAnimationBinding
{
public:
    static constexpr int kBindingType = 21;
    static constexpr int kValueClassID = 21; // Material
    float GetFloatValue(const RendererBoundCurve&) const { return 0.0f; }
    void SetFloatValue(const RendererBoundCurve&, float) const {}
    void SetPPtrValue(const RendererBoundCurve& bound, int instanceID) const;
    int GetPPtrValue(const RendererBoundCurve& bound) const;
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const;
    int GetValueClassID(const RendererBoundCurve& binding, RendererBoundCurve& bound) const;
};

// Single float, vector-component and colour-component values of the
// renderer's materials through float curves named "material.<property>"
// or "material.<property>.<x|y|z|w|r|g|b|a>", written into the renderer's
// own property block so the shared materials stay untouched.
// Attribute: bits 0-27 the property (name checksum, then registered id once
// bound), bits 28-29 the component, bits 30-31 the kind. In the bound form
// the 28 bits hold a built-in id's kind tag in bits 26-27 and its table
// index (or an ordinary id) in bits 0-25, so built-in names survive the
// narrowing; 0x0FFFFFFF names no property.
class RendererMaterialAnimationBinding
{
public:
    static constexpr int kBindingType = 22;
    static constexpr int kValueClassID = 100002; // float values
    enum Kind : uint32_t
    {
        kVectorComponent = 0,
        kColorComponent = 1,
        kFloat = 2,
    };
    static uint32_t PropertyBits(uint32_t attribute) { return attribute & 0x0FFFFFFFu; }
    static int Component(uint32_t attribute) { return int((attribute >> 28) & 3u); }
    static Kind KindOf(uint32_t attribute) { return Kind(attribute >> 30); }
    // A registered id in the 28 bits of the bound form, and back; -1, or an
    // id whose index needs more than 26 bits, becomes 0x0FFFFFFF.
    static uint32_t BoundPropertyBits(int32_t id);
    static int32_t BoundPropertyID(uint32_t attribute);

    float GetFloatValue(const RendererBoundCurve& bound) const;
    void SetFloatValue(const RendererBoundCurve& bound, float value) const;
    void SetPPtrValue(const RendererBoundCurve&, int) const {}
    int GetPPtrValue(const RendererBoundCurve&) const { return 0; }
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const;
    int GetValueClassID(const RendererBoundCurve& binding, RendererBoundCurve& bound) const;
};
