/*
 * Checks how script text becomes character buffers, first through number formatting and then
 * through conversion of strings, counted character arrays and integers. The formatting tests run
 * text and float arguments through one shared record, so the order of calls decides whether a call
 * does work or returns early. The failure test goes through a component's SetText by name and
 * looks at the state left behind an exception. The conversion tests pass a small buffer that the
 * call may replace with a larger one, then read it up to its closing 0.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Libraries/Glyphwell/Tests/ScriptCall.h"

using namespace Glyx;

namespace
{
std::string Narrow(const char16_t* s, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; ++i)
        out += s[i] < 128 ? char(s[i]) : '?';
    return out;
}

// Keeps record, output and length between Run calls, so a second Run sees what the first recorded.
// A test that needs a fresh start makes a new Formatter.
struct Formatter
{
    TextFormatRecord record{nullptr, 0.0f, 0.0f, 0.0f};
    ScriptArrayOf<char16_t>* out = NewArray<char16_t>(kInputCharArrayLength);
    int32_t length = 0;

    bool Run(const std::string& text, float a0, float a1 = 255.0f, float a2 = 255.0f)
    {
        return FormatTextWithArguments(ScriptStringNew(text.c_str()), a0, a1, a2, record, out, length);
    }
    std::string Text() const { return Narrow(out->Data(), length); }
};

// Reads up to the first 0, so the buffer must be terminated. A line feed shows as '|' and a tab as
// '>', which tells a converted escape from a backslash left in the text.
std::string Buffer(ScriptArrayOf<int32_t>* chars)
{
    std::string out;
    for (int32_t i = 0; chars->Data()[i] != 0; ++i)
        out += chars->Data()[i] == 10 ? '|' : (chars->Data()[i] == 9 ? '>' : char(chars->Data()[i]));
    return out;
}
} // namespace

TEST(TextInputBuffers, PlaceholdersPrintRoundedNumbers)
{
    // The precision is the character's distance from '0': ';' is 59, so 59 - 48 = 11. A
    // placeholder without one keeps the precision of the placeholder before it, so "{0:1} {1}"
    // gives "1.3 2.0". An index with no argument, such as {7}, prints nothing.
    struct Case
    {
        const char* text;
        float a0, a1;
        const char* expected;
    } cases[] = {
        {"{0}", 2.5f, 255.0f, "3"},
        {"The <#0050FF>count is: </color>{0}", 12.6f, 255.0f, "The <#0050FF>count is: </color>13"},
        {"{0:2}", 3.14159f, 255.0f, "3.14"},
        {"{0:2}", 9.999f, 255.0f, "10.00"},
        {"{0:2}", 0.125f, 255.0f, "0.12"},
        {"{0:2}", -0.001f, 255.0f, "-0.00"},
        {"{0}", -0.4f, 255.0f, "-0"},
        {"{0:1} {1}", 1.26f, 2.0f, "1.3 2.0"},
        {"a{7}b{7:3}c", 1.0f, 255.0f, "abc"},
        {"{0:2}</color> FPS \n{1:2} <#8080ff>MS", 59.94f, 16.68f, "59.94</color> FPS \n16.68 <#8080ff>MS"},
        // A '{' without room for its placeholder is text.
        {"x{0", 1.0f, 255.0f, "x{0"},
        {"x{", 1.0f, 255.0f, "x{"},
        {"{0:2", 1.0f, 255.0f, "{0:2"},
        // Above 9 decimals every one is printed, rounded at the ninth: ';'
        // asks for 11, 'B' for 18.
        {"{0:;}", 1.5f, 255.0f, "1.50000000000"},
        {"{0:;}", 0.25f, 255.0f, "0.25000000000"},
        {"{0:B}", 2.0f, 255.0f, "2.000000000000000000"},
        // Values past the 32-bit range saturate, NaN prints as 0.
        {"{0}", 1e20f, 255.0f, "2147483647"},
        {"{0}", -1e20f, 255.0f, "-2147483647"},
        {"{0:1}", std::numeric_limits<float>::quiet_NaN(), 255.0f, "0.0"},
    };
    for (const Case& c : cases)
    {
        Formatter f;
        ASSERT_TRUE(f.Run(c.text, c.a0, c.a1));
        EXPECT_EQ(f.Text(), c.expected) << c.text;
        EXPECT_EQ(f.out->Data()[f.length], 0);
    }
}

TEST(TextInputBuffers, RepeatsReturnEarlyAndTheRecordFollowsThePlaceholders)
{
    Formatter f;
    EXPECT_TRUE(f.Run("{0}", 7.0f));
    // False means the call was taken as a repeat.
    EXPECT_FALSE(f.Run("{0}", 7.0f));
    // Without {0} the recorded argument stays 7, so a repeat with 5 formats
    // again.
    EXPECT_TRUE(f.Run("none", 5.0f));
    EXPECT_FLOAT_EQ(f.record.old_arg0, 7.0f);
    EXPECT_TRUE(f.Run("none", 5.0f));
    EXPECT_FLOAT_EQ(f.record.old_arg1, 255.0f);
    // An empty text writes nothing.
    EXPECT_TRUE(f.Run("", 1.0f));
    EXPECT_EQ(f.length, 0);
}

// The failures a script sees from SetText, called by name on a component:
// the error named, what the record holds afterwards and what the character
// count keeps.
TEST(TextInputBuffers, SetTextFailuresRaiseAfterTheRecordTheWalkReached)
{
    struct Case
    {
        const char* name;
        std::string text; // "" stands for a null text
        const char* raised;
        // The setup call passes 7, 8 and 9 but names only {0}, so 7, 255, 255 is the state before
        // the failing call. In the overflow case 250 letters plus the eight digits of 1e7 exceed
        // 256 elements inside {1}: old1 is already 1e7, while {0} is not reached and old0 stays 7,
        // not 5. '/' lies one below '0', giving precision -1, and its argument is recorded before
        // the raise.
        float old0, old1, old2;
    } cases[] = {
        {"null text", "", "NullReferenceException", 7.0f, 255.0f, 255.0f},
        // 256 characters need a 257th element for the 0 after them.
        {"output of 256", std::string(256, 'a'), "IndexOutOfRangeException", 7.0f, 255.0f, 255.0f},
        {"overflow inside a number", std::string(250, 'a') + "{1}{0}", "IndexOutOfRangeException", 7.0f, 1e7f,
            255.0f},
        {"precision below '0'", "{2:/}", "IndexOutOfRangeException", 7.0f, 255.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* text = NewObject<Glyphwell>();
        text->Construct();
        text->SetText(ScriptStringNew("{0}"), 7.0f, 8.0f, 9.0f);
        // Cleared because the setup call is itself a change; otherwise the last check could not
        // show that the failing call marked nothing.
        text->isInputParsingRequired = text->havePropertiesChanged = false;
        const int32_t lengthBefore = text->m_charArray_Length;
        ScriptString* given = c.text.empty() ? nullptr : ScriptStringNew(c.text.c_str());
        float arg0 = 5.0f, arg1 = 1e7f, arg2 = 3.0f;
        void* args[] = {given, &arg0, &arg1, &arg2};
        std::string raised;
        GlyphwellTests::CallByName(text, "SetText", 4, args, &raised);
        // rfind from position 0 is a prefix test, so the message after the exception's name may
        // vary.
        EXPECT_EQ(raised.rfind(c.raised, 0), 0u) << raised;
        EXPECT_EQ(text->old_text, given);
        EXPECT_FLOAT_EQ(text->old_arg0, c.old0);
        EXPECT_FLOAT_EQ(text->old_arg1, c.old1);
        EXPECT_FLOAT_EQ(text->old_arg2, c.old2);
        EXPECT_EQ(text->m_charArray_Length, lengthBefore);
        EXPECT_FALSE(text->havePropertiesChanged);
    }
}

// 255 characters and their 0 fill the array exactly.
TEST(TextInputBuffers, TheLongestOutputFillsTheArray)
{
    Formatter f;
    // 252 letters and the three digits make 255.
    ASSERT_TRUE(f.Run(std::string(252, 'a') + "{0}", 123.0f));
    EXPECT_EQ(f.length, kInputCharArrayLength - 1);
    EXPECT_EQ(f.Text().substr(250), "aa123");
    EXPECT_EQ(f.out->Data()[kInputCharArrayLength - 1], 0);
}

TEST(TextInputBuffers, StringsBecomeTheCharacterBufferWithEscapesAndGrowth)
{
    // The 0 needs an element too, so 7 characters fit in 8 but 8 need 16. Up to 1024 the new size
    // is the next power of two above the length; 1500 gets 256 extra instead, 1756.
    struct Case
    {
        int32_t length;
        uintptr_t expectedSize;
    } growth[] = {{4, 8}, {7, 8}, {8, 16}, {1024, 2048}, {1500, 1756}};
    for (const Case& c : growth)
    {
        auto* chars = NewArray<int32_t>(8);
        StringToCharArray(ScriptStringNew(std::string(size_t(c.length), 'x').c_str()), chars);
        EXPECT_EQ(ScriptArrayLength(chars), c.expectedSize) << c.length;
        EXPECT_EQ(chars->Data()[c.length], 0);
    }
    auto* chars = NewArray<int32_t>(8);
    // Each doubled backslash is one character in the string. Only the n and t escapes convert; an
    // unknown escape and a trailing backslash stay as they are.
    StringToCharArray(ScriptStringNew("a\\nb\\tc\\x\\"), chars);
    EXPECT_EQ(Buffer(chars), "a|b>c\\x\\");
    ScriptArrayOf<int32_t>* kept = chars;
    StringToCharArray(nullptr, chars);
    EXPECT_EQ(chars, kept);
    StringToCharArray(ScriptStringNew(""), chars);
    EXPECT_EQ(chars->Data()[0], 0);
}

TEST(TextInputBuffers, CharacterArraysConvertTheirCountedPartOrAll)
{
    auto* source = NewArray<char16_t>(6);
    // Only six characters are copied, without the literal's 0, so the source array has no
    // terminator to stop at.
    const char16_t text[] = u"ab\\ncd";
    for (int i = 0; i < 6; ++i)
        source->Data()[i] = text[i];
    auto* buffer = NewArray<int32_t>(8);
    SetTextArrayToCharArray(source, 3, buffer); // the backslash is the last counted one
    EXPECT_EQ(Buffer(buffer), "ab\\");
    SetTextArrayToCharArray(source, 100, buffer); // never past the array
    EXPECT_EQ(Buffer(buffer), "ab|cd");
    ScriptArrayOf<int32_t>* kept = buffer;
    // A count of 0 leaves the earlier contents rather than emptying the buffer.
    SetTextArrayToCharArray(source, 0, buffer);
    EXPECT_EQ(Buffer(buffer), "ab|cd");
    EXPECT_FALSE(CharArrayToCharBuffer(NewArray<char16_t>(0), buffer));
    EXPECT_EQ(buffer, kept);
    auto* eight = NewArray<char16_t>(8);
    for (int i = 0; i < 8; ++i)
        eight->Data()[i] = u'q';
    EXPECT_TRUE(CharArrayToCharBuffer(eight, buffer));
    EXPECT_EQ(ScriptArrayLength(buffer), 16u);
    EXPECT_EQ(Buffer(buffer), "qqqqqqqq");
}

TEST(TextInputBuffers, IntegersPrintWholeIncludingTheMostNegative)
{
    char16_t out[32];
    int32_t index = 0;
    // Its magnitude, 2147483648, does not fit in an int32_t, so plain negation would overflow.
    AddIntToCharArray(std::numeric_limits<int32_t>::min(), out, 32, index);
    EXPECT_EQ(Narrow(out, index), "-2147483648");
    index = 0;
    AddIntToCharArray(0, out, 32, index);
    EXPECT_EQ(Narrow(out, index), "0");
    index = 0;
    EXPECT_THROW(AddIntToCharArray(12345, out, 4, index), ScriptException);
    // The index has moved past the four elements that fit when the fifth digit raises.
    EXPECT_EQ(index, 4);
}
