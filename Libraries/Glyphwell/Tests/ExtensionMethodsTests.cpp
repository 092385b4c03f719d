/*
 * These tests pin down the tolerance of the vector and quaternion comparisons, the exact match of
 * colours, and the conversion of a character array to a string. The comparisons are called
 * directly over a table, while the conversion is called by name through the script runtime so that
 * its exceptions can be checked too.
 */
#include <gtest/gtest.h>
#include <string>
#include "Libraries/Glyphwell/ExtensionMethods.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/Tests/ScriptCall.h"

using namespace Glyx;

TEST(GlyxExtensionMethods, CompareTable)
{
    // The rows agree with scaling by 1000 and dropping the fraction towards zero. 0.0004 and
    // 0.0009 both become 0, as do -0.0004 and 0.0004, while 0.0009 and 0.0011 become 0 and 1 and
    // differ.
    const struct
    {
        float a, b;
        bool equal;
    } cases[] = {
        {0.0004f, 0.0009f, true},
        {-0.0004f, 0.0004f, true},
        {0.0011f, 0.0019f, true},
        {0.0009f, 0.0011f, false},
        {1e30f, 1e30f, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Glyx_ExtensionMethods::CompareVector3({c.a, 0, 0}, {c.b, 0, 0}, 1000), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(Glyx_ExtensionMethods::CompareQuaternion({0, 0, 0, c.a}, {0, 0, 0, c.b}, 1000), c.equal) << c.a << " " << c.b;
    }
    EXPECT_TRUE(Glyx_ExtensionMethods::CompareColor32({1, 2, 3, 4}, {1, 2, 3, 4}));
    // Only the last component differs, so all four have to be compared.
    EXPECT_FALSE(Glyx_ExtensionMethods::CompareColor32({1, 2, 3, 4}, {1, 2, 3, 5}));
}

// As a script calls it by name: the text up to the first 0, and the
// runtime's errors for a null array and for one without a 0.
TEST(GlyxExtensionMethods, ArrayToStringStopsAtTheFirstZeroAndRaisesWithoutOne)
{
    struct Case
    {
        // Rows with a 0 inside give an explicit length, since a plain literal would end at that 0.
        std::u16string units;
        bool null;
        const char* expected;
        const char* raised;
    } cases[] = {
        {std::u16string(u"ab\0c", 4), false, "ab", ""},
        {std::u16string(u"\0x", 2), false, "", ""},
        {u"abc", false, nullptr, "IndexOutOfRangeException"},
        {u"", false, nullptr, "IndexOutOfRangeException"},
        {u"", true, nullptr, "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected != nullptr ? c.expected : c.raised);
        ScriptArrayOf<char16_t>* a = nullptr;
        // An empty row still makes an array of length 0, which raises a different exception from a
        // null one.
        if (!c.null)
        {
            a = NewArray<char16_t>(int64_t(c.units.size()));
            for (size_t i = 0; i < c.units.size(); ++i)
                a->Data()[i] = c.units[i];
        }
        void* args[] = {a};
        std::string raised;
        ScriptObject* result = GlyphwellTests::CallByName(ScriptClassSlot<Glyx_ExtensionMethods>::klass, nullptr,
            "ArrayToString", 1, args, &raised);
        // Searching from position 0 matches only at the start, so a message may follow the
        // exception's name.
        EXPECT_EQ(raised.rfind(c.raised, 0), 0u) << raised;
        if (c.expected != nullptr)
        {
            ASSERT_NE(result, nullptr);
            EXPECT_STREQ(ScriptStringToUtf8(reinterpret_cast<ScriptString*>(result)).c_str(), c.expected);
        }
    }
}
