#pragma once
#include <cstdint>

class Object;

// A curve once bound to a custom binding: the 32-bit attribute the binding
// gave it at bind time and the component it drives.
struct AnimationBoundCurve
{
    uint32_t attribute = 0;
    Object* target = nullptr;
};

// One kind of animatable property as the generic animation binding cache
// drives it: curves bound to an attribute of a class read and write their
// values through it. Classes whose properties animate implement it.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const AnimationBoundCurve& bound) const = 0;
    virtual void SetFloatValue(const AnimationBoundCurve& bound, float value) const = 0;
    virtual void SetObjectReferenceValue(const AnimationBoundCurve& bound, int instanceID) const = 0;
    virtual int GetObjectReferenceValue(const AnimationBoundCurve& bound) const = 0;
    // The attribute a clip stores for a curve of that name and kind, or
    // false when this kind does not animate it.
    virtual bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const = 0;
    // Binds a stored attribute to a component: the code of the value type
    // the curve carries (the class ID of referenced objects, or the float or
    // bool codes), with the attribute reads and writes use in
    // `boundAttribute`; -1 when the component cannot take the curve.
    virtual int BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const = 0;
};

// The cache's registration (class ID, binding type, binding), installed by
// the animation module before the classes initialise; none without it.
using AnimationBindingRegistration = void (*)(int classID, int bindingType, IAnimationBinding* binding);

// The hash clips store for a property name (CRC-32, reflected, as the
// clip builder writes it).
uint32_t AnimationAttributeHash(const char* name);
