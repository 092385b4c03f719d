#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

// The script library's text formatting: composite formats ("{0}",
// "{1:F3}", "{2,-8:N1}", "{{" and "}}") and the standard numeric formats,
// always with the invariant culture (point as decimal separator, comma as
// group separator), so printed values never depend on the machine's locale.
// Scripts reach it as TevloEngine.TevloString.Format; native code of the
// script library calls FormatComposite directly and skips the boxing.
namespace TevloEngine
{
struct FormatArg
{
    enum Kind : uint8_t
    {
        kSingle,
        kDouble,
        kInt,
        kUInt,
        kText,
    };
    Kind kind = kText;
    // Bytes of an integer's own type: hexadecimal shows a negative value in
    // that many bytes of two's complement.
    uint8_t size = 8;
    float single = 0.0f;
    double real = 0.0;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    std::string_view text;

    static FormatArg Single(float v)
    {
        FormatArg a;
        a.kind = kSingle;
        a.single = v;
        return a;
    }
    static FormatArg Double(double v)
    {
        FormatArg a;
        a.kind = kDouble;
        a.real = v;
        return a;
    }
    static FormatArg Int(int64_t v, uint8_t bytes = 8)
    {
        FormatArg a;
        a.kind = kInt;
        a.integer = v;
        a.size = bytes;
        return a;
    }
    static FormatArg UInt(uint64_t v)
    {
        FormatArg a;
        a.kind = kUInt;
        a.unsignedInteger = v;
        return a;
    }
    static FormatArg Text(std::string_view v)
    {
        FormatArg a;
        a.kind = kText;
        a.text = v;
        return a;
    }
};

enum class FormatError
{
    kNone,
    // A brace out of place or a malformed item.
    kBadFormat,
    // An item refers to an argument that is not there.
    kBadIndex,
    // A numeric format the value's kind does not support.
    kBadSpecifier,
};

// One value with a standard numeric format: F, N, E, G, R (floating point
// only), D and X (integers only), each with an optional precision of up to
// two digits; an empty format is "G". Numbers round half away from zero on
// the value's exact binary magnitude; a result that rounds to zero carries
// no minus sign. Text ignores the format. NaN, "Infinity", "-Infinity".
FormatError FormatValue(const FormatArg& value, std::string_view format, std::string& out);
// Appends the composite formatting of `format` to `out`; on an error `out`
// holds what was formatted before it.
FormatError FormatComposite(std::string_view format, const FormatArg* args, int count, std::string& out);

// The composite formatting as a new script string; raises
// System.FormatException (script code only) on a malformed format.
ScriptString* FormatToScriptString(std::string_view format, const FormatArg* args, int count);
// A float with a script-supplied format, as float.ToString(format) does;
// raises System.FormatException for a format the runtime does not know.
std::string FormatSingleChecked(float value, ScriptString* format);

struct TevloString : ScriptObject
{
    // Boxed numbers format as numbers, strings as themselves, null as
    // nothing, and any other object through its ToString().
    static ScriptString* Format(ScriptString* format, ScriptArrayOf<ScriptObject*>* args);
};
} // namespace TevloEngine
