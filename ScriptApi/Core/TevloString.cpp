/*
 * Turns script values into text by composite format strings such as "{0,8:F2}".
 * TevloString::Format converts the script objects to FormatArg values, FormatComposite walks the
 * format string, and FormatValue sends each item to the floating or the integer formatter.
 * Floating values are expanded to decimal digits, rounded on those digits and then laid out as
 * fixed, scientific or general text, with the sign added last. Results are appended to a string
 * the caller owns. Failures travel up as FormatError codes, and the functions that serve scripts
 * turn them into raised exceptions.
 */
#include "ScriptApi/Core/TevloString.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine
{
namespace
{
// The significant decimal digits of a non-negative finite value and the
// exponent of the first one (value = d0.d1d2... x 10^exponent). Enough
// digits are asked for that the rounding below sees the exact expansion of
// every float and of doubles far beyond the precisions a format can ask.
struct Decimal
{
    std::string digits;
    // Rounding may raise this by one when a carry runs past the first digit, so layout code must
    // read it after RoundToDigits, not before.
    int exponent = 0;
    // Kept apart from the digits because zero has no first significant digit to give an exponent;
    // code that sets it also leaves digits as "0" and exponent at 0.
    bool zero = true;
};

// Expects a finite value that is not negative: it reads the digits back from printf's scientific
// text, so 1234.5 gives digits "12345000..." and exponent 3.
Decimal ToDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0.0)
    {
        d.digits = "0";
        return d;
    }
    // One leading digit, the point, 110 decimals and the exponent come to under 120 characters, so
    // the text is never cut.
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "%.110e", magnitude);
    const char* p = buffer;
    // Only digits are collected, so whatever character stands for the decimal point is skipped;
    // the loop stops at 'e' to keep the exponent's digits out.
    for (; *p != 'e' && *p != 0; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    d.zero = false;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero: the digit
// after the cut decides alone, since a tie rounds up like everything above it.
void RoundToDigits(Decimal& d, int keep)
{
    if (d.zero)
        return;
    // The cut lies at least one place above the first digit, so the value is below a tenth of the
    // last kept place and becomes zero. With no decimals, 0.04 has exponent -2 and keep is -1.
    if (keep < 0)
    {
        d = Decimal();
        d.digits = "0";
        return;
    }
    if (keep >= int(d.digits.size()))
        return;
    // Must be read before the resize drops this digit. keep may be 0 here, in which case the first
    // digit itself decides.
    bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up)
    {
        // Carries leftwards through nines; i ends at -1 when no kept digit could absorb the carry.
        int i = keep - 1;
        for (; i >= 0; --i)
        {
            if (d.digits[size_t(i)] == '9')
                d.digits[size_t(i)] = '0';
            else
            {
                ++d.digits[size_t(i)];
                break;
            }
        }
        // The carry left the number, so a new leading 1 moves the exponent up: 9.99 kept to two
        // digits goes from "99" to "00" to "100" with exponent 1. With keep 0 the string is empty
        // and becomes "1", which is how 0.6 rounds to 1. The digits may thus be one longer than
        // keep.
        if (i < 0)
        {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    bool allZero = true;
    for (char c : d.digits)
        allZero = allZero && c == '0';
    // Keep 0 without a carry leaves no digits, so the value is put back into the one form used for
    // zero.
    if (d.digits.empty() || allZero)
    {
        d = Decimal();
        d.digits = "0";
    }
}

// Positions outside the stored digits read as '0', which lets the layout code ask for leading and
// trailing zeros without range checks of its own.
char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && index < int(d.digits.size()) ? d.digits[size_t(index)] : '0';
}

// Takes plain digits without sign or point. A comma goes where a multiple of three digits remains:
// "1234567" gets one before the 2 and one before the 5, and i > 0 prevents a leading comma in
// "123456".
std::string Grouped(const std::string& integer)
{
    std::string out;
    int n = int(integer.size());
    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(integer[size_t(i)]);
    }
    return out;
}

// Fixed point with `decimals` places; the sign is left to the caller.
std::string Fixed(double magnitude, int decimals, bool group)
{
    Decimal d = ToDecimal(magnitude);
    // There are exponent + 1 digits before the point, so this cuts right after the last wanted
    // decimal: 1234.5 with two decimals keeps 3 + 1 + 2 = 6 digits. For values below 1 the sum can
    // be zero or negative, which RoundToDigits accepts.
    RoundToDigits(d, d.exponent + 1 + decimals);
    std::string integer;
    if (d.zero || d.exponent < 0)
        integer = "0";
    else
        for (int i = 0; i <= d.exponent; ++i)
            integer.push_back(DigitAt(d, i));
    std::string out = group ? Grouped(integer) : integer;
    if (decimals > 0)
    {
        out.push_back('.');
        // Decimal k sits k places after the units digit. For 0.05 the exponent is -2, so k = 1
        // asks for index -1 and gets '0', and k = 2 gets the 5.
        for (int k = 1; k <= decimals; ++k)
            out.push_back(d.zero ? '0' : DigitAt(d, d.exponent + k));
    }
    return out;
}

// minDigits only pads: an exponent of 5 gives "E+005" with three digits and "E+05" with two, while
// 300 is written in full either way.
std::string ExponentText(int exponent, int minDigits, char e)
{
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (int(digits.size()) < minDigits)
        digits.insert(digits.begin(), '0');
    return std::string(1, e) + (exponent < 0 ? '-' : '+') + digits;
}

std::string Scientific(double magnitude, int decimals, char e)
{
    Decimal d = ToDecimal(magnitude);
    // One digit stands before the point, hence decimals + 1. Since a carry has already moved the
    // exponent, 9.99 with one decimal comes out as 1.0E+001.
    RoundToDigits(d, decimals + 1);
    std::string out(1, DigitAt(d, 0));
    if (decimals > 0)
    {
        out.push_back('.');
        for (int k = 1; k <= decimals; ++k)
            out.push_back(DigitAt(d, k));
    }
    return out + ExponentText(d.zero ? 0 : d.exponent, 3, e);
}

// General: the shorter of fixed and scientific for `precision` significant
// digits, trailing zeros dropped.
std::string General(double magnitude, int precision, char e)
{
    Decimal d = ToDecimal(magnitude);
    RoundToDigits(d, precision);
    int last = int(d.digits.size()) - 1;
    while (last > 0 && d.digits[size_t(last)] == '0')
        --last;
    std::string significant = d.digits.substr(0, size_t(last + 1));
    if (d.zero)
        return "0";
    // The rounded exponent chooses the layout. With precision 7, 1234567 has exponent 6 and stays
    // fixed, while 12345678 has exponent 7 and becomes 1.234568E+07. At the small end 0.00012
    // stays fixed and 0.000012 becomes 1.2E-05.
    if (d.exponent > -5 && d.exponent < precision)
    {
        std::string out;
        if (d.exponent < 0)
        {
            out = "0.";
            out.append(size_t(-d.exponent - 1), '0');
            out += significant;
            return out;
        }
        // Integer digits come from d because significant has lost its trailing zeros: 1200 has
        // significant "12" but must still print four digits.
        for (int i = 0; i <= d.exponent; ++i)
            out.push_back(DigitAt(d, i));
        if (int(significant.size()) > d.exponent + 1)
            out += "." + significant.substr(size_t(d.exponent + 1));
        return out;
    }
    std::string out(1, significant[0]);
    if (significant.size() > 1)
        out += "." + significant.substr(1);
    return out + ExponentText(d.exponent, 2, e);
}

// Splits a specifier into its letter and up to two digits, so a precision is at most 99. A
// precision of -1 means none was given and lets the caller pick its default; an empty specifier
// counts as plain G. Whether the letter is known is left to the caller.
bool ParseSpecifier(std::string_view format, char& letter, int& precision)
{
    if (format.empty())
    {
        letter = 'G';
        precision = -1;
        return true;
    }
    letter = format[0];
    precision = -1;
    if (format.size() > 3)
        return false;
    if (format.size() > 1)
    {
        precision = 0;
        for (size_t i = 1; i < format.size(); ++i)
        {
            if (format[i] < '0' || format[i] > '9')
                return false;
            precision = precision * 10 + (format[i] - '0');
        }
    }
    return true;
}

FormatError FormatFloating(double v, bool isSingle, std::string_view format, std::string& out)
{
    char letter;
    int precision;
    if (!ParseSpecifier(format, letter, precision))
        return FormatError::kBadSpecifier;
    // NaN and the infinities must leave before the digit code, which would find no digits in their
    // printf text and print them as zero.
    if (std::isnan(v))
    {
        out += "NaN";
        return FormatError::kNone;
    }
    if (std::isinf(v))
    {
        out += v < 0 ? "-Infinity" : "Infinity";
        return FormatError::kNone;
    }
    double magnitude = std::fabs(v);
    std::string body;
    switch (letter)
    {
    case 'F':
    case 'f':
        body = Fixed(magnitude, precision < 0 ? 2 : precision, false);
        break;
    case 'N':
    case 'n':
        body = Fixed(magnitude, precision < 0 ? 2 : precision, true);
        break;
    case 'E':
    case 'e':
        body = Scientific(magnitude, precision < 0 ? 6 : precision, letter);
        break;
    case 'G':
    case 'g':
        body = General(magnitude, precision <= 0 ? (isSingle ? 7 : 15) : precision, letter == 'g' ? 'e' : 'E');
        break;
    case 'R':
    case 'r':
    {
        // The shortest text that reads back as the same value.
        int shortest = isSingle ? 7 : 15, longest = isSingle ? 9 : 17;
        // Tries rising precisions until the text parses back to the same value. The double 0.1 +
        // 0.2 gives 0.3 at 15 and 16 digits, which does not match, and stops at 17 with
        // 0.30000000000000004. The upper limits, 9 and 17, are enough for any float or double.
        for (int p = shortest; p <= longest; ++p)
        {
            body = General(magnitude, p, 'E');
            double back = std::strtod(body.c_str(), nullptr);
            if (isSingle ? float(back) == float(magnitude) : back == magnitude)
                break;
        }
        break;
    }
    default:
        return FormatError::kBadSpecifier;
    }
    // The sign depends on the rounded text, not on the value alone: -0.001 with F2 has the body
    // "0.00" and is written without a minus.
    bool allZero = true;
    for (char c : body)
        allZero = allZero && (c == '0' || c == '.' || c == ',');
    if (v < 0 && !allZero)
        out.push_back('-');
    out += body;
    return FormatError::kNone;
}

// Takes sign and magnitude separately so that the lowest 64-bit value fits. bytes is the width of
// the source type and matters only for negative numbers in hexadecimal.
FormatError FormatInteger(bool negative, uint64_t magnitude, int bytes, std::string_view format, std::string& out)
{
    char letter;
    int precision;
    if (!ParseSpecifier(format, letter, precision))
        return FormatError::kBadSpecifier;
    std::string body;
    switch (letter)
    {
    case 'D':
    case 'd':
        body = std::to_string(magnitude);
        // Padding is applied before the sign is added, so it counts digits only: -5 with D3 gives
        // "-005".
        while (int(body.size()) < precision)
            body.insert(body.begin(), '0');
        break;
    case 'X':
    case 'x':
    {
        if (negative)
        {
            // Rebuilds the two's complement pattern and cuts it to the type's width, so a 4-byte
            // -1 prints FFFFFFFF and not sixteen digits. Eight bytes skip the mask, since shifting
            // a 64-bit value by 64 is undefined.
            magnitude = uint64_t(0) - magnitude;
            if (bytes < 8)
                magnitude &= (uint64_t(1) << (bytes * 8)) - 1;
        }
        // The bit pattern already carries the sign, so no minus may be added below.
        negative = false;
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), letter == 'X' ? "%llX" : "%llx", static_cast<unsigned long long>(magnitude));
        body = buffer;
        while (int(body.size()) < precision)
            body.insert(body.begin(), '0');
        break;
    }
    case 'G':
    case 'g':
        body = std::to_string(magnitude);
        break;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
    {
        int decimals = precision < 0 ? 2 : precision;
        // Works on the integer's own digits and appends zeros, which keeps large values exact
        // where a detour through double would round them.
        std::string integer = std::to_string(magnitude);
        body = (letter == 'N' || letter == 'n') ? Grouped(integer) : integer;
        if (decimals > 0)
            body += "." + std::string(size_t(decimals), '0');
        break;
    }
    case 'E':
    case 'e':
        body = Scientific(double(magnitude), precision < 0 ? 6 : precision, letter);
        break;
    default:
        return FormatError::kBadSpecifier;
    }
    if (negative && magnitude != 0)
        out.push_back('-');
    out += body;
    return FormatError::kNone;
}
} // namespace

// Appends to out and leaves what is already there. Text arguments are copied as they are, and
// their specifier is not looked at.
FormatError FormatValue(const FormatArg& value, std::string_view format, std::string& out)
{
    switch (value.kind)
    {
    case FormatArg::kSingle:
        return FormatFloating(double(value.single), true, format, out);
    case FormatArg::kDouble:
        return FormatFloating(value.real, false, format, out);
    case FormatArg::kInt:
    {
        bool negative = value.integer < 0;
        // Negating in unsigned arithmetic avoids the signed overflow that -value would hit for the
        // lowest 64-bit integer; here it yields 2^63.
        uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value.integer) : uint64_t(value.integer);
        return FormatInteger(negative, magnitude, value.size, format, out);
    }
    case FormatArg::kUInt:
        return FormatInteger(false, value.unsignedInteger, 8, format, out);
    case FormatArg::kText:
        out += value.text;
        return FormatError::kNone;
    }
    return FormatError::kBadSpecifier;
}

// Copies literal text, turns doubled braces into single ones and replaces each item by its
// formatted argument. On an error it returns at once, and out keeps what was appended up to then,
// so callers should use out only after kNone.
FormatError FormatComposite(std::string_view format, const FormatArg* args, int count, std::string& out)
{
    size_t i = 0;
    const size_t n = format.size();
    while (i < n)
    {
        char c = format[i];
        if (c == '}')
        {
            if (i + 1 < n && format[i + 1] == '}')
            {
                out.push_back('}');
                i += 2;
                continue;
            }
            return FormatError::kBadFormat;
        }
        if (c != '{')
        {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{')
        {
            out.push_back('{');
            i += 2;
            continue;
        }
        // {index[,alignment][:format]}
        ++i;
        // The index must follow the brace directly: "{ 0}" is rejected, while spaces after the
        // number are accepted.
        if (i >= n || format[i] < '0' || format[i] > '9')
            return FormatError::kBadFormat;
        int64_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9')
        {
            index = index * 10 + (format[i] - '0');
            // Checked on each digit, so a long run of digits cannot overflow the accumulator.
            if (index > 1000000)
                return FormatError::kBadIndex;
            ++i;
        }
        while (i < n && format[i] == ' ')
            ++i;
        int64_t alignment = 0;
        if (i < n && format[i] == ',')
        {
            ++i;
            while (i < n && format[i] == ' ')
                ++i;
            bool left = i < n && format[i] == '-';
            if (left)
                ++i;
            if (i >= n || format[i] < '0' || format[i] > '9')
                return FormatError::kBadFormat;
            while (i < n && format[i] >= '0' && format[i] <= '9')
            {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment > 1000000)
                    return FormatError::kBadFormat;
                ++i;
            }
            if (left)
                alignment = -alignment;
            while (i < n && format[i] == ' ')
                ++i;
        }
        // Stays empty when the item has no colon, which ParseSpecifier reads as the general
        // format; "{0:}" ends up the same.
        std::string_view itemFormat;
        if (i < n && format[i] == ':')
        {
            size_t start = ++i;
            while (i < n && format[i] != '}')
            {
                if (format[i] == '{')
                    return FormatError::kBadFormat;
                ++i;
            }
            itemFormat = format.substr(start, i - start);
        }
        if (i >= n || format[i] != '}')
            return FormatError::kBadFormat;
        ++i;
        // Checked only once the item has been read to its closing brace, so a malformed item is
        // normally reported as a bad format even if its index is also out of range.
        if (index >= count)
            return FormatError::kBadIndex;
        // Built separately because left padding needs the finished length before anything is
        // written: "42" in "{0,5}" gets three spaces in front, and in "{0,-5}" three behind. A
        // longer item is never cut.
        std::string item;
        FormatError e = FormatValue(args[index], itemFormat, item);
        if (e != FormatError::kNone)
            return e;
        size_t width = size_t(alignment < 0 ? -alignment : alignment);
        if (alignment > 0 && item.size() < width)
            out.append(width - item.size(), ' ');
        out += item;
        if (alignment < 0 && item.size() < width)
            out.append(width - item.size(), ' ');
    }
    return FormatError::kNone;
}

namespace
{
// Does not return, so callers can go on below the call as if the formatting had succeeded.
[[noreturn]] void RaiseFormatError(FormatError e)
{
    const char* message = e == FormatError::kBadIndex
                              ? "Index (zero based) must be greater than or equal to zero and less than the size of the argument list."
                          : e == FormatError::kBadSpecifier ? "Format specifier was invalid."
                                                            : "Input string was not in a correct format.";
    ScriptRaiseCorlib("System", "FormatException", message);
}
} // namespace

// Text built before an error is dropped with the local string, so a script sees either the whole
// result or an exception.
ScriptString* FormatToScriptString(std::string_view format, const FormatArg* args, int count)
{
    std::string out;
    FormatError e = FormatComposite(format, args, count, out);
    if (e != FormatError::kNone)
        RaiseFormatError(e);
    return ScriptStringNewWithLength(out.data(), out.size());
}

// Applies a bare specifier such as "F2" to one float, without braces. The converted text is held
// in a local because the view passed to FormatValue points into it.
std::string FormatSingleChecked(float value, ScriptString* format)
{
    RtString text = ScriptStringToUtf8(format);
    std::string out;
    FormatError e = FormatValue(FormatArg::Single(value), std::string_view(text.c_str()), out);
    if (e != FormatError::kNone)
        RaiseFormatError(e);
    return out;
}

ScriptString* TevloString::Format(ScriptString* format, ScriptArrayOf<ScriptObject*>* args)
{
    if (format == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: format");
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    const int count = int(ScriptArrayLength(args));
    std::vector<FormatArg> values(static_cast<size_t>(count));
    // The texts the string views of `values` point into.
    std::vector<std::string> texts(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
    {
        ScriptObject* o = args->Data()[k];
        FormatArg& a = values[size_t(k)];
        // A null entry keeps the FormatArg the vector was built with; it must be skipped before
        // its class is read.
        if (o == nullptr)
            continue;
        // Classes are compared exactly, and the unboxed pointer is read only in the branch that
        // matches its type. The signed types below 64 bits pass their size so that negative
        // hexadecimal output gets the right width; whatever matches no numeric class becomes text.
        ScriptClass* klass = o->klass;
        void* v = ScriptObjectUnbox(o);
        if (klass == corlib.singleClass)
            a = FormatArg::Single(*static_cast<float*>(v));
        else if (klass == corlib.doubleClass)
            a = FormatArg::Double(*static_cast<double*>(v));
        else if (klass == corlib.int32Class)
            a = FormatArg::Int(*static_cast<int32_t*>(v), 4);
        else if (klass == corlib.int64Class)
            a = FormatArg::Int(*static_cast<int64_t*>(v));
        else if (klass == corlib.int16Class)
            a = FormatArg::Int(*static_cast<int16_t*>(v), 2);
        else if (klass == corlib.sbyteClass)
            a = FormatArg::Int(*static_cast<int8_t*>(v), 1);
        else if (klass == corlib.byteClass)
            a = FormatArg::UInt(*static_cast<uint8_t*>(v));
        else if (klass == corlib.uint16Class)
            a = FormatArg::UInt(*static_cast<uint16_t*>(v));
        else if (klass == corlib.uint32Class)
            a = FormatArg::UInt(*static_cast<uint32_t*>(v));
        else if (klass == corlib.uint64Class)
            a = FormatArg::UInt(*static_cast<uint64_t*>(v));
        else
        {
            ScriptString* s = nullptr;
            if (klass == corlib.stringClass)
                s = static_cast<ScriptString*>(o);
            else if (ScriptMethod* toString = ScriptClassFindMethod(klass, "ToString", 0, kScriptFindInstance))
            {
                // The method found by name is resolved against the object first, so an override in
                // its own class is the one that runs. An exception thrown by it is raised again
                // here, and no text is produced.
                ScriptObject* exception = nullptr;
                ScriptObject* result = ScriptRuntimeInvoke(ScriptObjectGetVirtualMethod(o, toString), o, nullptr, &exception);
                if (exception != nullptr)
                    ScriptRaise(exception);
                s = static_cast<ScriptString*>(result);
            }
            // Falls back to the class name when there is no ToString or it returns null. The
            // assignment copies the characters while the temporary UTF-8 string still exists, and
            // it has to come before the view is taken on the next line.
            texts[size_t(k)] = s != nullptr ? ScriptStringToUtf8(s).c_str() : klass->fullName.c_str();
            a = FormatArg::Text(texts[size_t(k)]);
        }
    }
    // Held in a local so that the view into its characters stays valid for the whole formatting
    // call.
    RtString f = ScriptStringToUtf8(format);
    return FormatToScriptString(std::string_view(f.c_str()), values.data(), count);
}
} // namespace TevloEngine
