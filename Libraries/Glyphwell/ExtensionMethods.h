#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// Glyx.Glyx_ExtensionMethods: tolerant comparisons of engine values and the
// text of a 0-terminated character array.
namespace Glyx
{
struct Glyx_ExtensionMethods : ScriptObject
{
    // The characters before the first 0, or all of them when there is none
    // (the text never reads past the array). A null array raises the
    // runtime's null-reference error.
    static ScriptString* ArrayToString(ScriptArrayOf<char16_t>* chars);
    static bool CompareColor32(TevloEngine::Color32 a, TevloEngine::Color32 b);
    // Each component times `accuracy`, truncated toward zero, the same.
    static bool CompareVector3(TevloEngine::Vector3 v1, TevloEngine::Vector3 v2, int32_t accuracy);
    static bool CompareQuaternion(TevloEngine::Quaternion q1, TevloEngine::Quaternion q2, int32_t accuracy);
};

void RegisterExtensionMethodsClass(ScriptImage* image);
} // namespace Glyx
