#pragma once
#include "Runtime/Objects/BaseObject.h"

// True when the class factory makes a T in this process (a class whose
// registration needs a graphics device or a script runtime may be absent);
// the probe object is destroyed again.
template<class T>
bool Produces()
{
    Object* probe = Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool produced = dynamic_cast<T*>(probe) != nullptr;
    Object::DestroyImmediate(probe);
    return produced;
}
