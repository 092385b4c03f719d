#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Gradient.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

// Engine values that script fields hold through managed wrappers, with the
// serialized forms script fields use for them.

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;
};

struct GUIStyleState
{
    // Instance ID of the background Texture2D.
    int32_t m_Background = 0;
    ColorRGBAf m_TextColor;
};

// The members of an immediate-mode GUI style that serialization moves; the
// GUI module builds its behaviour on this record.
struct GUIStyle
{
    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    // Instance ID of the font.
    int32_t m_Font = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = false;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = false;
    bool m_StretchHeight = false;
};

// Serialized forms. Reads bound every count by the bytes left.
// A string: int32 byte count, the bytes; no alignment.
void ReadCoreString(BinaryReadTransfer& transfer, std::string& out);
void WriteCoreString(BinaryWriteTransfer& transfer, const std::string& text);
void ReadRectOffset(RectOffset& value, BinaryReadTransfer& transfer);
void WriteRectOffset(const RectOffset& value, BinaryWriteTransfer& transfer);
void DescribeRectOffset(TypeTreeTransfer& transfer);
void ReadGUIStyle(GUIStyle& style, BinaryReadTransfer& transfer);
void WriteGUIStyle(const GUIStyle& style, BinaryWriteTransfer& transfer);
void DescribeGUIStyle(TypeTreeTransfer& transfer);
// The nine references: the eight backgrounds in state order, then the font.
void RemapGUIStyle(GUIStyle& style, ReferenceRemapTransfer& transfer);
void ReadAnimationCurve(AnimationCurve& curve, BinaryReadTransfer& transfer);
void WriteAnimationCurve(const AnimationCurve& curve, BinaryWriteTransfer& transfer);
void DescribeAnimationCurve(TypeTreeTransfer& transfer);
void ReadGradient(Gradient& gradient, BinaryReadTransfer& transfer);
void WriteGradient(const Gradient& gradient, BinaryWriteTransfer& transfer);
void DescribeGradient(TypeTreeTransfer& transfer);

// Fewest stream bytes one value takes.
constexpr size_t kMinimumSerializedAnimationCurveSize = 12;
constexpr size_t kMinimumSerializedGradientSize = 66;
constexpr size_t kMinimumSerializedRectOffsetSize = 16;
constexpr size_t kMinimumSerializedGUIStyleSize = 4 + 8 * 24 + 4 * 16 + 8 + 12 + 4 + 8 + 16 + 4;

// A managed wrapper holds the pointer to its engine value in its first field.
// A null slot first gets a new wrapper of `klass` made with its parameterless
// constructor; the copy goes out of or into the wrapper's engine value.
template<class T>
void GetWrappedEngineValue(ScriptingClassPtr klass, ScriptingObjectPtr& slot, T& out);
template<class T>
void SetWrappedEngineValue(ScriptingClassPtr klass, const T& value, ScriptingObjectPtr& slot);

// A new object of a class with its parameterless constructor run (what it
// throws is logged); null when none can be made.
ScriptingObjectPtr NewScriptObjectWithConstructor(ScriptingClassPtr klass);
