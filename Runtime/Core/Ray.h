#pragma once
#include "Runtime/Core/Vector3.h"

// Origin and direction (any length; distances are in units of its length).
struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    constexpr Ray() {}
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
