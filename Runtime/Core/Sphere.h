/*
 * Stores a sphere as plain data; a negative radius is kept as given.
 */
#pragma once
#include "Runtime/Core/Vector3.h"

// Centre and radius (four floats).
struct Sphere
{
    Vector3f m_Center;
    float m_Radius;

    constexpr Sphere() : m_Radius(0.0f) {}
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};
