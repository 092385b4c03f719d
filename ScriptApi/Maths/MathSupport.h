#pragma once
#include <bit>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// Shared pieces of the maths value types' script-side code.
namespace TevloEngine
{
constexpr float kEpsilon = 1e-05f;
// kEpsilon squared in single precision (bits 0x2EDBE6FE): not the float
// nearest 1e-10, and the vector equality tests compare strictly below it.
constexpr float kEqualityTolerance = kEpsilon * kEpsilon;
static_assert(std::bit_cast<uint32_t>(kEqualityTolerance) == 0x2EDBE6FEu);
constexpr float kRad2Deg = 57.29578f;
constexpr float kDeg2Rad = 0.017453292f;

// Negation as the sign bit flipped (also for NaN and zero).
inline float FlipSign(float v) { return std::bit_cast<float>(std::bit_cast<uint32_t>(v) ^ 0x80000000u); }
// The float type's own equality: NaN equals NaN, +0 equals -0.
inline bool FloatEquals(float a, float b) { return a == b || (a != a && b != b); }
// The float's bit pattern read as a signed integer.
inline int32_t FloatHash(float v) { return std::bit_cast<int32_t>(v); }

// The value inside a boxed T, or null for null and any other class.
template<class T>
const T* UnboxAs(ScriptObject* o)
{
    if (o == nullptr || o->klass != ScriptClassSlot<T>::klass)
        return nullptr;
    return static_cast<const T*>(ScriptObjectUnbox(o));
}

[[noreturn]] inline void RaiseIndexOutOfRange(const char* message)
{
    ScriptRaiseCorlib("System", "IndexOutOfRangeException", message);
}
} // namespace TevloEngine
