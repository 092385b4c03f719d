#include <gtest/gtest.h>
#include <string>
#include "Libraries/Glyphwell/ExtensionMethods.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"

using namespace Glyx;

TEST(GlyxExtensionMethods, CompareTable)
{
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
    EXPECT_FALSE(Glyx_ExtensionMethods::CompareColor32({1, 2, 3, 4}, {1, 2, 3, 5}));
}

TEST(GlyxExtensionMethods, ArrayToStringStopsAtTheFirstZeroAndStaysInsideTheArray)
{
    auto text = [](std::u16string units) {
        auto* a = NewArray<char16_t>(int64_t(units.size()));
        for (size_t i = 0; i < units.size(); ++i)
            a->Data()[i] = units[i];
        return std::string(ScriptStringToUtf8(Glyx_ExtensionMethods::ArrayToString(a)).c_str());
    };
    EXPECT_EQ(text(std::u16string(u"ab\0c", 4)), "ab");
    EXPECT_EQ(text(std::u16string(u"\0x", 2)), "");
    EXPECT_EQ(text(u"abc"), "abc");
    EXPECT_THROW(Glyx_ExtensionMethods::ArrayToString(nullptr), ScriptException);
}
