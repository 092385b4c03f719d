/*
 * Checks string formatting at three levels: one value under one specifier, a composite string with
 * items, braces and alignment, and the script-facing Format with boxed arguments. The first two
 * report failure through a FormatError result, while the last raises a script exception. Expected
 * texts are compared exactly, so a change in rounding, digit count or exponent width fails the row
 * concerned.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/TevloString.h"

using TevloEngine::FormatArg;
using TevloEngine::FormatComposite;
using TevloEngine::FormatError;
using TevloEngine::FormatValue;

namespace
{
// For values that must format without error. The EXPECT does not stop the test, so after a failure
// the caller still compares whatever text was written.
std::string Format(const FormatArg& value, const char* format)
{
    std::string out;
    EXPECT_EQ(FormatValue(value, format, out), FormatError::kNone) << format;
    return out;
}
} // namespace

TEST(TevloString, NumbersUnderEachStandardFormat)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Integers carry a size in bytes that shows in hexadecimal: Int(-1, 4) gives the eight
        // digits ffffffff, while Int(-2) without a size gives sixteen.
        FormatArg value;
        const char* format;
        // Under F the digits come from the exact binary value. The float nearest to 1e20 is
        // 100000002004087734272, and it is printed in full instead of being filled up with zeros.
        const char* expected;
    };
    // F without a precision means two decimals, so 1.5 gives 1.50. G keeps 7 significant digits
    // for a float and 15 for a double: 12345678 becomes 1.234568E+07, whereas R prints 16777216 in
    // full. Exponents have at least three digits under E but two under G. N groups after rounding,
    // so -999.5 under N0 becomes -1,000. Text ignores the specifier.
    const Case cases[] = {
        {FormatArg::Single(1.0f), "F1", "1.0"},
        {FormatArg::Single(2.5f), "F0", "3"},
        {FormatArg::Single(-2.5f), "F0", "-3"},
        // Halves round away from zero on the exact value: 0.25 and 0.35f
        // (which is just below 0.35) differ.
        {FormatArg::Single(0.25f), "F1", "0.3"},
        {FormatArg::Single(0.35f), "F1", "0.3"},
        {FormatArg::Single(0.95f), "F1", "0.9"},
        {FormatArg::Single(9.96f), "F1", "10.0"},
        {FormatArg::Single(0.5f), "F3", "0.500"},
        {FormatArg::Single(1.0f / 3.0f), "F5", "0.33333"},
        {FormatArg::Single(123456.789f), "F2", "123456.79"},
        {FormatArg::Single(1e20f), "F1", "100000002004087734272.0"},
        {FormatArg::Single(0.00004f), "F4", "0.0000"},
        // Nothing left after rounding: no minus sign, for -0 as well.
        {FormatArg::Single(-0.04f), "F1", "0.0"},
        {FormatArg::Single(-0.0f), "F1", "0.0"},
        {FormatArg::Single(-0.06f), "F1", "-0.1"},
        {FormatArg::Single(std::nanf("")), "F1", "NaN"},
        {FormatArg::Single(inf), "F3", "Infinity"},
        {FormatArg::Single(-inf), "F3", "-Infinity"},
        {FormatArg::Single(1.5f), "F", "1.50"},
        {FormatArg::Single(1234567.5f), "N1", "1,234,567.5"},
        {FormatArg::Single(-999.5f), "N0", "-1,000"},
        {FormatArg::Single(12345.678f), "E2", "1.23E+004"},
        {FormatArg::Single(0.000123f), "e3", "1.230e-004"},
        {FormatArg::Single(0.0f), "E1", "0.0E+000"},
        {FormatArg::Single(0.1f), "", "0.1"},
        {FormatArg::Single(1.0f / 3.0f), "G", "0.3333333"},
        {FormatArg::Single(1e-5f), "G", "1E-05"},
        {FormatArg::Single(12345678.0f), "G", "1.234568E+07"},
        {FormatArg::Single(100.0f), "G", "100"},
        {FormatArg::Single(0.0001f), "G", "0.0001"},
        {FormatArg::Single(0.1f), "R", "0.1"},
        {FormatArg::Single(16777216.0f), "R", "16777216"},
        {FormatArg::Double(0.1), "G", "0.1"},
        {FormatArg::Double(1.0 / 3.0), "G", "0.333333333333333"},
        {FormatArg::Int(-42), "", "-42"},
        {FormatArg::Int(7), "D3", "007"},
        {FormatArg::Int(255), "X", "FF"},
        {FormatArg::Int(-1, 4), "x", "ffffffff"},
        {FormatArg::Int(-2), "X", "FFFFFFFFFFFFFFFE"},
        {FormatArg::UInt(255), "F2", "255.00"},
        {FormatArg::UInt(1234567), "N0", "1,234,567"},
        {FormatArg::Text("plain"), "F3", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.format), c.expected) << c.format << " " << c.expected;
}

// D and R are known letters but belong to the other kind of number: D is accepted for integers and
// R for floats. The other rows have an unknown letter, text after the precision and a precision
// that is too large.
TEST(TevloString, SpecifierNotValidForTheValue)
{
    std::string out;
    EXPECT_EQ(FormatValue(FormatArg::Single(1.0f), "D2", out), FormatError::kBadSpecifier);
    EXPECT_EQ(FormatValue(FormatArg::Single(1.0f), "Q", out), FormatError::kBadSpecifier);
    EXPECT_EQ(FormatValue(FormatArg::Single(1.0f), "F1x", out), FormatError::kBadSpecifier);
    EXPECT_EQ(FormatValue(FormatArg::Single(1.0f), "F100", out), FormatError::kBadSpecifier);
    EXPECT_EQ(FormatValue(FormatArg::Int(1), "R", out), FormatError::kBadSpecifier);
}

TEST(TevloString, CompositeItemsBracesAndAlignment)
{
    // Valid indexes are 0 to 2. Index 3 is out of range, and 99999999999, which does not fit in 32
    // bits, has to be reported as a bad index too instead of wrapping round to a valid one.
    const FormatArg args[] = {FormatArg::Single(1.0f), FormatArg::Single(2.0f), FormatArg::Text("ab")};
    struct Case
    {
        const char* format;
        FormatError error;
        const char* expected;
    };
    // Doubled braces stand for one literal brace, so "{{{0}}}" reads as "{{", "{0}", "}}" and
    // gives "{1}". A width pads on the left and a negative width on the right. The specifier is
    // applied before the padding: "{0,6:F2}" first makes "1.00" and then adds two spaces.
    const Case cases[] = {
        {"({0:F1}, {1:F1})", FormatError::kNone, "(1.0, 2.0)"},
        {"{1}{0}{1}", FormatError::kNone, "212"},
        {"{{{0}}}", FormatError::kNone, "{1}"},
        {"[{2,4}]", FormatError::kNone, "[  ab]"},
        {"[{2,-4}]", FormatError::kNone, "[ab  ]"},
        {"[{0,6:F2}]", FormatError::kNone, "[  1.00]"},
        {"no items", FormatError::kNone, "no items"},
        {"{3}", FormatError::kBadIndex, ""},
        {"{99999999999}", FormatError::kBadIndex, ""},
        {"{0", FormatError::kBadFormat, ""},
        {"{a}", FormatError::kBadFormat, ""},
        {"{}", FormatError::kBadFormat, ""},
        {"}", FormatError::kBadFormat, ""},
        {"{0:F1{}", FormatError::kBadFormat, ""},
        {"{0,}", FormatError::kBadFormat, ""},
        {"{0:Z}", FormatError::kBadSpecifier, ""},
    };
    for (const Case& c : cases)
    {
        std::string out;
        FormatError e = FormatComposite(c.format, args, 3, out);
        EXPECT_EQ(e, c.error) << c.format;
        // The text is compared only on success; this test sets no rule for what `out` holds after
        // an error.
        if (c.error == FormatError::kNone)
        {
            EXPECT_EQ(out, c.expected) << c.format;
        }
    }
}

TEST(TevloString, ScriptFormatTakesBoxedArguments)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptArray* args = ScriptArrayNew(corlib.objectClass, 5);
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so F1 rounds it away from zero
    // to 2.3.
    float f = 2.25f;
    int32_t i = -3;
    uint8_t b = 200;
    // Boxing reads the value through its address, so the type of each variable has to match the
    // class given: float for Single, int32_t for Int32, uint8_t for Byte.
    ScriptArraySetReference(args, 0, ScriptValueBox(corlib.singleClass, &f));
    ScriptArraySetReference(args, 1, ScriptValueBox(corlib.int32Class, &i));
    ScriptArraySetReference(args, 2, ScriptValueBox(corlib.byteClass, &b));
    ScriptArraySetReference(args, 3, ScriptStringNew("text"));
    // Slot 4 stays null and formats as nothing.
    ScriptString* s = TevloEngine::TevloString::Format(ScriptStringNew("{0:F1}|{1}|{2:D4}|{3}|{4}|"),
        static_cast<ScriptArrayOf<ScriptObject*>*>(args));
    EXPECT_STREQ(ScriptStringToUtf8(s).c_str(), "2.3|-3|0200|text||");

    // With a single argument, index 1 is just past the end. The message is searched for inside the
    // text because RaisedBy puts the exception's class name in front of it.
    const std::string raised = RaisedBy([&] {
        TevloEngine::TevloString::Format(ScriptStringNew("{1}"), static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(corlib.objectClass, 1)));
    });
    EXPECT_NE(raised.find("Index (zero based) must be greater than or equal to zero and less than the size of the argument list."),
        std::string::npos)
        << raised;
}
