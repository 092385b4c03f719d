#pragma once

class Object;

// One kind of animatable property as the generic animation binding cache
// drives it: curves bound to an attribute of a class read and write their
// values through it. Classes whose properties animate implement it.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(Object& target) const = 0;
    virtual void SetFloatValue(Object& target, float value) const = 0;
    virtual void SetObjectReferenceValue(Object& target, int instanceID) const = 0;
    virtual int GetObjectReferenceValue(Object& target) const = 0;
    // Whether this kind animates the attribute with that kind of curve.
    virtual bool Bind(const char* attribute, bool objectReferenceCurve) const = 0;
    // The code of the value type the curve carries.
    virtual int GetValueTypeCode() const = 0;
};

// The cache's registration (class ID, binding type, binding), installed by
// the animation module before the classes initialise; none without it.
using AnimationBindingRegistration = void (*)(int classID, int bindingType, IAnimationBinding* binding);
