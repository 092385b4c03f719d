#include "Runtime/Objects/Transform.h"

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
{
}

Transform::~Transform() = default;

void Transform::TakeOverFrom(Transform&, bool)
{
    // The transform's local values and its change-message flag are taken over
    // here once the transform holds them.
}
