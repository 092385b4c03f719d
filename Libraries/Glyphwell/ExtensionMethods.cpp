/*
 * Compares engine values for scripts and turns a 0-terminated character array into a string.
 * Colours must match exactly, while vectors and quaternions are scaled by the caller's accuracy
 * and compared as whole numbers, all through Truncated. Failures in the string conversion surface
 * as script exceptions.
 */
#include "Libraries/Glyphwell/ExtensionMethods.h"
#include <cmath>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"

namespace Glyx
{
namespace
{
// Truncation toward zero of a product, saturated where an int would not
// hold it (the conversion would be undefined); NaN compares as 0.
int64_t Truncated(float component, int32_t accuracy)
{
    // With accuracy 10, 1.26 and 1.29 both become 12 and match, but 1.29 and 1.31 become 12 and 13
    // and differ, although they lie closer together.
    const float product = component * float(accuracy);
    if (std::isnan(product))
        return 0;
    // The limit lies just under 2^63, so the cast below stays defined. Two values beyond it on the
    // same side compare equal.
    if (product >= 9.2e18f)
        return INT64_MAX;
    if (product <= -9.2e18f)
        return INT64_MIN;
    return int64_t(product);
}
} // namespace

ScriptString* Glyx_ExtensionMethods::ArrayToString(ScriptArrayOf<char16_t>* chars)
{
    const uintptr_t n = ScriptArrayLength(ScriptNullCheck(chars));
    // For 'H', 'i', 0, 'x' the walk stops at 2 and the text is "Hi".
    uintptr_t end = 0;
    while (end < n && chars->Data()[end] != 0)
        ++end;
    // The walk looks for its 0 past the last element.
    if (end == n)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    ScriptString* s = ScriptStringNewUtf16(chars->Data(), size_t(end));
    if (s == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the string could not be made");
    return s;
}

bool Glyx_ExtensionMethods::CompareColor32(TevloEngine::Color32 a, TevloEngine::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool Glyx_ExtensionMethods::CompareVector3(TevloEngine::Vector3 v1, TevloEngine::Vector3 v2, int32_t accuracy)
{
    return Truncated(v1.x, accuracy) == Truncated(v2.x, accuracy) && Truncated(v1.y, accuracy) == Truncated(v2.y, accuracy) &&
        Truncated(v1.z, accuracy) == Truncated(v2.z, accuracy);
}

// Works on raw components, so q and -q differ here although they describe the same rotation.
bool Glyx_ExtensionMethods::CompareQuaternion(TevloEngine::Quaternion q1, TevloEngine::Quaternion q2, int32_t accuracy)
{
    return Truncated(q1.x, accuracy) == Truncated(q2.x, accuracy) && Truncated(q1.y, accuracy) == Truncated(q2.y, accuracy) &&
        Truncated(q1.z, accuracy) == Truncated(q2.z, accuracy) && Truncated(q1.w, accuracy) == Truncated(q2.w, accuracy);
}

void RegisterExtensionMethodsClass(ScriptImage* image)
{
    // Abstract and sealed together are how the runtime expresses a static class. The three Compare
    // overloads are told apart by their parameter types.
    ScriptClassBuilder<Glyx_ExtensionMethods>(image, "Glyx", "Glyx_ExtensionMethods", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .Method<&Glyx_ExtensionMethods::ArrayToString>("ArrayToString")
        .Method<&Glyx_ExtensionMethods::CompareColor32>("Compare")
        .Method<&Glyx_ExtensionMethods::CompareVector3>("Compare")
        .Method<&Glyx_ExtensionMethods::CompareQuaternion>("Compare");
}
} // namespace Glyx
