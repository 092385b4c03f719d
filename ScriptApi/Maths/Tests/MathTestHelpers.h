/*
 * Gives the maths script tests their text, boxing and comparison helpers. The comparisons return a
 * gtest AssertionResult, so a failing EXPECT_TRUE prints both operands. They differ in strictness
 * (same bits, one float step, absolute tolerance), and that choice decides how signed zeros and
 * NaN count.
 */
#pragma once
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Maths/MathTypes.h"

namespace MathTest
{
inline std::string Str(ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : "<null>"; }

template<class T>
ScriptObject* Box(const T& v)
{
    // The class comes from the slot for T, so a Vector4 and a Quaternion with the same floats give
    // boxes that Equals can tell apart.
    return ScriptValueBox(ScriptClassSlot<T>::klass, &v);
}

inline uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Equal bit patterns (so -0 differs from +0 and NaN matches NaN of the same bits).
inline ::testing::AssertionResult SameBits(float a, float b)
{
    if (Bits(a) == Bits(b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " (0x" << std::hex << Bits(a) << ") vs " << b << " (0x" << Bits(b) << ")";
}

// Within one unit in the last place.
inline ::testing::AssertionResult WithinUlp(float a, float b)
{
    // nextafter steps from a towards b, so one call covers both directions. The a == b test lets
    // -0 match +0; NaN on either side fails.
    if (a == b || std::nextafter(a, b) == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

inline ::testing::AssertionResult SameVector(const TevloEngine::Vector3& a, const TevloEngine::Vector3& b)
{
    if (Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
                                         << ")";
}

inline ::testing::AssertionResult NearVector(const TevloEngine::Vector3& a, const TevloEngine::Vector3& b, float eps)
{
    // A NaN difference makes <= false, so NaN components fail here.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
                                         << ")";
}
} // namespace MathTest
