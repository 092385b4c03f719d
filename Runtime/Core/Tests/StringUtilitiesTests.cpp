/*
 * Pins down the text helpers by tables of inputs and exact results: formatting, comparison, number
 * and hex parsing, splitting, GUIDs and version numbers. The GUID tests also swap the random
 * source for scripted ones that return short, interrupted or failed reads. Those sources share a
 * call counter and a byte counter, which a scope object resets before it installs a source and
 * which the tests read afterwards. The scope must outlive every GUID generated from its source.
 */
#include "Runtime/Core/StringUtilities.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <set>

TEST(StringUtilities, FormatStringFormatsAndTruncates)
{
    EXPECT_EQ(FormatString("%d-%s", 42, "x"), "42-x");
    std::string big(20000, 'q');
    std::string out = FormatString("%s", big.c_str());
    // Longer output is cut to 10239 characters without an error, and what remains is a plain
    // prefix of the full text.
    EXPECT_EQ(out.size(), 10239u);
    EXPECT_EQ(out, big.substr(0, 10239));
    TempString temp = FormatTempString("%s", big.c_str());
    EXPECT_EQ(temp.size(), 10239u);
    EXPECT_EQ(FormatTempString("a%cb", 'z'), TempString("azb"));
}

TEST(StringUtilities, ConcatAndIntegers)
{
    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    EXPECT_EQ(ConcatStringAndCString(std::string("x"), ""), "x");
    EXPECT_EQ(IntToString(-17), "-17");
    // Leading blanks are skipped and parsing stops at the first character that is not a digit.
    // Text without a number gives 0, and values outside 32 bits clamp to the nearest limit instead
    // of wrapping.
    struct { const char* text; int32_t value; } cases[] = {
        {"  12abc", 12}, {"-5", -5}, {"abc", 0}, {"", 0}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    for (auto& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

TEST(StringUtilities, Comparisons)
{
    EXPECT_TRUE(StartsWith("-batchmode", "-batch"));
    EXPECT_FALSE(StartsWith("-ba", "-batch"));
    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_EQ(StrCmp("a", "b"), -1);
    EXPECT_NE(StrCmp("ABC", "abc"), 0);
    EXPECT_EQ(StrICmp("ABC", "abc"), 0);
    EXPECT_EQ(StrICmp("a", "b"), -1);
    EXPECT_GT(StrICmp("abd", "ABC"), 0);
    EXPECT_LT(StrICmp("ab", "abc"), 0);
    // Capital and small A with diaeresis: only ASCII letters fold.
    EXPECT_NE(StrICmp("\xC3\x84", "\xC3\xA4"), 0);
    // Bytes compare as signed characters.
    EXPECT_LT(StrCmp("\x80", "a"), 0);
}

TEST(StringUtilities, SimpleStringToFloat)
{
    // The third column is the number of characters used, sign and point included: "-12.5x" uses 5.
    // A lone sign is consumed although the value is 0, a leading blank stops the parse at once,
    // and exponents are not understood, so "1e5" ends after the 1.
    struct { const char* text; float value; int consumed; } cases[] = {
        {"-12.5x", -12.5f, 5}, {"7.", 7.0f, 2}, {".5", 0.5f, 2}, {"+3", 3.0f, 2}, {"-", 0.0f, 1},
        {"", 0.0f, 0}, {" 1", 0.0f, 0}, {"1e5", 1.0f, 1}, {"0.125", 0.125f, 5},
    };
    for (auto& c : cases)
    {
        int consumed = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(StringUtilities, HexConversions)
{
    const unsigned char bytes[] = {0x00, 0xAB};
    EXPECT_EQ(BytesToHexString(bytes, 2), "00ab");
    EXPECT_EQ(BytesToHexString(bytes, 0), "");
    char chars[5] = {'x', 'x', 'x', 'x', 'x'};
    BytesToHexChars(bytes, 2, chars);
    EXPECT_EQ(std::string(chars, 5), "00abx"); // no terminator written

    unsigned char out[4] = {};
    HexStringToBytes("0aFf9C1b", 4, out);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0x9C);
    EXPECT_EQ(out[3], 0x1B);

    // Text that ends before the byte count is not read past its terminator.
    const char shortText[] = {'a', 'b', '\0', 'f', 'f', 'f', 'f', 'f', 'f'};
    // The buffer still holds 0A FF 9C 1B from the conversion above, so the zeros show that the
    // bytes beyond the text are written and not left as they were.
    HexStringToBytes(shortText, 4, out);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[3], 0x00);
}

TEST(StringUtilities, SplitStringDropsEmptyPieces)
{
    EXPECT_EQ(SplitString(std::string("/a//b/"), '/'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitString(std::string("abc"), '/'), (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(SplitString(std::string("///"), '/').empty());
    EXPECT_TRUE(SplitString(nullptr, 0, '/').empty());
    // The range bounds the walk, not a terminator.
    EXPECT_EQ(SplitString("x,y,z", 3, ','), (std::vector<std::string>{"x", "y"}));
}

TEST(StringUtilities, GUIDText)
{
    GUID g;
    g.data[0] = 0x12345678;
    g.data[1] = 0x0;
    g.data[2] = 0xFFFFFFFF;
    g.data[3] = 0xABCDEF01;
    // Each word is written lowest four bits first, so 0x12345678 reads 87654321. The adjacent
    // literals join into one string of 32 digits.
    EXPECT_EQ(GUIDToString(g), "87654321" "00000000" "ffffffff" "10fedcba");

    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID n = GenerateGUID();
        EXPECT_TRUE(n.IsValid());
        std::string text = GUIDToString(n);
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

namespace
{
// Sources standing in for the system's: they count their calls and hand out
// the bytes 0, 1, 2, ... in the sizes their test asks for.
int g_SourceCalls = 0;
// Value of the next byte handed out. It also tells how many bytes were delivered since the reset,
// until it wraps after 255.
unsigned char g_NextByte = 0;

// Fills at most `most` bytes even when more are asked for and returns the count, as a short read
// does. The caller must ask again for the rest.
long HandOut(void* buffer, size_t size, size_t most)
{
    ++g_SourceCalls;
    const size_t count = size < most ? size : most;
    for (size_t i = 0; i < count; ++i)
        static_cast<unsigned char*>(buffer)[i] = g_NextByte++;
    return long(count);
}
// Writes nothing and reports the call as not implemented, so asking again cannot help.
long AlwaysFails(void*, size_t)
{
    ++g_SourceCalls;
    errno = ENOSYS;
    return -1;
}
long ThreeBytesAtATime(void* buffer, size_t size)
{
    return HandOut(buffer, size, 3);
}
// Fails on even call counts. The failing branch counts itself too, which makes the next call odd
// and lets it deliver the full size; without that increment it would fail forever.
long InterruptedEveryOtherCall(void* buffer, size_t size)
{
    if (g_SourceCalls % 2 == 0)
    {
        ++g_SourceCalls;
        errno = EINTR;
        return -1;
    }
    return HandOut(buffer, size, size);
}
// Breaks off in the middle of a GUID: a first request for 16 bytes gets 5, and each later call
// fails until the byte counter is reset.
long FailsAfterFiveBytes(void* buffer, size_t size)
{
    if (g_NextByte >= 5)
    {
        ++g_SourceCalls;
        errno = EIO;
        return -1;
    }
    return HandOut(buffer, size, 5);
}

// Installs a source for one block of a test. The counters are reset first, so the source starts
// from byte 0 and call 0, and the destructor restores the system's source even when an assertion
// leaves the test early.
struct GUIDSourceScope
{
    explicit GUIDSourceScope(GUIDRandomSource source)
    {
        g_SourceCalls = 0;
        g_NextByte = 0;
        SetGUIDRandomSourceForTests(source);
    }
    ~GUIDSourceScope() { SetGUIDRandomSourceForTests(nullptr); }
};

// Returns the GUID texts as a set, so a duplicate shows as a size below `count`.
std::set<std::string> DistinctGUIDs(int count)
{
    std::set<std::string> seen;
    for (int i = 0; i < count; ++i)
    {
        const GUID guid = GenerateGUID();
        EXPECT_TRUE(guid.IsValid());
        EXPECT_EQ((guid.data[1] >> 20) & 0xF, 4u) << "version nibble";
        EXPECT_EQ((guid.data[2] >> 6) & 0x3, 2u) << "variant bits";
        seen.insert(GUIDToString(guid));
    }
    return seen;
}
} // namespace

TEST(StringUtilities, GUIDBytesAreReadWholeThroughShortAndInterruptedReads)
{
    for (GUIDRandomSource source : { &ThreeBytesAtATime, &InterruptedEveryOtherCall })
    {
        GUIDSourceScope scope(source);
        const GUID guid = GenerateGUID();
        // Bytes 0..15 in order, with the version and variant marks set.
        EXPECT_EQ(guid.data[0], 0x03020100u);
        // Words are put together low byte first. Byte 6 changes from 06 to 46 for the version and
        // byte 8 from 08 to 88 for the variant; the other bytes pass through unchanged.
        EXPECT_EQ(guid.data[1], 0x07460504u);
        EXPECT_EQ(guid.data[2], 0x0B0A0988u);
        EXPECT_EQ(guid.data[3], 0x0F0E0D0Cu);
        // Sixteen bytes in threes take five full reads and one more for the last byte. The
        // interrupted source needs one failed call and one complete one.
        EXPECT_GE(g_SourceCalls, source == &ThreeBytesAtATime ? 6 : 2);
    }
}

TEST(StringUtilities, GUIDsStayDistinctWhenTheSystemSourceFails)
{
    for (GUIDRandomSource source : { &AlwaysFails, &FailsAfterFiveBytes })
    {
        GUIDSourceScope scope(source);
        EXPECT_EQ(DistinctGUIDs(256).size(), 256u);
        EXPECT_GT(g_SourceCalls, 0);
    }
    // The system's source again.
    EXPECT_EQ(DistinctGUIDs(64).size(), 64u);
}

TEST(StringUtilities, VersionStringToNumber)
{
    // Decimal digits are stored as hex digits: two for the major number, one each for minor and
    // patch, one for the release type, three for the build. So "4.6.6f2" becomes 04 6 6 8 002. The
    // type digit is 2 for D, 4 for a, 6 for b, 8 for f and r, A for p and 0 for an unknown letter.
    // A number without a type counts as 8, and a build such as 1234 keeps its first three digits.
    struct { const char* text; uint32_t number; } cases[] = {
        {"4.6.6f2", 0x04668002u}, {"4.6", 0x04608000u}, {"3.5.3a1", 0x03534001u}, {"10.1.0b2", 0x10106002u},
        {"19.1.0f1", 0x19108001u}, {"", 0u}, {"4.", 0x04008000u}, {"4.6.", 0x04608000u}, {"5.0.0p123", 0x0500A123u},
        {"5.0.0r1", 0x05008001u}, {"5.0.0x1", 0x05000001u}, {"5.0.0D3", 0x05002003u}, {"5.0.0f1234", 0x05008123u},
    };
    for (auto& c : cases)
        EXPECT_EQ(VersionStringToNumber(c.text), c.number) << c.text;
    // The type digit sits above the build, so plain integer comparison orders releases: 0x05006001
    // for b1 is below 0x05008001 for f1.
    EXPECT_LT(VersionStringToNumber("4.6.6f2"), VersionStringToNumber("5.0.0b1"));
    EXPECT_LT(VersionStringToNumber("5.0.0b1"), VersionStringToNumber("5.0.0f1"));
}
